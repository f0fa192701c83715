/*
 * Keeps the tunables in static fields and overwrites them in layers: compiled values, then the
 * PlayerPrefs cache, then fetched values. Initialize loads the cache, hands the resulting values
 * to the SDK as defaults and starts a fetch. When the SDK reports success, FetchComplete activates
 * the fetched data, and RefrectProperties copies it into the fields, rebuilds showRateLevels and
 * writes the cache again. One table of keys and field addresses drives loading, saving,
 * registering and fetching of the floats.
 */
#include "services/RemoteConfigController.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "sdk/NumberText.h"
#include "sdk/Sdks.h"

// These starting values are repeated in ResetToCompiledDefaults, so a change here has to be made
// there as well.
float RemoteConfigController::interstitialAd_Interval = 25;
float RemoteConfigController::interstitialAdRewarded_Interval = 20;
float RemoteConfigController::interstitialAd_MinReloadFailedDelay = 2;
float RemoteConfigController::interstitialAd_MaxReloadFailedDelay = 128;
float RemoteConfigController::rewardedAd_MinReloadFailedDelay = 2;
float RemoteConfigController::rewardedAd_MaxReloadFailedDelay = 128;
int RemoteConfigController::minLevelShowAd = 1;
std::string RemoteConfigController::showRateLevelData = "3|6|14|25";
// Being const and without a key, this one is touched by neither the cache nor a fetch.
const int RemoteConfigController::unlockVoltcladLevel = 15;
std::vector<int> RemoteConfigController::showRateLevels;
std::string RemoteConfigController::ad_config;
std::string RemoteConfigController::ad_config_key = "ad_unit_id_pool";

