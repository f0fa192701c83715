// Remote configuration: the stand-in's server file, fetched, activated and read as every value type.
#include "engine/async/Time.h"
#include "engine/base/Json.h"
#include "sdk/LocalRemoteConfigSdk.h"
#include "FuzzSupport.h"

// Writes the fuzz bytes out as the server file, points a LocalRemoteConfigSdk at it and runs two
// rounds of fetch, tick, activate, tick and read. Results and callbacks are ignored, since the run
// is only meant to get through without a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz::WriteFile("server.json", fuzz::Text(data, size));
    engine::Time::Reset();
    sdk::LocalRemoteConfigSdk rc(file);
    rc.SetDefaultsAsync({{"minLevelShowAd", int64_t{1}}, {"interstitialAd_Interval", 25.0}, {"showRateLevelData", std::string("")}});
    auto readAll = [&] {
        std::vector<std::string> keys{"minLevelShowAd", "interstitialAd_Interval", "showRateLevelData", "missing"};
        std::string what;
        // The input is parsed again here just to collect its own key names. When it doesn't parse,
        // the three defaults and "missing" are still read.
        if (auto j = engine::json::Parse(fuzz::Text(data, size), what); j && j->is_object() && j->contains("values") && (*j)["values"].is_object())
            for (auto& [k, v] : (*j)["values"].items()) keys.push_back(k);
        for (const std::string& k : keys) {
            const sdk::ConfigValue v = rc.GetValue(k);
            (void)v.StringValue();
            (void)v.DoubleValue();
            (void)v.LongValue();
            (void)v.BooleanValue();
        }
    };
    // Twice: the second fetch meets the first one's throttle or cache.
    for (int round = 0; round < 2; ++round) {
        rc.FetchAsync(round == 0 ? 0 : 1e9, [](sdk::FetchTaskResult) {});
        // Time moves on between the request and the ticks.
        engine::Time::BeginFrame(2e6);
        rc.Tick();
        rc.Tick();
        rc.ActivateAsync([](bool) {});
        rc.Tick();
        (void)rc.info();
        readAll();
    }
    return 0;
}
