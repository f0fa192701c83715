#pragma once
// The remote-configuration SDK as the game sees it: defaults, fetch with a cache age, activation,
// typed reads and the last fetch's information. Completions run from the main-thread queue.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace sdk {

// Where a value came from: nothing known (empty / zero), the registered defaults, or the active
// fetched values.
enum class ValueSource { Static, Default, Remote };

class ConfigValue {
public:
    ConfigValue() = default;
    ConfigValue(nlohmann::json value, ValueSource source) : value_(std::move(value)), source_(source) {}

    // Numbers as locale-independent text, booleans as "true" / "false", objects and lists as JSON.
    std::string StringValue() const;
    // A number, or text that reads wholly as one; else 0.
    double DoubleValue() const;
    // A whole number; a floating one is cut toward zero; text that reads wholly as a number likewise;
    // else 0.
    int64_t LongValue() const;
    // true, a non-zero number, or the text "true" / "1".
    bool BooleanValue() const;
    ValueSource source() const { return source_; }

private:
    nlohmann::json value_;
    ValueSource source_ = ValueSource::Static;
};

using DefaultValue = std::variant<std::string, double, int64_t, bool>;
using Defaults = std::vector<std::pair<std::string, DefaultValue>>;

enum class LastFetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error, Other };
// How the fetch task itself ended.
enum class FetchTaskResult { Completed, Faulted, Canceled };

struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    // Wall-clock time of the last successful fetch; the epoch before the first.
    std::chrono::system_clock::time_point fetchTime{};
    // Until when fetches are refused as throttled; the epoch when never throttled.
    std::chrono::system_clock::time_point throttledEndTime{};
};

// "2024-05-01 12:34:56Z" (UTC), the same whatever the locale.
std::string FormatUtcTime(std::chrono::system_clock::time_point time);

class IRemoteConfigSdk {
public:
    virtual ~IRemoteConfigSdk() = default;

    // Replaces the default values; the completion (when given) runs from the main-thread queue.
    virtual void SetDefaultsAsync(const Defaults& defaults, std::function<void()> completion = {}) = 0;
    // A fetch that may use values fetched less than cacheExpirationSeconds ago; 0 always asks the server.
    virtual void FetchAsync(double cacheExpirationSeconds, std::function<void(FetchTaskResult)> completion) = 0;
    // Makes the fetched values the active ones; the completion is told whether anything was activated.
    virtual void ActivateAsync(std::function<void(bool activated)> completion = {}) = 0;
    // The active value of key, else its default, else an empty static value.
    virtual ConfigValue GetValue(const std::string& key) const = 0;
    virtual ConfigInfo info() const = 0;

    // Called once per frame at the callbacks stage, before the main-thread queue drains.
    virtual void Tick() {}
};

}  // namespace sdk
