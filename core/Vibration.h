#pragma once
// Makes the device vibrate through the engine's vibrator, unless the player switched vibration off.
#include <cstdint>
#include <vector>

namespace Utils {

class Vibration {
public:
    Vibration() = delete;

    // For `milliseconds`, when GlobalVariable::GameData.VibrateEnable is on.
    static void Vibrate(int64_t milliseconds);
    // Alternating off / on durations; repeat is the index to loop back to, or -1 for once. A repeat
    // index outside the pattern is refused with an error line.
    static void Vibrate(const std::vector<int64_t>& pattern, int repeat);
    static bool HasVibrator();
    // Whatever the switch.
    static void Cancel();
};

}  // namespace Utils
