#pragma once
// The local remote-configuration stand-in. A JSON file plays the server, read at each fetch:
//   {"values": {...}, "throttled": false, "throttleSeconds": 60, "fail": null | "error" | "<other>",
//    "pending": false, "canceled": false, "latency": 0.3}
// A fetch answers after the latency in real time; activation makes the fetched values live.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sdk/RemoteConfigSdk.h"
#include "sdk/Timeline.h"

namespace sdk {

class LocalRemoteConfigSdk : public IRemoteConfigSdk {
public:
    // offline: every fetch fails with an error, as without a network.
    explicit LocalRemoteConfigSdk(std::string serverFile = "", bool offline = false)
        : serverFile_(std::move(serverFile)), offline_(offline) {}

    void SetDefaultsAsync(const Defaults& defaults, std::function<void()> completion = {}) override;
    void FetchAsync(double cacheExpirationSeconds, std::function<void(FetchTaskResult)> completion) override;
    void ActivateAsync(std::function<void(bool activated)> completion = {}) override;
    ConfigValue GetValue(const std::string& key) const override;
    ConfigInfo info() const override { return info_; }
    void Tick() override { timeline_.RunDue(); }

    const std::string& serverFile() const { return serverFile_; }

private:
    struct Answer {
        FetchTaskResult task = FetchTaskResult::Faulted;
        LastFetchStatus status = LastFetchStatus::Failure;
        FetchFailureReason reason = FetchFailureReason::Error;
        nlohmann::json values = nlohmann::json::object();
        double throttleSeconds = 0;  // > 0: the server throttles from now on
        double latency = 0;
    };
    Answer AskServer() const;
    void Apply(const Answer& answer);

    std::string serverFile_;
    bool offline_;
    nlohmann::json defaults_ = nlohmann::json::object();
    nlohmann::json active_ = nlohmann::json::object();
    std::optional<nlohmann::json> fetched_;  // waiting for activation
    ConfigInfo info_;
    double lastSuccessAt_ = -1;  // real time of the last successful fetch
    double throttledUntil_ = -1;  // real time
    Timeline timeline_;
};

}  // namespace sdk
