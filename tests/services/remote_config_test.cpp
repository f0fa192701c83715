// Remote configuration: compiled defaults, the preference cache, fetch outcomes and values that do not
// read as their type.
#include <limits>

#include "ServicesTestSupport.h"

namespace servicestest {
namespace {

using RC = RemoteConfigController;
using testing_support::Step;

// Checks where RemoteConfigController's static values come from: compiled defaults, replaced by
// cached preferences at Initialize, replaced in turn by what a successful fetch delivers. A test
// first writes preferences and calls Serve, because Initialize reads the cache and starts the
// fetch. RunFetch then creates the controller and steps frames until the answer is in, after which
// the tests read the statics, the preferences, the log and the recorded outcomes.
struct RemoteConfigTest : ServicesTest {
    // The server file the stand-in reads at each fetch; offline: every fetch fails as without a network.
    void Serve(const json& server, bool offline = false) {
        const fs::path file = dir_ / "server.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the SDK is given its path.
        std::ofstream(file) << server.dump();
        sdk::Sdks::SetRemoteConfig(std::make_unique<sdk::LocalRemoteConfigSdk>(file.string(), offline));
    }
    // Initialize, then frames until the fetch has been answered (or 2 s).
    void RunFetch() {
        controller = RC::Instance();
        // Set before Initialize so that no answer can arrive unrecorded.
        controller->OnFetchCompleted = [this](bool ok) { outcomes.push_back(ok); };
        controller->Initialize();
        StepSeconds(2);
    }
    static void ExpectCompiledDefaults() {
        EXPECT_EQ(RC::interstitialAd_Interval, 25);
        EXPECT_EQ(RC::interstitialAdRewarded_Interval, 20);
        EXPECT_EQ(RC::interstitialAd_MinReloadFailedDelay, 2);
        EXPECT_EQ(RC::interstitialAd_MaxReloadFailedDelay, 128);
        EXPECT_EQ(RC::rewardedAd_MinReloadFailedDelay, 2);
        EXPECT_EQ(RC::rewardedAd_MaxReloadFailedDelay, 128);
        EXPECT_EQ(RC::minLevelShowAd, 1);
        EXPECT_EQ(RC::showRateLevelData, "3|6|14|25");
    }
    RC* controller = nullptr;
    // One entry per completion callback, so comparing the whole vector checks the result and also
    // that the callback ran exactly once.
    std::vector<bool> outcomes;
};

TEST_F(RemoteConfigTest, FirstRunOfflineKeepsTheCompiledDefaults) {
    Serve(json::object(), true);
    engine::LogCapture log;
    RunFetch();
    ExpectCompiledDefaults();
    // The parsed form of the default text "3|6|14|25"; it has to be filled even when no fetch
    // succeeds.
    EXPECT_EQ(RC::showRateLevels, (std::vector<int>{3, 6, 14, 25}));
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains("RemoteConfig configured and ready!"));
    EXPECT_TRUE(log.Contains("Fetching data..."));
    EXPECT_TRUE(log.Contains("Fetch encountered an error."));
    EXPECT_EQ(log.Count(engine::LogLevel::Log, "Fetch failed for unknown reason"), 1);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("minLevelShowAd"));  // the cache is written only after a success
    EXPECT_FALSE(controller->isDataFetched);
}

TEST_F(RemoteConfigTest, CachedValuesTakeEffectAtInitializeBeforeAnyFetchEnds) {
    engine::PlayerPrefs::SetInt("minLevelShowAd", 3);
    engine::PlayerPrefs::SetFloat("interstitialAd_Interval", 40);
    // The answer takes 1 s, so the check after 0.5 s still sees the cached 3 and the one after 1.5
    // s sees the served 7.
    Serve({{"latency", 1.0}, {"values", {{"minLevelShowAd", 7}}}});
    RC* c = RC::Instance();
    // Initialize is called directly because RunFetch would step 2 s and run past the moment when
    // only the cache applies.
    c->Initialize();
    EXPECT_EQ(RC::minLevelShowAd, 3);
    EXPECT_EQ(RC::interstitialAd_Interval, 40);
    StepSeconds(0.5);
    EXPECT_EQ(RC::minLevelShowAd, 3);
    StepSeconds(1);
    EXPECT_EQ(RC::minLevelShowAd, 7);
    EXPECT_EQ(RC::interstitialAd_Interval, 40);  // not sent: the cached value, registered as the default
}

TEST_F(RemoteConfigTest, PartialServerKeepsTheRestAndCachesAllEight) {
    // Differs from the compiled 128, so finding 64 after the fetch shows that the cached value was
    // kept and not reset to the default.
    engine::PlayerPrefs::SetFloat("rewardedAd_MaxReloadFailedDelay", 64);
    Serve({{"values", {{"minLevelShowAd", 5}, {"interstitialAd_Interval", 30.7}}}});
    engine::LogCapture log;
    RunFetch();
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(RC::minLevelShowAd, 5);
    EXPECT_EQ(RC::interstitialAd_Interval, 30.7f);
    EXPECT_EQ(RC::rewardedAd_MaxReloadFailedDelay, 64);
    EXPECT_EQ(RC::interstitialAdRewarded_Interval, 20);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "minLevelShowAd: 5"), 1);
    EXPECT_TRUE(controller->isDataFetched);
    const std::string line = "Remote data loaded and ready (last fetch time ";
    ASSERT_TRUE(log.Contains(line));
    // The server sent two keys and one was cached beforehand, yet a successful fetch must write
    // all eight, including those still at their compiled defaults.
    for (const char* key : {"interstitialAd_Interval", "interstitialAdRewarded_Interval", "interstitialAd_MinReloadFailedDelay",
                            "interstitialAd_MaxReloadFailedDelay", "rewardedAd_MinReloadFailedDelay", "rewardedAd_MaxReloadFailedDelay",
                            "minLevelShowAd", "showRateLevelData"})
        EXPECT_TRUE(engine::PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(engine::PlayerPrefs::GetInt("minLevelShowAd"), 5);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("rewardedAd_MaxReloadFailedDelay"), 64);
    EXPECT_EQ(engine::PlayerPrefs::GetString("showRateLevelData"), "3|6|14|25");
}

