#pragma once
// Whether the device can reach the internet (a carrier data network or a local network). Until the
// engine's device module answers this, the local advertising stand-in's offline scenario stands for
// "no network"; a test may force the answer.
#include <optional>

class NetworkReachability {
public:
    NetworkReachability() = delete;

    static bool IsReachable();
    // A forced answer (tests); nothing to go back to the normal reading.
    static void SetOverride(std::optional<bool> reachable);
};
