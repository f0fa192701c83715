/*
 * Answers a scripted dependency check and turns each logging call into one JSON line. The logging
 * methods build a small object and hand it to Write(), which adds the time and passes the line to
 * the file within the call. The dependency answer alone goes through the timeline, so it depends
 * on Tick() being called.
 */
#include "sdk/LocalAnalyticsSdk.h"

#include <cmath>

#include "engine/async/Time.h"

namespace sdk {
namespace {

nlohmann::ordered_json ToJson(const ParameterValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* l = std::get_if<int64_t>(&value)) return *l;
    if (const auto* d = std::get_if<double>(&value)) {
        // JSON has no NaN or infinity; such a number is written as null rather than breaking the line.
        if (!std::isfinite(*d)) return nullptr;
        return *d;
    }
    return nullptr;
}

}  // namespace

void LocalAnalyticsSdk::CheckAndFixDependencies(std::function<void(DependencyStatus)> completion) {
    const DependencyStatus status = scenario_.dependencyStatus;
    timeline_.After(scenario_.delay, [this, status, completion = std::move(completion)] {
        timeline_.Post([status, completion] {
            if (completion) completion(status);
        });
    });
}

void LocalAnalyticsSdk::Write(nlohmann::ordered_json line) {
    // A fresh object is filled so that the time leads the line: ordered_json keeps insertion
    // order, and the caller's keys follow in theirs.
    nlohmann::ordered_json out;
    out["time"] = engine::Time::realtimeSinceStartup();
    for (auto& [key, value] : line.items()) out[key] = value;
    file_.Append(out);
}

void LocalAnalyticsSdk::LogEvent(const std::string& name) { Write({{"event", name}}); }

void LocalAnalyticsSdk::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A name given twice keeps its first place but takes the last value: a=1, b=2, a=3 is written
    // as a=3, b=2.
    for (const Parameter& p : parameters) params[p.name] = ToJson(p.value);
    nlohmann::ordered_json line;
    line["event"] = name;
    line["params"] = std::move(params);
    Write(std::move(line));
}

void LocalAnalyticsSdk::SetUserId(const std::string& userId) { Write({{"userId", userId}}); }

void LocalAnalyticsSdk::SetUserProperty(const std::string& name, const std::string& value) {
    nlohmann::ordered_json line;
    line["userProperty"] = name;
    line["value"] = value;
    Write(std::move(line));
}

}  // namespace sdk
