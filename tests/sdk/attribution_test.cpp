/*
 * Drives LocalAttributionSdk through frames played by hand and checks what it tells its receiver
 * and what it writes. A Receiver keeps the callbacks as text, while the fixture moves the clock,
 * ticks the SDK and drains the main thread queue, the last step being the one that delivers.
 * InitSdk comes before StartSdk, and revenue records also need StartAdRevenue; calls made too
 * early are expected to be dropped with a warning. First-launch state lives in the data folder, so
 * it outlasts one SDK object, and events are read back from attribution.jsonl in that folder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "sdk/LocalAttributionSdk.h"

namespace {

using engine::LogLevel;
using engine::MainThreadQueue;
using engine::Time;
using sdk::LocalAttributionSdk;
namespace fs = sdktest::fs;

// Distinctive enough that finding it in a log line or in the written file can only mean the key
// itself got there.
constexpr const char* kDevKey = "SecretDevKey0123456789";

// Stores each callback as a prefix and its text, so comparing one vector checks the kind, payload,
// order and number of callbacks together.
struct Receiver : sdk::ConversionReceiver {
    std::vector<std::string> calls;
    void onConversionDataSuccess(const std::string& d) override { calls.push_back("success:" + d); }
    void onConversionDataFail(const std::string& e) override { calls.push_back("fail:" + e); }
    void onAppOpenAttribution(const std::string& d) override { calls.push_back("open:" + d); }
    void onAppOpenAttributionFailure(const std::string& e) override { calls.push_back("openFail:" + e); }
};

class AttributionTest : public sdktest::SdkTest {
protected:
    // The clock moves first so that Tick sees the new time, and the queue drains last so that
    // whatever Tick posted arrives within the same frame. With the default dt, ten frames are one
    // second.
    void Frames(LocalAttributionSdk& a, int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) {
            Time::BeginFrame(dt);
            a.Tick();
            MainThreadQueue::Drain();
        }
    }
};

TEST_F(AttributionTest, ConversionCallbacksArriveAfterTheStartAsScripted) {
    struct Case {
        const char* conversion;
        const char* appOpen;
        std::vector<std::string> expected;
    };
    // The SDK adds is_first_launch to the scripted object. The success row has to stay ahead of
    // any other success row: the cases share one data folder, so a later one would read false. In
    // the second row the conversion callback is expected before the app open one.
    const Case cases[] = {
        {"success", "none", {"success:{\"install\":1,\"is_first_launch\":true}"}},
        {"fail", "success", {"fail:no data", "open:{\"link\":2}"}},
        {"none", "fail", {"openFail:no link"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conversion);
        sdk::AttributionScenario s;
        s.conversion = c.conversion;
        s.appOpenAttribution = c.appOpen;
        s.conversionData = R"({"install":1})";
        s.conversionError = "no data";
        s.appOpenData = R"({"link":2})";
        s.appOpenError = "no link";
        s.delay = 0.5;
        LocalAttributionSdk a(s);
        Receiver r;
        a.InitSdk(kDevKey, "com.ricochetheroes.game", &r);
        a.StartSdk();
        Frames(a, 4);
        EXPECT_TRUE(r.calls.empty()) << "0.4 s of 0.5";
        // Brings the clock to 0.6 s, past the 0.5 s delay. The frame is spelled out instead of
        // using Frames so that the gap between Tick and Drain can be checked.
        Time::BeginFrame(0.2);
        a.Tick();
        EXPECT_TRUE(r.calls.empty()) << "only when the queue drains";
        MainThreadQueue::Drain();
        EXPECT_EQ(r.calls, c.expected);
        // A second start followed by another full second, twice the delay, would show a repeated
        // callback.
        a.StartSdk();
        Frames(a, 10);
        EXPECT_EQ(r.calls, c.expected) << "told once per process";
    }
}

// Each session is a new stand-in over the same data folder, as each run of the game is.
TEST_F(AttributionTest, OnlyTheFirstSessionInADataFolderIsAFirstLaunch) {
    // Plays one session and returns its conversion data. The SDK and receiver are locals, so
    // nothing carries over to the next call except the data folder. A missing or failed callback
    // gives a null JSON value in place of a parse error.
    auto session = [&] {
        LocalAttributionSdk a;  // the default scenario: organic install data
        Receiver r;
        a.InitSdk(kDevKey, "com.ricochetheroes.game", &r);
        a.StartSdk();
        a.StartSdk();  // a second start in the same session changes nothing
        Frames(a, 10);
        EXPECT_EQ(r.calls.size(), 1u);
        if (r.calls.size() != 1 || r.calls[0].rfind("success:", 0) != 0) return nlohmann::json();
        // Skips the eight characters of "success:" that Receiver put in front.
        return nlohmann::json::parse(r.calls[0].substr(8));
    };
    const nlohmann::json first = session();
    EXPECT_EQ(first["is_first_launch"], true);
    EXPECT_EQ(first["status"], "organic");
    EXPECT_TRUE(fs::exists(dir_ / LocalAttributionSdk::kLaunchedFile));
    EXPECT_EQ(session()["is_first_launch"], false);
    EXPECT_EQ(session()["is_first_launch"], false);

    // Another data folder is another install.
    const fs::path other = sdktest::MakeTempDir("sdk-test-other");
    engine::storage::SetDataDir(other.string());
    EXPECT_EQ(session()["is_first_launch"], true);
    // Going back to the first folder still reads false, so the answer follows the folder and not
    // the number of sessions played in this process. The other folder is removed by hand below
    // because TearDown only removes dir_.
    engine::storage::SetDataDir(dir_.string());
    EXPECT_EQ(session()["is_first_launch"], false);
    std::error_code ec;
    fs::remove_all(other, ec);
}

// A conversion text a scenario gives that is not a JSON object is passed on as it stands.
TEST_F(AttributionTest, ConversionDataThatIsNotAnObjectIsPassedOnUnchanged) {
    sdk::AttributionScenario s;
    s.conversionData = "plain text";
    s.delay = 0;
    LocalAttributionSdk a(s);
    Receiver r;
    a.InitSdk(kDevKey, "com.ricochetheroes.game", &r);
    a.StartSdk();
    Frames(a, 3);
    EXPECT_EQ(r.calls, std::vector<std::string>{"success:plain text"});
    // The text has no object to carry the flag, yet the SDK itself still knows this is a first
    // launch.
    EXPECT_TRUE(a.firstLaunch());
}

TEST_F(AttributionTest, AReceiverDestroyedBeforeItsCallbackIsSkipped) {
    engine::LogCapture log;
    LocalAttributionSdk a;
    auto r = std::make_unique<Receiver>();
    a.InitSdk(kDevKey, "com.ricochetheroes.game", r.get());
    a.StartSdk();
    // The SDK was handed a raw pointer and its callback is still waiting. Twenty frames give it
    // two seconds to come due, and the expected outcome is a single warning rather than a call
    // into the destroyed receiver.
    r.reset();
    Frames(a, 20);
    EXPECT_EQ(log.Count(LogLevel::Warning, "receiver is gone"), 1);
}

TEST_F(AttributionTest, EventsAndRevenueRecordsAreJsonLinesAndTheDevKeyIsNeverWritten) {
    engine::LogCapture log;
    LocalAttributionSdk a;
    a.SendEvent("af_inters_mindplay", {{"position", "retry"}});  // before init: dropped
    Receiver r;
    a.InitSdk(kDevKey, "com.ricochetheroes.game", &r);
    a.StartSdk();
    a.LogAdRevenue("LocalTestNetwork", sdk::MediationNetwork::AdsMediation, 0.0012, "USD", {});  // module not started: dropped
    a.StartAdRevenue();
    a.SendEvent("af_inters_mindplay", {{"position", "retry"}});
    a.SendEvent("af_rewarded_displayed", {});
    a.LogAdRevenue("LocalTestNetwork", sdk::MediationNetwork::AdsMediation, 0.0012, "USD",
                   {{"ad_platform", "applovin"}, {"ad_source", "LocalTestNetwork"}, {"value", "0.0012"}, {"currency", "USD"}});
    Frames(a, 20);
    a.Log("onConversionDataSuccess", "{\"status\":\"organic\"}");

    const auto lines = sdktest::ReadJsonLines(dir_ / "attribution.jsonl");
    // Seven accepted calls make seven lines, in call order: init, start, revenue start, two
    // events, one revenue record, one log entry. The two dropped calls leave no line, and neither
    // does the conversion callback played by the frames. The assert stops the test before it
    // indexes past the end.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0]["init"]["appId"], "com.ricochetheroes.game");
    EXPECT_EQ(lines[1]["start"], true);
    EXPECT_EQ(lines[2]["adRevenueStart"], true);
    EXPECT_EQ(lines[3]["event"]["name"], "af_inters_mindplay");
    EXPECT_EQ(lines[3]["event"]["values"]["position"], "retry");
    EXPECT_TRUE(lines[4]["event"]["values"].empty());
    const auto& rev = lines[5]["adRevenue"];
    EXPECT_EQ(rev["monetizationNetwork"], "LocalTestNetwork");
    // The mediation network is written as the number of its enum value, so renumbering the enum
    // would change the file.
    EXPECT_EQ(rev["mediationNetwork"], 3);
    EXPECT_EQ(rev["revenue"], 0.0012);
    EXPECT_EQ(rev["currency"], "USD");
    std::vector<std::string> keys;
    // ReadJsonLines parses into ordered_json, which keeps the written key order. A plain json
    // would sort the keys and put currency before value.
    for (const auto& [k, v] : rev["additionalParameters"].items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "value", "currency"}));
    EXPECT_EQ(lines[6]["log"]["method"], "onConversionDataSuccess");

    // One is the event sent before InitSdk, the other the revenue record sent before
    // StartAdRevenue.
    EXPECT_EQ(log.Count(LogLevel::Warning, "dropped"), 2);
    EXPECT_EQ(log.Count(LogLevel::Log, "attribution: onConversionDataSuccess: {\"status\":\"organic\"}"), 1);
    EXPECT_EQ(sdktest::ReadText(dir_ / "attribution.jsonl").find(kDevKey), std::string::npos);
    for (const auto& l : log.lines()) EXPECT_EQ(l.text.find(kDevKey), std::string::npos) << l.text;
}

// InitSdk refuses an empty key, and the two starts that follow add no error of their own: one
// error covers the three calls.
TEST_F(AttributionTest, NothingStartsWithoutAKey) {
    engine::LogCapture log;
    LocalAttributionSdk a;
    Receiver r;
    a.InitSdk("", "com.ricochetheroes.game", &r);
    a.StartSdk();
    a.StartAdRevenue();
    Frames(a, 20);
    EXPECT_FALSE(a.initialized());
    EXPECT_FALSE(a.started());
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
