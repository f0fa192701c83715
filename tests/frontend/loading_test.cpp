// The loading screen and the start-up order: the real loading scene opened over a tiny "Main", the
// frame stepped by hand with the local SDK stand-ins, and the bar, the label, the cover panel and the
// main scene's activation read frame by frame.
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/GameDataJson.h"
#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/async/Time.h"
#include "engine/device/Device.h"
#include "engine/scene/Resources.h"
#include "engine/storage/SaveStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "frontend/LoadingManager.h"
#include "frontend/RegisterLoading.h"
#include "engine/render/RenderComponents.h"
#include "services/ServicesTestSupport.h"

namespace loadingtest {
namespace {

using Manager::LoadingManager;
using servicestest::json;
using testing_support::kDt;

// What the screen shows at the end of one frame.
struct FrameState {
    int frame = 0;  // 1 for the frame in which the manager starts
    float bar = 0;  // filled width
    std::string text;
    bool mainLoaded = false;
    bool containerShown = false;
    bool panelShown = false;
    int appOpenShows = 0;
    bool adOnScreen = false;
    bool openAdsReadyLine = false;  // the trace line has been written by then
    bool appOpenReady = false;  // the app-open rules would let one show now
};

class LoadingTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        savedRoots_ = engine::Resources::Roots();
        engine::Resources::SetRoots({TEST_FIXTURES_DIR "/frontend/fixtures/loading", GAME_ASSETS_DIR, GAME_GENERATED_DIR});
        engine::Resources::ClearCache();
        engine::RegisterUiComponents();
        engine::RegisterRenderComponents();
        RegisterLoadingComponents();
        engine::Device::Reset();
        GlobalVariable::IsFirstSession = false;
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        UseServer(R"({"values": {"minLevelShowAd": 7}})");
    }
    void TearDown() override {
        ServicesTest::TearDown();
        engine::Resources::SetRoots(savedRoots_);
        engine::Resources::ClearCache();
        GlobalVariable::IsFirstSession = false;
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
    }

    void UseServer(const std::string& text) {
        const auto server = dir_ / "server.json";
        std::ofstream(server) << text;
        sdk::Sdks::SetRemoteConfig(std::make_unique<sdk::LocalRemoteConfigSdk>(server.string()));
    }
    // A player who has played before: a stored record with a first-touch time; the live record is
    // the default again, so only the manager's load can bring it back.
    void StoreReturningPlayer(bool disableAds) {
        GameData data = Utils::Util::CreateDefaultGameData();
        data.FirstTouchDateTime = *DateTime::FromParts(2024, 5, 1, 9, 30, 0);
        data.DisableAds = disableAds;
        ASSERT_TRUE(engine::SaveStore::Save(Utils::Util::GameDataKey, GameDataJson::ToJson(data)));
    }

    // Opens the loading scene as the game does; the manager starts in the first stepped frame.
    LoadingManager* Open() {
        if (!engine::SceneManager::LoadSceneNow("Loading")) return nullptr;
        manager_ = engine::FindObjectOfType<LoadingManager>();
        if (!manager_) return nullptr;
        fullWidth_ = BarRect()->rect().width;
        return manager_.Get();
    }
    engine::RectTransform* BarRect() const { return manager_->loadingBar->GetComponent<engine::RectTransform>(); }