TEST_F(RemoteConfigTest, TraceLinesEndWithTheFrameNumber) {
    struct Case {
        json server;
        std::string prefix;
        bool callback;
    };
    // An empty prefix means that none of the known failure lines may appear: a quota failure is
    // reported through the callback alone.
    const Case cases[] = {
        {{{"throttled", true}}, "Fetch throttled until ", true},
        {{{"fail", "error"}}, "Fetch failed for unknown reason", true},
        {{{"pending", true}}, "Latest Fetch call still pending.", true},
        {{{"fail", "quota"}}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.dump());
        engine::SceneManager::ResetAll();
        outcomes.clear();
        Serve(c.server);
        engine::LogCapture log;
        controller = RC::Instance();
        controller->OnFetchCompleted = [this](bool ok) { outcomes.push_back(ok); };
        controller->Initialize();
        int frame = -1;
        // Stops on the frame that delivers the answer, so frame holds the number the trace line
        // should end with. The limit of 120 keeps a missing callback from looping for ever.
        for (int i = 0; i < 120 && outcomes.empty(); ++i) Step(), frame = engine::Time::frameCount();
        EXPECT_EQ(outcomes, std::vector<bool>{false});
        if (c.prefix.empty()) {
            EXPECT_FALSE(log.Contains("Fetch throttled") || log.Contains("Fetch failed") || log.Contains("still pending"));
            continue;
        }
        const std::string suffix = std::to_string(frame);
        bool found = false;
        // Only lines that begin with the prefix are examined, which rfind with position 0 tests
        // without searching further.
        for (const auto& l : log.lines())
            if (l.text.rfind(c.prefix, 0) == 0) {
                found = true;
                EXPECT_EQ(l.text.substr(l.text.size() - suffix.size()), suffix) << l.text;
                // The character before the number must not be a space: the frame number is joined
                // straight onto the text.
                EXPECT_NE(l.text[l.text.size() - suffix.size() - 1], ' ') << l.text;
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(RemoteConfigTest, UnreadableValuesCountAsNotSentAndWideWholeNumbersSaturate) {
    // Neither cached value equals its compiled default (25 and 1), so the checks can tell a fall
    // back to the cache from a fall back to the default.
    engine::PlayerPrefs::SetFloat("interstitialAd_Interval", 33);
    engine::PlayerPrefs::SetInt("minLevelShowAd", 4);
    Serve({{"values",
            {{"interstitialAd_Interval", "soon"},
             {"interstitialAdRewarded_Interval", "12.5"},
             {"interstitialAd_MaxReloadFailedDelay", 1e300},
             {"rewardedAd_MinReloadFailedDelay", true},
             {"minLevelShowAd", "x"},
             {"showRateLevelData", "3|x||14"}}}});
    RunFetch();
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    EXPECT_EQ(RC::interstitialAd_Interval, 33);
    EXPECT_EQ(RC::interstitialAdRewarded_Interval, 12.5f);  // a number sent as text still reads
    EXPECT_EQ(RC::interstitialAd_MaxReloadFailedDelay, 128);  // beyond a float: unusable
    // A boolean does not read as the number 1; the compiled default of 2 stays.
    EXPECT_EQ(RC::rewardedAd_MinReloadFailedDelay, 2);
    EXPECT_EQ(RC::minLevelShowAd, 4);
    EXPECT_EQ(RC::showRateLevels, (std::vector<int>{3, 14}));

    struct Case {
        json value;
        int want;
    };
    // Whole numbers outside the int range stop at its nearest end. 4294967301 is 2^32 + 5, so
    // plain truncation to 32 bits would give 5. A fraction is cut, 7.9 to 7, and a number sent as
    // text is read.
    const Case wide[] = {{5000000000LL, std::numeric_limits<int>::max()}, {-5000000000LL, std::numeric_limits<int>::min()},
                         {4294967301LL, std::numeric_limits<int>::max()},  // never wrapped round to 5
                         {7.9, 7}, {"12", 12}};
    for (const Case& c : wide) {
        SCOPED_TRACE(c.value.dump());
        engine::SceneManager::ResetAll();
        Serve({{"values", {{"minLevelShowAd", c.value}}}});
        RunFetch();
        EXPECT_EQ(RC::minLevelShowAd, c.want);
    }
}

TEST_F(RemoteConfigTest, ShowRateLevelsSkipPiecesThatAreNotWholeNumbers) {
    // The list comes from the cache, as the fetch is offline. Of its six pieces "x", the empty one
    // and 99999999999 are dropped; the last does not fit an int and is skipped here, whereas
    // minLevelShowAd would saturate. A negative number is kept.
    engine::PlayerPrefs::SetString("showRateLevelData", "3|x||14|99999999999|-2");
    Serve(json::object(), true);
    RunFetch();
    EXPECT_EQ(RC::showRateLevels, (std::vector<int>{3, 14, -2}));
}

}  // namespace
}  // namespace servicestest
