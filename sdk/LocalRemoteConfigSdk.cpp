/*
 * Plays the configuration server from a JSON file and moves its values through two stages:
 * fetched, then active. FetchAsync reads the file at once but holds the answer for its latency;
 * Apply then records the outcome, and the completion is posted. GetValue sees new values only
 * after ActivateAsync has moved them, and falls back to the defaults. Delayed work advances
 * through the timeline that Tick runs.
 */
#include "sdk/LocalRemoteConfigSdk.h"

#include <fstream>

#include "engine/async/Time.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "sdk/JsonFields.h"

namespace sdk {
namespace {
constexpr double kDefaultThrottleSeconds = 60;

double Now() { return engine::Time::realtimeSinceStartup(); }

// Adding fractional seconds gives a time point counted in doubles, which does not convert
// implicitly to the clock's own type, hence the cast.
std::chrono::system_clock::time_point WallClockIn(double seconds) {
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::system_clock::now() +
                                                                             std::chrono::duration<double>(seconds));
}
}  // namespace

// The old set is dropped whole, so a key missing from the new list loses its default. The values
// are in place on return; only the completion waits. Visiting the variant stores each alternative
// as its own JSON type, keeping whole numbers and booleans distinct from text.
void LocalRemoteConfigSdk::SetDefaultsAsync(const Defaults& defaults, std::function<void()> completion) {
    defaults_ = nlohmann::json::object();
    for (const auto& entry : defaults) {
        const std::string& key = entry.first;
        std::visit([&](const auto& v) { defaults_[key] = v; }, entry.second);
    }
    if (completion) timeline_.Post(std::move(completion));
}

// Changes no member; Apply does that once the answer is due. The answer starts as Faulted, Failure
// and Error, so an early return reports an error unless it sets another reason.
LocalRemoteConfigSdk::Answer LocalRemoteConfigSdk::AskServer() const {
    Answer a;
    if (offline_) return a;  // a network error
    // throttleSeconds stays 0 here, so a refused fetch does not lengthen the window: throttled at
    // 100 for 60 seconds, a fetch at 130 still leaves the end at 160.
    if (Now() < throttledUntil_) {
        a.reason = FetchFailureReason::Throttled;
        return a;
    }
    std::string text, what;
    if (serverFile_.empty() || !engine::json::ReadText(serverFile_, text, what)) {
        engine::LogError("remote config: server file " + (what.empty() || what == "cannot be read" ? std::string("not found") : what) +
                         ": " + serverFile_);
        return a;
    }
    const auto parsed = engine::json::Parse(text, what);
    if (!parsed || !parsed->is_object()) {
        engine::LogError("remote config: " + serverFile_ + ": not a JSON object" + (parsed ? std::string() : " (" + what + ")"));
        return a;
    }
    const nlohmann::json& j = *parsed;
    JsonFields f(j, serverFile_, true);
    bool throttled = false, pending = false, canceled = false;
    double throttleSeconds = kDefaultThrottleSeconds;
    std::optional<std::string> fail;
    f.Bool("throttled", throttled);
    f.Seconds("throttleSeconds", throttleSeconds);
    f.Bool("pending", pending);
    f.Bool("canceled", canceled);
    f.Seconds("latency", a.latency);
    // A null "fail" means no failure. A value of the wrong type leaves fail unset, so it does not
    // fail the fetch.
    if (f.Has("fail") && !j.at("fail").is_null()) {
        if (j.at("fail").is_string()) fail = j.at("fail").get<std::string>();
        else f.Wrong("fail", "null or a text");
    }
    if (const nlohmann::json* values = f.Object("values")) a.values = *values;
    f.ReportUnknown();

    // The order decides when several flags are set: with "canceled" and "throttled" both true the
    // fetch is canceled and no throttle window opens.
    if (canceled) {
        a.task = FetchTaskResult::Canceled;
        a.reason = FetchFailureReason::Other;
    } else if (pending) {
        a.status = LastFetchStatus::Pending;
        a.reason = FetchFailureReason::None;
    } else if (throttled) {
        a.reason = FetchFailureReason::Throttled;
        // Apply opens a window only for a length above 0, so zero or a negative number is replaced
        // by the default.
        a.throttleSeconds = throttleSeconds > 0 ? throttleSeconds : kDefaultThrottleSeconds;
    } else if (fail) {
        a.reason = *fail == "error" ? FetchFailureReason::Error : FetchFailureReason::Other;
    } else {
        a.task = FetchTaskResult::Completed;
        a.status = LastFetchStatus::Success;
        a.reason = FetchFailureReason::None;
    }
    return a;
}