namespace {

// Ties a key to the address of the static field it fills. A new row in the table is enough to have
// a float loaded, registered, fetched and saved, but ResetToCompiledDefaults lists its fields by
// hand.
struct FloatKey {
    const char* key;
    float* field;
};
// The six floats, in the order of the cache and of the defaults given to the SDK.
const FloatKey kFloats[] = {
    {"interstitialAd_Interval", &RemoteConfigController::interstitialAd_Interval},
    {"interstitialAdRewarded_Interval", &RemoteConfigController::interstitialAdRewarded_Interval},
    {"interstitialAd_MinReloadFailedDelay", &RemoteConfigController::interstitialAd_MinReloadFailedDelay},
    {"interstitialAd_MaxReloadFailedDelay", &RemoteConfigController::interstitialAd_MaxReloadFailedDelay},
    {"rewardedAd_MinReloadFailedDelay", &RemoteConfigController::rewardedAd_MinReloadFailedDelay},
    {"rewardedAd_MaxReloadFailedDelay", &RemoteConfigController::rewardedAd_MaxReloadFailedDelay},
};
constexpr const char* kMinLevelShowAd = "minLevelShowAd";
constexpr const char* kShowRateLevelData = "showRateLevelData";

// Returns a view into the caller's text, which therefore has to outlive the result.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// Succeeds only if the entire trimmed text is a number within N's range: " 12 " and "+12" give 12,
// while "12a", an empty text and an overflowing number give nothing.
template <class N> std::optional<N> ParseWhole(std::string_view text) {
    text = Trim(text);
    // from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    N value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check turns away trailing characters: for "12a" from_chars reports success but stops
    // at the "a".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseDouble(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads words such as "inf" and "nan", which isfinite turns away here.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A remote float: a finite number that fits a single-precision float; anything else is unusable.
std::optional<float> RemoteFloat(const sdk::ConfigValue& v) {
    const std::optional<double> d = ParseDouble(v.StringValue());
    // The limit is tested before the cast, since converting a double beyond the float range is
    // undefined. 1e39 is finite as a double but gives nothing here.
    if (!d || std::fabs(*d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*d);
}

// A remote whole number as the SDK reads one (a floating one cut toward zero), then narrowed to 32
// bits by saturation: a value beyond the range becomes the nearest bound, never a wrapped one.
std::optional<int> RemoteInt(const sdk::ConfigValue& v, bool& saturated) {
    saturated = false;
    const std::string text = v.StringValue();
    // Integer parsing comes first because a double cannot hold every 64-bit integer exactly. Text
    // that fails it, such as "3.7" or "1e3", goes through a double and is cut to 3 or 1000.
    std::optional<int64_t> whole = ParseWhole<int64_t>(text);
    if (!whole) {
        const std::optional<double> d = ParseDouble(text);
        if (!d) return std::nullopt;
        const double t = std::trunc(*d);
        // As a double the upper literal rounds to 2 to the power 63, one more than int64_t can
        // hold, so the test needs >=. The lower bound is exact and itself valid, so < is enough.
        // Without this check the cast below would be undefined for a value such as 1e19.
        if (t >= 9223372036854775807.0 || t < -9223372036854775808.0) {
            whole = t > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
        } else {
            whole = static_cast<int64_t>(t);
        }
    }
    // For example, 3000000000 comes back as 2147483647 with saturated set, which lets the caller
    // log the change.
    if (*whole > std::numeric_limits<int>::max()) {
        saturated = true;
        return std::numeric_limits<int>::max();
    }
    if (*whole < std::numeric_limits<int>::min()) {
        saturated = true;
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(*whole);
}

std::string Frame() { return std::to_string(engine::Time::frameCount()); }

}  // namespace

// Leaves PlayerPrefs alone, so a later Initialize still puts cached values over these. The level
// list stays empty until GetShowRateLevels runs again.
void RemoteConfigController::ResetToCompiledDefaults() {
    interstitialAd_Interval = 25;
    interstitialAdRewarded_Interval = 20;
    interstitialAd_MinReloadFailedDelay = 2;
    interstitialAd_MaxReloadFailedDelay = 128;
    rewardedAd_MinReloadFailedDelay = 2;
    rewardedAd_MaxReloadFailedDelay = 128;
    minLevelShowAd = 1;
    showRateLevelData = "3|6|14|25";
    showRateLevels.clear();
    ad_config.clear();
    ad_config_key = "ad_unit_id_pool";
}

void RemoteConfigController::Initialize() {
    // Has to come before the defaults are built: they are taken from the fields' current values
    // and so carry the cached numbers, not just the compiled ones.
    LoadData();

    sdk::Defaults defaults;
    for (const FloatKey& f : kFloats) defaults.emplace_back(f.key, static_cast<double>(*f.field));
    defaults.emplace_back(kMinLevelShowAd, static_cast<int64_t>(minLevelShowAd));
    defaults.emplace_back(kShowRateLevelData, showRateLevelData);
    // Nothing waits for the registration: a fetch answers no sooner than the next frame.
    sdk::Sdks::remoteConfig().SetDefaultsAsync(defaults);

    engine::Log("RemoteConfig configured and ready!");
    FetchDataAsync();
}

void RemoteConfigController::FetchDataAsync() {
    engine::Log("Fetching data...");
    // The answer arrives later, when this component may be gone, so the callback holds a Ref and
    // checks it instead of using a raw this.
    engine::Ref<RemoteConfigController> self = this;
    sdk::Sdks::remoteConfig().FetchAsync(0, [self](sdk::FetchTaskResult task) {
        if (RemoteConfigController* c = self.Get()) c->FetchComplete(task);
    });
}

// The task result only picks the first log line. Which branch runs, and what OnFetchCompleted is
// told, depends on the status in the SDK's info.
void RemoteConfigController::FetchComplete(sdk::FetchTaskResult task) {
    if (task == sdk::FetchTaskResult::Canceled) {
        engine::Log("Fetch canceled.");
    } else if (task == sdk::FetchTaskResult::Faulted) {
        engine::Log("Fetch encountered an error.");
    } else {
        engine::Log("Fetch completed successfully!");
    }

    sdk::IRemoteConfigSdk& rc = sdk::Sdks::remoteConfig();
    const sdk::ConfigInfo info = rc.info();
    switch (info.lastFetchStatus) {
        case sdk::LastFetchStatus::Success: {
            engine::Ref<RemoteConfigController> self = this;
            rc.ActivateAsync([self](bool) {
                RemoteConfigController* c = self.Get();
                if (!c) return;
                const sdk::ConfigInfo now = sdk::Sdks::remoteConfig().info();
                engine::Log("Remote data loaded and ready (last fetch time " + sdk::FormatUtcTime(now.fetchTime) + ")." + Frame());
                // The fields are refreshed before the listener is called, so it already sees the
                // new values, the rebuilt level list and isDataFetched set.
                c->RefrectProperties();
                if (c->OnFetchCompleted) c->OnFetchCompleted(true);
            });
            break;
        }
        case sdk::LastFetchStatus::Failure:
            switch (info.lastFetchFailureReason) {
                case sdk::FetchFailureReason::Throttled:
                    engine::Log("Fetch throttled until " + sdk::FormatUtcTime(info.throttledEndTime) + Frame());
                    break;
                case sdk::FetchFailureReason::Error:
                    engine::Log("Fetch failed for unknown reason" + Frame());
                    break;
                default:
                    break;
            }
            // Reached for each failure reason, including those that log nothing above.
            if (OnFetchCompleted) OnFetchCompleted(false);
            break;
        case sdk::LastFetchStatus::Pending:
            engine::Log("Latest Fetch call still pending." + Frame());
            if (OnFetchCompleted) OnFetchCompleted(false);
            break;
        default:
            break;
    }
}

void RemoteConfigController::LoadData() {
    // Each field serves as its own fallback, so a key with no stored value leaves the field as it
    // was.
    for (const FloatKey& f : kFloats) *f.field = engine::PlayerPrefs::GetFloat(f.key, *f.field);
    showRateLevelData = engine::PlayerPrefs::GetString(kShowRateLevelData, showRateLevelData);
    minLevelShowAd = engine::PlayerPrefs::GetInt(kMinLevelShowAd, minLevelShowAd);
    GetShowRateLevels();
}

// Uses the same keys as LoadData. The level list is not stored because it can be derived from
// showRateLevelData.
void RemoteConfigController::SaveData() {
    for (const FloatKey& f : kFloats) engine::PlayerPrefs::SetFloat(f.key, *f.field);
    engine::PlayerPrefs::SetString(kShowRateLevelData, showRateLevelData);
    engine::PlayerPrefs::SetInt(kMinLevelShowAd, minLevelShowAd);
}

void RemoteConfigController::RefrectProperties() {
    const sdk::IRemoteConfigSdk& rc = sdk::Sdks::remoteConfig();
    // A value that does not read as its type counts as not sent: the field keeps what it had.
    for (const FloatKey& f : kFloats) {
        const sdk::ConfigValue v = rc.GetValue(f.key);
        // A Static source is skipped without a warning, and the field keeps its cached or compiled
        // value.
        if (v.source() == sdk::ValueSource::Static) continue;
        if (std::optional<float> x = RemoteFloat(v)) {
            *f.field = *x;
        } else {
            engine::LogWarning(std::string("Remote value of ") + f.key + " is not a number; keeping " + sdk::FormatNumber(*f.field));
        }
    }
    {
        const sdk::ConfigValue v = rc.GetValue(kShowRateLevelData);
        // The text is taken over unchecked; parts that are not numbers are dropped later, in
        // GetShowRateLevels.
        if (v.source() != sdk::ValueSource::Static) showRateLevelData = v.StringValue();
    }
    {
        const sdk::ConfigValue v = rc.GetValue(kMinLevelShowAd);
        if (v.source() != sdk::ValueSource::Static) {
            bool saturated = false;
            if (std::optional<int> x = RemoteInt(v, saturated)) {
                if (saturated) engine::LogWarning("Remote value of minLevelShowAd is outside 32 bits; using " + std::to_string(*x));
                minLevelShowAd = *x;
            } else {
                engine::LogWarning("Remote value of minLevelShowAd is not a whole number; keeping " + std::to_string(minLevelShowAd));
            }
        }
    }
    // Must follow the update of showRateLevelData, or the list would still show the previous text.
    GetShowRateLevels();
    engine::LogWarning("minLevelShowAd: " + std::to_string(minLevelShowAd));
    // Writes all keyed fields, including those that kept their old value, so the cache matches
    // what is in memory.
    SaveData();
    isDataFetched = true;
}

// Rebuilds the list from text divided by bars, keeping order and duplicates and skipping parts
// that are not whole numbers. "3|6|14|25" gives 3, 6, 14, 25; "3||x|25" gives 3 and 25; an empty
// text gives an empty list.
void RemoteConfigController::GetShowRateLevels() {
    showRateLevels.clear();
    std::string_view rest = showRateLevelData;
    while (true) {
        const size_t bar = rest.find('|');
        // For the last part bar is npos and substr takes all that remains, so that part is parsed
        // before the loop ends.
        if (std::optional<int> n = ParseWhole<int>(rest.substr(0, bar))) showRateLevels.push_back(*n);
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
    }
}
