#pragma once
// The local attribution stand-in: records initialisation (never the developer key), starts, events,
// advertising-revenue records and its own log as JSON lines in attribution.jsonl in the data folder,
// and after its start answers the conversion callbacks as the scenario says. Like the real service it
// tells an install's first launch apart from later ones: the conversion data's "is_first_launch" is
// true only in the first session that starts it in a data folder (kLaunchedFile remembers the rest).
#include <memory>
#include <string>

#include "sdk/AttributionSdk.h"
#include "sdk/JsonLinesFile.h"
#include "sdk/Scenario.h"
#include "sdk/Timeline.h"

namespace sdk {

class LocalAttributionSdk : public IAttributionSdk {
public:
    static constexpr const char* kFileName = "attribution.jsonl";
    // Written at the first start in a data folder; while it exists, no later session is a first launch.
    static constexpr const char* kLaunchedFile = "attribution-launched.json";

    explicit LocalAttributionSdk(AttributionScenario scenario = {}) : scenario_(std::move(scenario)) {}

    void InitSdk(const std::string& devKey, const std::string& appId, ConversionReceiver* receiver) override;
    void StartSdk() override;
    void StartAdRevenue() override;
    void SendEvent(const std::string& eventName, const TextValues& values) override;
    void LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediationNetwork, double revenue,
                      const std::string& currency, const TextValues& additionalParameters) override;
    // A plain log line "attribution: <method>: <text>", and a JSON line.
    void Log(const std::string& method, const std::string& text) override;
    void Tick() override { timeline_.RunDue(); }

    bool initialized() const { return initialized_; }
    bool started() const { return started_; }
    bool adRevenueStarted() const { return adRevenueStarted_; }
    // Whether this session's start was the install's first launch (false before the start).
    bool firstLaunch() const { return firstLaunch_; }
    std::string path() const { return file_.path(); }

private:
    using Callback = void (ConversionReceiver::*)(const std::string&);
    void Write(const char* key, nlohmann::ordered_json value);
    // Calls the receiver from the main-thread queue, if it still exists then.
    void Deliver(Callback callback, const char* name, std::string text);
    // Reads and then sets the data folder's launch mark; true when there was none.
    static bool TakeFirstLaunch();
    // The scenario's conversion data with "is_first_launch" set to this session's answer (a text that
    // is not a JSON object is passed on as it stands).
    std::string ConversionData() const;

    AttributionScenario scenario_;
    bool initialized_ = false;
    bool started_ = false;
    bool adRevenueStarted_ = false;
    bool conversionSent_ = false;
    bool firstLaunch_ = false;
    ConversionReceiver* receiver_ = nullptr;
    std::weak_ptr<const void> receiverLife_;
    JsonLinesFile file_{kFileName};
    Timeline timeline_;
};

}  // namespace sdk
