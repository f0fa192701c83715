/*
 * Turns each request into one line of the log.
 */
#include "engine/device/LogVibrator.h"

#include <string>

#include "engine/base/Log.h"

namespace engine {

void LogVibrator::Vibrate(int64_t milliseconds) { Log("vibrate " + std::to_string(milliseconds) + " ms"); }

void LogVibrator::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
    std::string text = "vibrate pattern [";
    // The separator goes before each element but the first, so {0, 40} reads [0, 40] and an empty
    // pattern reads [].
    for (size_t i = 0; i < pattern.size(); ++i) text += (i ? ", " : "") + std::to_string(pattern[i]);
    Log(text + "] repeat " + std::to_string(repeat));
}

void LogVibrator::Cancel() { Log("vibrate cancel"); }

}  // namespace engine
