/*
 * Passes vibration requests on to the engine's current vibrator after checking the player's
 * switch, which is read anew at each request.
 */
#include "core/Vibration.h"

#include <string>

#include "core/GlobalVariable.h"
#include "engine/base/Log.h"
#include "engine/device/Vibrator.h"

namespace Utils {

void Vibration::Vibrate(int64_t milliseconds) {
    if (!GlobalVariable::GameData.VibrateEnable) return;
    engine::Vibrator::Current().Vibrate(milliseconds);
}

// The switch is tested before the index, so a bad repeat index goes unreported while vibration is
// off. An empty pattern accepts only -1.
void Vibration::Vibrate(const std::vector<int64_t>& pattern, int repeat) {
    if (!GlobalVariable::GameData.VibrateEnable) return;
    // The device's vibrator fails hard on an index outside the pattern.
    if (repeat < -1 || repeat >= static_cast<int>(pattern.size())) {
        engine::LogError("Vibration: repeat index " + std::to_string(repeat) + " is outside a pattern of " +
                         std::to_string(pattern.size()));
        return;
    }
    engine::Vibrator::Current().Vibrate(pattern, repeat);
}

bool Vibration::HasVibrator() { return true; }

// Works with the switch off, so a looping pattern started earlier can still be stopped.
void Vibration::Cancel() { engine::Vibrator::Current().Cancel(); }

}  // namespace Utils
