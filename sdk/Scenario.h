#pragma once
// What the local stand-ins do, read from a JSON file named by the SDK settings. Every field has a
// default, so an empty scenario means "everything works after a short delay". Per ad unit, the blocks
// under "adUnits" apply in this order, each over the one before: "default", the format's key
// ("interstitial", "rewarded", "appOpen", "banner", "mrec"), then the ad-unit identifier itself.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/AdsSdk.h"
#include "sdk/AnalyticsSdk.h"

namespace sdk {

// The steps of a shown full-screen advertisement, emitted in the scripted order. "reward" waits for the
// rewarded countdown, "hidden" for the advertisement to close; the others follow at once.
enum class AdStep { Displayed, Revenue, Reward, Clicked, Hidden };

struct AdUnitScenario {
    double fill = 1;  // chance that a load fills: true = 1, false = 0
    int failFirst = 0;  // the unit's first n loads fail whatever the fill
    int errorCode = AdError::kNoFill;
    std::string errorMessage = "No fill";
    double latency = 0.2;  // seconds of real time until a load answers
    bool noAnswer = false;  // loads never answer
    bool displayFails = false;
    bool offline = false;  // loads fail with a network error
    std::vector<AdStep> order;  // empty: the format's default
    double duration = 1;  // seconds a full-screen advertisement stays up when it closes itself
    double rewardAfter = 1;  // rewarded countdown in seconds
    std::string rewardLabel = "coins";
    int rewardAmount = 1;
    double revenue = 0.0012;  // US dollars per impression
    bool revenueInfoAbsent = false;  // revenue callbacks carry no advertisement information
    std::string networkName = "LocalTestNetwork";
    std::string networkPlacement = "local_test_placement";
    std::string placement;
    double refresh = 30;  // banner / medium rectangle: seconds between reloads while shown; 0 never

    // The scripted order, or the format's default: displayed, revenue, (reward,) hidden.
    std::vector<AdStep> StepsFor(AdFormat format) const;
};

struct AnalyticsScenario {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    double delay = 0.1;
};

// What the attribution stand-in reports after it starts: "success", "fail" or "none" for each callback.
struct AttributionScenario {
    std::string conversion = "success";
    std::string conversionData = R"({"status":"organic","is_first_launch":true})";
    std::string conversionError = "conversion data unavailable";
    std::string appOpenAttribution = "none";
    std::string appOpenData = R"({"link":"local://open"})";
    std::string appOpenError = "app-open attribution unavailable";
    double delay = 0.5;
};

class Scenario {
public:
    // A missing or malformed file gives one error line and the defaults; an empty path gives the
    // defaults quietly.
    static Scenario Load(const std::string& path);
    // Wrong types are reported as error lines (field left at its default), unknown keys as warnings.
    static Scenario FromJson(const nlohmann::json& json, const std::string& source = "scenario");

    AdUnitScenario ForUnit(AdFormat format, const std::string& adUnitId) const;

    bool offline = false;  // every load and fetch fails with a network error
    double initDelay = 0.1;  // advertising SDK initialisation
    bool initNoAnswer = false;
    float bannerHeightDp = 50;  // adaptive banner height
    AnalyticsScenario analytics;
    AttributionScenario attribution;

private:
    nlohmann::json adUnits_ = nlohmann::json::object();
};

}  // namespace sdk