// The throttle window and the cache age count from this moment, after the latency. Real time
// drives the decisions, while the wall-clock copies go to info_. A failure leaves earlier fetched
// values waiting; a success replaces them even if they were never activated.
void LocalRemoteConfigSdk::Apply(const Answer& a) {
    info_.lastFetchStatus = a.status;
    info_.lastFetchFailureReason = a.reason;
    if (a.throttleSeconds > 0) {
        throttledUntil_ = Now() + a.throttleSeconds;
        info_.throttledEndTime = WallClockIn(a.throttleSeconds);
    }
    if (a.status == LastFetchStatus::Success) {
        fetched_ = a.values;
        lastSuccessAt_ = Now();
        info_.fetchTime = std::chrono::system_clock::now();
    }
}

void LocalRemoteConfigSdk::FetchAsync(double cacheExpirationSeconds, std::function<void(FetchTaskResult)> completion) {
    // The first test excludes the initial -1; without it, at time 5 the age would be 6 and a
    // 3600-second limit would pass before any fetch. An expiration of 0 is never fresh, since an
    // age of 0 is not below it.
    const bool cacheFresh = lastSuccessAt_ >= 0 && Now() - lastSuccessAt_ < cacheExpirationSeconds;
    if (cacheFresh) {
        // Values fetched recently enough stand; the server is not asked.
        timeline_.After(0, [this, completion = std::move(completion)] {
            // Overwrites the outcome of a failed fetch made since the last success. fetched_ is
            // untouched, so a following activation may have nothing to activate.
            info_.lastFetchStatus = LastFetchStatus::Success;
            info_.lastFetchFailureReason = FetchFailureReason::None;
            timeline_.Post([completion] {
                if (completion) completion(FetchTaskResult::Completed);
            });
        });
        return;
    }
    // The file is read now, so edits made during the latency do not affect this answer.
    const Answer answer = AskServer();
    timeline_.After(answer.latency, [this, answer, completion = std::move(completion)] {
        // Applied before the completion is posted, so the completion finds info() up to date and
        // can activate the new values.
        Apply(answer);
        const FetchTaskResult task = answer.task;
        timeline_.Post([completion, task] {
            if (completion) completion(task);
        });
    });
}

void LocalRemoteConfigSdk::ActivateAsync(std::function<void(bool activated)> completion) {
    timeline_.Post([this, completion = std::move(completion)] {
        // Checked when the post runs, not at the call, so a fetch applied in between is included.
        const bool activated = fetched_.has_value();
        if (activated) {
            active_ = std::move(*fetched_);
            // A moved-from optional still holds a value; without the reset the next activation
            // would report true and overwrite active_ with what the move left behind.
            fetched_.reset();
        }
        if (completion) completion(activated);
    });
}

// Presence decides, not content: an active null still hides the default. Activation replaces
// active_ whole, so a key the server no longer sends falls back to its default.
ConfigValue LocalRemoteConfigSdk::GetValue(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return ConfigValue(*it, ValueSource::Remote);
    if (auto it = defaults_.find(key); it != defaults_.end()) return ConfigValue(*it, ValueSource::Default);
    return ConfigValue();
}

}  // namespace sdk
