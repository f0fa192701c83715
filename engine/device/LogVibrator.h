#pragma once
// The desktop's vibrator: one log line per request ("vibrate 60 ms", "vibrate pattern [0, 40] repeat -1",
// "vibrate cancel").
#include "engine/device/Vibrator.h"

namespace engine {

class LogVibrator : public Vibrator {
public:
    void Vibrate(int64_t milliseconds) override;
    void Vibrate(const std::vector<int64_t>& pattern, int repeat) override;
    void Cancel() override;
};

}  // namespace engine