    std::vector<FrameState> Run(int frames) {
        std::vector<FrameState> out;
        for (int i = 0; i < frames; ++i) {
            testing_support::Step();
            ++frame_;
            FrameState s;
            s.frame = frame_;
            LoadingManager* m = manager_.Get();
            if (m) {
                s.bar = BarRect()->rect().width;
                s.text = m->loadingText->text;
                s.containerShown = m->loadingContainer->gameObject->activeSelf();
                s.panelShown = m->panel->activeSelf();
            }
            s.mainLoaded = engine::GameObject::Find("MainMarker") != nullptr;
            s.appOpenShows = ads_->appOpenShows;
            s.adOnScreen = ads_->overlay().fullscreen.shown;
            s.openAdsReadyLine = log_.Contains("Open ads in LoadingManager is ready");
            if (engine::FindObjectOfType<MAXAdsManager>()) s.appOpenReady = MAXAdsManager::Instance()->IsAppOpenReady();
            out.push_back(s);
        }
        return out;
    }
    static std::optional<FrameState> First(const std::vector<FrameState>& run, bool (*pred)(const FrameState&)) {
        for (const FrameState& s : run)
            if (pred(s)) return s;
        return std::nullopt;
    }
    std::string AnalyticsLog() const {
        auto* local = dynamic_cast<sdk::LocalAnalyticsSdk*>(&sdk::Sdks::analytics());
        if (!local) return "";
        std::ifstream in(local->path());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    engine::LogCapture log_;
    engine::Ref<LoadingManager> manager_;
    float fullWidth_ = 0;
    int frame_ = 0;
    std::vector<std::string> savedRoots_;
};

TEST_F(LoadingTest, SceneHoldsTheScreenAndTheServicesWithTheirFieldsBound) {
    ASSERT_NE(Open(), nullptr);
    LoadingManager* m = manager_.Get();
    ASSERT_TRUE(m->panel && m->loadingContainer && m->loadingBar && m->loadingText);
    EXPECT_FALSE(m->panel->activeSelf());
    EXPECT_TRUE(m->loadingContainer->gameObject->activeSelf());
    EXPECT_GT(fullWidth_, 0);
    EXPECT_EQ(MAXAdsManager::Instance()->gameObject, engine::GameObject::Find("MAXAdsManager"));
    EXPECT_EQ(FirebaseController::Instance()->gameObject, engine::GameObject::Find("FirebaseController"));
    EXPECT_EQ(RemoteConfigController::Instance()->gameObject, engine::GameObject::Find("RemoteConfigController"));
    EXPECT_EQ(LoadingManager::Instance(), m);

    Run(1);
    // The attribution start-up ran with the scene's first frame.
    auto* attribution = dynamic_cast<sdk::LocalAttributionSdk*>(&sdk::Sdks::attribution());
    ASSERT_NE(attribution, nullptr);
    EXPECT_TRUE(attribution->started());
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    for (const auto& line : log_.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(LoadingTest, FirstSessionSavesTheFirstTouchAndFillsTheBarOverThreeSecondsWithoutAppOpen) {
    const DateTime before = DateTime::Now();
    ASSERT_NE(Open(), nullptr);
    const auto run = Run(240);
    const DateTime after = DateTime::Now();

    EXPECT_TRUE(GlobalVariable::IsFirstSession);
    EXPECT_TRUE(log_.Contains("Loading in first session"));
    json saved;
    ASSERT_TRUE(engine::SaveStore::Load(Utils::Util::GameDataKey, saved));
    const DateTime touched = GameDataJson::FromJson(saved).FirstTouchDateTime;
    EXPECT_FALSE(touched.IsMinValue());
    EXPECT_LE(before, touched);
    EXPECT_LE(touched, after);
    EXPECT_EQ(GlobalVariable::GameData.FirstTouchDateTime, touched);

    // timer / 3 of the width, one frame time per frame, until the scene is let through.
    for (const FrameState& s : run) {
        if (s.mainLoaded) break;
        EXPECT_NEAR(s.bar, s.frame * kDt / 3.0 * fullWidth_, 0.02) << "frame " << s.frame;  // not clamped within a step
    }
    const auto activated = First(run, [](const FrameState& s) { return s.mainLoaded; });
    ASSERT_TRUE(activated);
    EXPECT_GE(activated->frame * kDt, 3.0 - 1e-9);
    EXPECT_LE(activated->frame, 182);
    EXPECT_FLOAT_EQ(activated->bar, fullWidth_);

    // No app-open advertisement in the first session, although one has long been loaded.
    EXPECT_TRUE(MAXAdsManager::Instance()->IsAppOpenAdAvailable());
    EXPECT_EQ(run.back().appOpenShows, 0);
    EXPECT_FALSE(manager_->_isOpenAdsReady);
    for (const FrameState& s : run) EXPECT_FALSE(s.panelShown) << "frame " << s.frame;
    // The loading screen and the services came along into the main scene.
    EXPECT_TRUE(run.back().containerShown);
    EXPECT_TRUE(engine::GameObject::Find("MAXAdsManager"));
    EXPECT_TRUE(engine::GameObject::Find("AppsFlyerObject"));
}

TEST_F(LoadingTest, LaterSessionLoadsTheRecordAndLeavesItsFirstTouchAlone) {
    StoreReturningPlayer(false);
    ASSERT_NE(Open(), nullptr);
    Run(2);
    EXPECT_FALSE(GlobalVariable::IsFirstSession);
    EXPECT_FALSE(log_.Contains("Loading in first session"));
    EXPECT_EQ(GlobalVariable::GameData.FirstTouchDateTime, *DateTime::FromParts(2024, 5, 1, 9, 30, 0));
    EXPECT_FALSE(log_.Contains("Save game data"));
}

TEST_F(LoadingTest, AppOpenReadyAtAboutTwoPointFourEndsTheWaitEarlyAndShowsOnceTheSceneHasLoaded) {
    StoreReturningPlayer(false);
    UseAds({{"ads", {{"initDelay", 0.4}}}, {"adUnits", {{"appOpen", {{"latency", 2.0}}}}}});
    ASSERT_NE(Open(), nullptr);
    const auto run = Run(300);

    const auto ready = First(run, [](const FrameState& s) { return s.openAdsReadyLine; });
    ASSERT_TRUE(ready);
    EXPECT_TRUE(manager_->_isOpenAdsReady);
    // The loop is left at T: the bar shows T / 9 of the width.
    const double T = (ready->frame - 1) * kDt;
    EXPECT_GE(T, 2.4 - 1e-6);
    EXPECT_LT(T, 2.5);
    EXPECT_NEAR(ready->bar, T / 9.0 * fullWidth_, 0.05);
    for (const FrameState& s : run) {
        if (s.frame >= ready->frame) break;
        EXPECT_NEAR(s.bar, s.frame * kDt / 9.0 * fullWidth_, 0.05) << "frame " << s.frame;
    }

    // 0.1 s standing still, then about T / (T + 0.5) and the rest over 0.5 s of frame times.
    const size_t r = static_cast<size_t>(ready->frame - 1);
    for (size_t i = r + 1; i < r + 6; ++i) EXPECT_FLOAT_EQ(run[i].bar, ready->bar) << "frame " << run[i].frame;
    EXPECT_NEAR(run[r + 6].bar, (T + kDt) / (T + 0.5) * fullWidth_, 0.05);
    EXPECT_GT(run[r + 6].bar / fullWidth_, 2.4 / 2.9 - 0.01);
    for (size_t i = r + 6; i < r + 6 + 29; ++i) {
        EXPECT_NEAR(run[i].bar, (T + (i - r - 5) * kDt) / (T + 0.5) * fullWidth_, 0.05) << "frame " << run[i].frame;
        EXPECT_FALSE(run[i].mainLoaded) << "frame " << run[i].frame;
    }

    const auto activated = First(run, [](const FrameState& s) { return s.mainLoaded; });
    ASSERT_TRUE(activated);
    EXPECT_FLOAT_EQ(activated->bar, fullWidth_);
    EXPECT_GE((activated->frame - ready->frame) * kDt, 0.1 + 0.5 - 1e-6);
    EXPECT_LE(activated->frame - ready->frame, 6 + 31);

    // The advertisement comes after the scene has loaded, behind the cover panel.
    const auto shown = First(run, [](const FrameState& s) { return s.appOpenShows > 0; });
    ASSERT_TRUE(shown);
    EXPECT_GT(shown->frame, activated->frame);
    EXPECT_LE(shown->frame, activated->frame + 1);
    EXPECT_EQ(run.back().appOpenShows, 1);
    for (const FrameState& s : run) {
        if (s.frame < shown->frame) {
            EXPECT_FALSE(s.panelShown) << "frame " << s.frame;
        }
        if (s.adOnScreen) {
            EXPECT_TRUE(s.panelShown) << "frame " << s.frame;
            EXPECT_FALSE(s.containerShown) << "frame " << s.frame;
        }
    }
    // Closed by now (it closes itself after a second): both down.
    ASSERT_FALSE(run.back().adOnScreen);
    EXPECT_FALSE(run.back().panelShown);
    EXPECT_FALSE(run.back().containerShown);
}

TEST_F(LoadingTest, WithoutAnAppOpenTheBarFillsForNineSecondsAndAnAdReadyAfterTheWaitIsNotShown) {
    StoreReturningPlayer(false);
    // The advertisement arrives only after the 9-second wait, while the 0.1 s pause still runs.
    UseAds({{"ads", {{"initDelay", 0.05}}}, {"adUnits", {{"appOpen", {{"latency", 9.0}}}}}});
    ASSERT_NE(Open(), nullptr);
    const auto run = Run(700);

    EXPECT_FALSE(First(run, [](const FrameState& s) { return s.openAdsReadyLine; }));
    EXPECT_FALSE(manager_->_isOpenAdsReady);
    EXPECT_NEAR(run[269].bar, 0.5 * fullWidth_, 0.05);  // 4.5 s of 9
    const auto activated = First(run, [](const FrameState& s) { return s.mainLoaded; });
    ASSERT_TRUE(activated);
    EXPECT_GE(activated->frame * kDt, 9.0 + 0.1 - 1e-6);
    EXPECT_LE(activated->frame, 549);
    EXPECT_FLOAT_EQ(activated->bar, fullWidth_);
    // The bar went straight from its 9-second fill to full: no early-end jump.
    for (int f = 1; f < activated->frame - 1; ++f) EXPECT_LE(run[f - 1].bar, std::min(f * kDt / 9.0, 1.0) * fullWidth_ + 0.05);

    // The advertisement became ready after the 9 s and before the scene had loaded, and still nothing
    // asked for it.
    const auto adReady = First(run, [](const FrameState& s) { return s.appOpenReady; });
    ASSERT_TRUE(adReady);
    EXPECT_GT(adReady->frame * kDt, 9.0);
    EXPECT_LT(adReady->frame, activated->frame);
    ASSERT_LT(static_cast<size_t>(activated->frame), run.size());
    EXPECT_TRUE(run[activated->frame].appOpenReady);
    EXPECT_EQ(run.back().appOpenShows, 0);
    for (const FrameState& s : run) EXPECT_FALSE(s.panelShown) << "frame " << s.frame;
}

TEST_F(LoadingTest, AdvertisementsDisabledActivatesOnceLoadedAndTheBarNeverGrows) {
    StoreReturningPlayer(true);
    ASSERT_NE(Open(), nullptr);
    const auto run = Run(240);
    EXPECT_TRUE(run.front().mainLoaded);  // read and activated at the end of the first frame
    for (const FrameState& s : run) EXPECT_EQ(s.bar, 0) << "frame " << s.frame;
    EXPECT_FALSE(log_.Contains("Loading in first session"));
    EXPECT_FALSE(manager_->_isOpenAdsReady);
    EXPECT_EQ(run.back().appOpenShows, 0);
}

TEST_F(LoadingTest, LabelCyclesItsDotsEveryFifthOfASecondAndGoesOnOnceTheScreenIsHidden) {
    StoreReturningPlayer(true);
    ASSERT_NE(Open(), nullptr);
    auto run = Run(40);
    manager_->ShowPanel(false);  // what the home screen does once it is ready
    const auto more = Run(60);
    run.insert(run.end(), more.begin(), more.end());

    std::vector<std::pair<int, std::string>> changes;
    for (const FrameState& s : run)
        if (changes.empty() || changes.back().second != s.text) changes.emplace_back(s.frame, s.text);
    const std::vector<std::string> expected = {"LOADING", "LOADING.", "LOADING..", "LOADING...", "LOADING..",
                                               "LOADING.", "LOADING", "LOADING.", "LOADING.."};
    ASSERT_EQ(changes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(changes[i].second, expected[i]);
        EXPECT_EQ(changes[i].first, 1 + 12 * static_cast<int>(i)) << changes[i].second;  // 0.2 s = 12 frames
    }
    EXPECT_FALSE(manager_->loadingContainer->gameObject->activeSelf());
}

TEST_F(LoadingTest, ShowPanelAlwaysHidesTheBarAndSetsTheCover) {
    StoreReturningPlayer(true);
    ASSERT_NE(Open(), nullptr);
    Run(1);
    LoadingManager* m = manager_.Get();
    m->ShowPanel(true);
    EXPECT_FALSE(m->loadingContainer->gameObject->activeSelf());
    EXPECT_TRUE(m->panel->activeSelf());
    m->ShowPanel(false);
    EXPECT_FALSE(m->loadingContainer->gameObject->activeSelf());
    EXPECT_FALSE(m->panel->activeSelf());
    // The app-open events raise and lower the cover for every later advertisement too.
    AdsEventManager::NotifyEventAppOpenAdReadyToShow();
    EXPECT_TRUE(m->panel->activeSelf());
    AdsEventManager::NotifyEventAppOpenAdClosed();
    EXPECT_FALSE(m->panel->activeSelf());
}

// Remote configuration starts once analytics is ready, whenever that is, and loading never waits for it.
struct RemoteConfigCase {
    const char* name;
    sdk::DependencyStatus analytics;
    bool analyticsReadyBeforeStart;
    bool expectRemoteConfig;
};

class LoadingRemoteConfigTest : public LoadingTest, public ::testing::WithParamInterface<RemoteConfigCase> {};

TEST_P(LoadingRemoteConfigTest, StartsOnceAnalyticsIsReadyAndLoadingDoesNotWaitForIt) {
    const RemoteConfigCase& c = GetParam();
    UseAnalytics(c.analytics);
    UseServer(R"({"values": {"minLevelShowAd": 7}, "pending": true})");  // the fetch never answers
    if (c.analyticsReadyBeforeStart) {
        FirebaseController::Instance();
        StepSeconds(0.5);
        ASSERT_TRUE(FirebaseController::Instance()->IsReady());
    }
    ASSERT_NE(Open(), nullptr);
    Run(1);
    if (c.analyticsReadyBeforeStart) {
        EXPECT_TRUE(log_.Contains("RemoteConfig configured and ready!"));
    }
    const auto run = Run(240);

    EXPECT_EQ(log_.Contains("RemoteConfig configured and ready!"), c.expectRemoteConfig);
    EXPECT_EQ(static_cast<bool>(RemoteConfigController::Instance()->OnFetchCompleted), c.expectRemoteConfig);
    EXPECT_FALSE(RemoteConfigController::Instance()->isDataFetched);
    const std::string userId = R"("userId":")" + engine::Device::uniqueIdentifier() + "\"";
    EXPECT_EQ(AnalyticsLog().find(userId) != std::string::npos, c.expectRemoteConfig) << AnalyticsLog();

    const auto activated = First(run, [](const FrameState& s) { return s.mainLoaded; });
    ASSERT_TRUE(activated);
    EXPECT_LE(activated->frame, 182);  // the first session's 3 s, nothing more
}

INSTANTIATE_TEST_SUITE_P(Analytics, LoadingRemoteConfigTest,
                         ::testing::Values(RemoteConfigCase{"ReadyLater", sdk::DependencyStatus::Available, false, true},
                                           RemoteConfigCase{"ReadyBeforeStart", sdk::DependencyStatus::Available, true, true},
                                           RemoteConfigCase{"Unavailable", sdk::DependencyStatus::UnavailableOther, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace loadingtest
