// The services scene: its four components load with their fields, and the part of the start-up order
// that the loading manager runs works on them (advertising start, analytics check, remote
// configuration once analytics is ready).
#include "ServicesTestSupport.h"
#include "services/AdsUtility.h"

namespace servicestest {
namespace {

using testing_support::Step;

// Loads the services scene, runs the start-up order by hand and checks that attribution,
// analytics, remote configuration and advertising work together. RunStartUp works on the
// components the scene brings, so both tests load the scene first. It starts advertising, then
// ties remote configuration to analytics being ready, and each finished fetch adds its result to
// one list. An empty list therefore means that no fetch has completed.
struct ServicesSceneTest : ServicesTest {
    void SetUp() override {
        ServicesTest::SetUp();
        const fs::path server = dir_ / "server.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed on.
        std::ofstream(server) << R"({"values": {"minLevelShowAd": 2, "interstitialAd_Interval": 15}})";
        sdk::Sdks::SetRemoteConfig(std::make_unique<sdk::LocalRemoteConfigSdk>(server.string()));
    }

    // What the loading manager's start does with the services, in its order.
    void RunStartUp() {
        MAXAdsManager::Instance()->Initialize();
        auto startRemoteConfig = [this] {
            RemoteConfigController* rc = RemoteConfigController::Instance();
            // Set before Initialize, so that even a fetch completing at once is recorded.
            rc->OnFetchCompleted = [this](bool ok) { fetched.push_back(ok); };
            rc->Initialize();
            FirebaseController::Instance()->SetUserId("test-device");
        };
        FirebaseController* analytics = FirebaseController::Instance();
        // Subscribing alone would miss a ready event that had already been raised, hence the check
        // first.
        if (analytics->IsReady()) {
            startRemoteConfig();
        } else {
            // The handler captures the fixture and no local of RunStartUp, which has returned by
            // the time the event comes.
            analytics->OnFirebaseReady += startRemoteConfig;
        }
        AdsUtility::SetBannerVisibility(false);
        AdsUtility::SetMrecVisibility(false);
    }
    std::vector<bool> fetched;
};

TEST_F(ServicesSceneTest, SceneStartsAttributionAndTheStartUpReachesEveryService) {
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(TEST_FIXTURES_DIR "/scenes/Services.json"));
    engine::GameObject* adsObject = engine::GameObject::Find("MAXAdsManager");
    ASSERT_NE(adsObject, nullptr);
    EXPECT_EQ(MAXAdsManager::Instance()->gameObject, adsObject);
    EXPECT_EQ(FirebaseController::Instance()->gameObject, engine::GameObject::Find("FirebaseController"));
    EXPECT_EQ(RemoteConfigController::Instance()->gameObject, engine::GameObject::Find("RemoteConfigController"));
    // The value must differ from the server's 2 beforehand, or the check after the fetch would
    // prove nothing.
    EXPECT_FALSE(RemoteConfigController::minLevelShowAd == 2);

    engine::LogCapture log;
    RunStartUp();
    Step();  // the attribution component starts in the first frame
    auto* attribution = dynamic_cast<sdk::LocalAttributionSdk*>(&sdk::Sdks::attribution());
    ASSERT_NE(attribution, nullptr);
    EXPECT_TRUE(attribution->initialized());
    EXPECT_TRUE(attribution->started());
    EXPECT_TRUE(attribution->adRevenueStarted());

    StepSeconds(1);
    EXPECT_TRUE(FirebaseController::Instance()->IsReady());
    // Exactly one entry: the fetch succeeded, and the start-up step did not run twice.
    EXPECT_EQ(fetched, std::vector<bool>{true});
    EXPECT_EQ(RemoteConfigController::minLevelShowAd, 2);
    EXPECT_EQ(RemoteConfigController::interstitialAd_Interval, 15);
    EXPECT_TRUE(MAXAdsManager::Instance()->Initialized());
    EXPECT_TRUE(log.Contains("attribution: onConversionDataSuccess: "));
    auto* local = dynamic_cast<sdk::LocalAnalyticsSdk*>(&sdk::Sdks::analytics());
    ASSERT_NE(local, nullptr);
    std::ifstream in(local->path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(R"("userId":"test-device")"), std::string::npos) << text;

    // Neither the advertising key nor the attribution key may appear in a captured line, start-up
    // included.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find(TestSettings().sdkKey), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(TestSettings().attributionDevKey), std::string::npos) << line.text;
    }

    // The services and the attribution object outlive the next scene load.
    engine::Ref<engine::GameObject> keep = adsObject;
    engine::Ref<engine::GameObject> keepAttribution = engine::GameObject::Find("AppsFlyerObject");
    ASSERT_TRUE(keepAttribution);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(TEST_FIXTURES_DIR "/core/fixtures/EmptyScene.json"));
    Step();
    EXPECT_TRUE(keep);
    EXPECT_TRUE(keepAttribution);
    // Comparing with the first object shows that the manager survived, not that a new one took its
    // place.
    EXPECT_EQ(MAXAdsManager::Instance()->gameObject, adsObject);

    // Interstitials paced by the fetched 15 s after the start hold.
    StepSeconds(9.5);
    // About 10.5 s have passed since start-up: 1 s, two single frames and 9.5 s.
    int closed = 0;
    AdsUtility::ShowInterstitialAds("next_level", [&closed] { ++closed; });
    StepSeconds(1.1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ads_->interstitialShows, 1);
    // Just past the fetched 15 s, so the next interstitial is allowed again.
    StepSeconds(15.1);
    EXPECT_TRUE(MAXAdsManager::Instance()->doneAdsInterval);
}

TEST_F(ServicesSceneTest, AnalyticsThatNeverBecomesReadyNeverStartsRemoteConfiguration) {
    UseAnalytics(sdk::DependencyStatus::UnavailableOther);
    // 9 is neither the default 1 nor the server's 2, so the final value tells which source was
    // used.
    engine::PlayerPrefs::SetInt("minLevelShowAd", 9);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(TEST_FIXTURES_DIR "/scenes/Services.json"));
    RunStartUp();
    // Three times the 1 s in which the other test sees analytics ready and the fetch done.
    StepSeconds(3);
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(RemoteConfigController::minLevelShowAd, 1);  // the cache is not read either
}

}  // namespace
}  // namespace servicestest
