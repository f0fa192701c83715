/*
 * Owns the one current vibrator, made on first use.
 */
#include "engine/device/Vibrator.h"

#include "engine/device/LogVibrator.h"

namespace engine {
namespace {
std::unique_ptr<Vibrator>& CurrentSlot() {
    static std::unique_ptr<Vibrator> v = std::make_unique<LogVibrator>();
    return v;
}
}  // namespace

Vibrator& Vibrator::Current() { return *CurrentSlot(); }

void Vibrator::Install(std::unique_ptr<Vibrator> vibrator) {
    // The previous vibrator is destroyed here, so a reference kept from Current() must not outlive
    // this call.
    CurrentSlot() = vibrator ? std::move(vibrator) : std::make_unique<LogVibrator>();
}

}  // namespace engine
