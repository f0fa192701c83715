#pragma once
// The local analytics stand-in: the dependency check answers as the scenario says, after its delay;
// events, the user id and user properties are written as JSON lines to analytics.jsonl in the data
// folder, parameters in the order given.
#include "sdk/AnalyticsSdk.h"
#include "sdk/JsonLinesFile.h"
#include "sdk/Scenario.h"
#include "sdk/Timeline.h"

namespace sdk {

class LocalAnalyticsSdk : public IAnalyticsSdk {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    explicit LocalAnalyticsSdk(AnalyticsScenario scenario = {}) : scenario_(scenario) {}

    void CheckAndFixDependencies(std::function<void(DependencyStatus)> completion) override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
    void SetUserId(const std::string& userId) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void Tick() override { timeline_.RunDue(); }

    std::string path() const { return file_.path(); }

private:
    void Write(nlohmann::ordered_json line);

    AnalyticsScenario scenario_;
    JsonLinesFile file_{kFileName};
    Timeline timeline_;
};

}  // namespace sdk
