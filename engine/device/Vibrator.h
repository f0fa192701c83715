#pragma once
// The device's vibrator behind an interface: the desktop's stand-in writes a log line, tests record.
// One is current at a time; the desktop one until another is installed.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Vibrator {
public:
    virtual ~Vibrator() = default;
    virtual bool HasVibrator() const { return true; }
    virtual void Vibrate(int64_t milliseconds) = 0;
    // Alternating off / on durations in ms; repeat is the index to loop back to, or -1 for once.
    virtual void Vibrate(const std::vector<int64_t>& pattern, int repeat) = 0;
    virtual void Cancel() = 0;

    static Vibrator& Current();
    // Takes ownership; null puts the desktop stand-in back.
    static void Install(std::unique_ptr<Vibrator> vibrator);
};

}  // namespace engine
