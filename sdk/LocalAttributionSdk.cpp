/*
 * Records accepted attribution calls as JSON lines through Write and, on the first start,
 * schedules the scripted conversion answers. InitSdk opens the gate: StartSdk, StartAdRevenue and
 * SendEvent only warn before it, and LogAdRevenue in turn waits for StartAdRevenue. An answer
 * passes through the timeline twice, as a delayed job and then as a post, so the receiver is
 * examined only when its callback is about to run.
 */
#include "sdk/LocalAttributionSdk.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/storage/Storage.h"

namespace sdk {
namespace {
// Starting from object() makes empty values come out as {} instead of null.
nlohmann::ordered_json ToJson(const TextValues& values) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) out[key] = value;
    return out;
}
}  // namespace

// "time" is set first and ordered_json keeps insertion order, so it leads each line. The result of
// Append is dropped: a failed write loses the line, and the caller carries on.
void LocalAttributionSdk::Write(const char* key, nlohmann::ordered_json value) {
    nlohmann::ordered_json line;
    line["time"] = engine::Time::realtimeSinceStartup();
    line[key] = std::move(value);
    file_.Append(line);
}

// A rejected call returns before touching any member, so an earlier successful one stays in force.
// A later valid call replaces the receiver, also for answers already scheduled, because Deliver
// reads receiver_ when the callback runs.
void LocalAttributionSdk::InitSdk(const std::string& devKey, const std::string& appId, ConversionReceiver* receiver) {
    if (devKey.empty() || appId.empty()) {
        engine::LogError("attribution: InitSdk needs a developer key and an application id; the SDK stays uninitialised");
        return;
    }
    initialized_ = true;
    receiver_ = receiver;
    receiverLife_ = receiver ? receiver->lifetime() : std::weak_ptr<const void>();
    Write("init", {{"appId", appId}, {"receiver", receiver != nullptr}});  // the developer key stays out of every file
}

void LocalAttributionSdk::StartSdk() {
    if (!initialized_) {
        engine::LogWarning("attribution: StartSdk before InitSdk; ignored");
        return;
    }
    started_ = true;
    Write("start", true);
    // Nothing resets this flag, so a repeated StartSdk still writes its "start" line but schedules
    // no more answers.
    if (conversionSent_) return;  // the install's attribution is told once per process
    conversionSent_ = true;
    // Must come before the ConversionData() call below: the text is built now, not at delivery,
    // and includes firstLaunch_.
    firstLaunch_ = TakeFirstLaunch();
    const AttributionScenario& s = scenario_;
    // The conversion and app-open answers are chosen independently, so one of each can be
    // scheduled. A setting other than "success" or "fail" schedules nothing.
    if (s.conversion == "success") Deliver(&ConversionReceiver::onConversionDataSuccess, "onConversionDataSuccess", ConversionData());
    else if (s.conversion == "fail") Deliver(&ConversionReceiver::onConversionDataFail, "onConversionDataFail", s.conversionError);
    if (s.appOpenAttribution == "success") Deliver(&ConversionReceiver::onAppOpenAttribution, "onAppOpenAttribution", s.appOpenData);
    else if (s.appOpenAttribution == "fail")
        Deliver(&ConversionReceiver::onAppOpenAttributionFailure, "onAppOpenAttributionFailure", s.appOpenError);
}

bool LocalAttributionSdk::TakeFirstLaunch() {
    namespace fs = std::filesystem;
    const fs::path mark = fs::path(engine::storage::DataDir()) / kLaunchedFile;
    // With the error code, a check that fails returns false instead of throwing, and so counts as
    // no mark.
    std::error_code ec;
    // Whatever the mark holds, its being there means an earlier session started the SDK.
    if (fs::exists(mark, ec)) return false;
    nlohmann::ordered_json record;
    record["firstLaunch"] = true;
    // A mark that cannot be written (one error line from the store) only makes the next session a
    // first launch again.
    engine::storage::WriteFileAtomically(mark.string(), record.dump() + "\n");
    return true;
}

std::string LocalAttributionSdk::ConversionData() const {
    // With exceptions off, malformed text parses to a discarded value, which is not an object and
    // so takes the pass-through below. In a first session {"a":1} becomes
    // {"a":1,"is_first_launch":true}; a flag already in the data is overwritten.
    nlohmann::ordered_json data = nlohmann::ordered_json::parse(scenario_.conversionData, nullptr, false);
    if (!data.is_object()) return scenario_.conversionData;
    data["is_first_launch"] = firstLaunch_;
    return data.dump();
}

// name is kept as a bare pointer until the delay has passed, so it must outlive the call; the
// callers pass string literals.
void LocalAttributionSdk::Deliver(Callback callback, const char* name, std::string text) {
    timeline_.After(scenario_.delay, [this, callback, name, text = std::move(text)] {
        timeline_.Post([this, callback, name, text] {
            if (!receiver_) return;
            // receiver_ is a raw pointer and would dangle once its owner is gone, so the lifetime
            // token has to be tested before the call. A null receiver has already returned above,
            // without a warning.
            if (receiverLife_.expired()) {
                engine::LogWarning(std::string("attribution: the conversion receiver is gone; ") + name + " dropped");
                return;
            }
            (receiver_->*callback)(text);
        });
    });
}

void LocalAttributionSdk::StartAdRevenue() {
    if (!initialized_) {
        engine::LogWarning("attribution: StartAdRevenue before InitSdk; ignored");
        return;
    }
    adRevenueStarted_ = true;
    Write("adRevenueStart", true);
}

void LocalAttributionSdk::SendEvent(const std::string& eventName, const TextValues& values) {
    if (!initialized_) {
        engine::LogWarning("attribution: event before InitSdk; dropped: " + eventName);
        return;
    }
    Write("event", {{"name", eventName}, {"values", ToJson(values)}});
}

// Testing adRevenueStarted_ alone is enough: it is set only after the initialised check, and
// neither flag is ever cleared.
void LocalAttributionSdk::LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediationNetwork, double revenue,
                                       const std::string& currency, const TextValues& additionalParameters) {
    if (!adRevenueStarted_) {
        engine::LogWarning("attribution: advertising revenue before the revenue module started; dropped");
        return;
    }
    nlohmann::ordered_json record;
    record["monetizationNetwork"] = monetizationNetwork;
    // Stored as the enumerator's number, so reordering MediationNetwork would change the meaning
    // of lines already written.
    record["mediationNetwork"] = static_cast<int>(mediationNetwork);
    // JSON has no NaN or infinity; such a revenue is written as null rather than breaking the line.
    record["revenue"] = std::isfinite(revenue) ? nlohmann::ordered_json(revenue) : nlohmann::ordered_json(nullptr);
    record["currency"] = currency;
    record["additionalParameters"] = ToJson(additionalParameters);
    Write("adRevenue", std::move(record));
}

void LocalAttributionSdk::Log(const std::string& method, const std::string& text) {
    engine::Log("attribution: " + method + ": " + text);
    Write("log", {{"method", method}, {"text", text}});
}

}  // namespace sdk
