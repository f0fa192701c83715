/*
 * Appends one Call per request to a public list that nothing here empties, so a test that wants a
 * fresh start clears it.
 */
#pragma once
// The tests' vibrator: remembers every request in order.
#include <string>

#include "engine/device/Vibrator.h"

namespace engine {

class RecordingVibrator : public Vibrator {
public:
    // kind tells which fields count: milliseconds for Once, pattern and repeat for Pattern; the
    // others keep 0, empty and -1.
    struct Call {
        enum class Kind { Once, Pattern, Cancel } kind = Kind::Once;
        int64_t milliseconds = 0;
        std::vector<int64_t> pattern;
        int repeat = -1;
    };
    std::vector<Call> calls;

    void Vibrate(int64_t milliseconds) override { calls.push_back({Call::Kind::Once, milliseconds, {}, -1}); }
    void Vibrate(const std::vector<int64_t>& pattern, int repeat) override {
        calls.push_back({Call::Kind::Pattern, 0, pattern, repeat});
    }
    void Cancel() override { calls.push_back({Call::Kind::Cancel, 0, {}, -1}); }
};

}  // namespace engine
