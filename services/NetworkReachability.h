#pragma once
// Whether the device can reach the internet (a carrier data network or a local network), as the
// engine's device module reports it. Tests take the device offline through that module
// (engine::Device::SetInternetReachability).

class NetworkReachability {
public:
    NetworkReachability() = delete;

    static bool IsReachable();
};
