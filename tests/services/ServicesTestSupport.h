#pragma once
// Shared by the services tests: a clean world, data folder, SDK set and service statics per test, the
// SDK ticking at the callbacks stage as in the game, and a journal of what the SDKs were told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/FrameHooks.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Storage.h"
#include "sdk/LocalAdsSdk.h"
#include "sdk/LocalAnalyticsSdk.h"
#include "sdk/LocalAttributionSdk.h"
#include "sdk/LocalRemoteConfigSdk.h"
#include "sdk/Scenario.h"
#include "sdk/Sdks.h"
#include "services/AdsEventManager.h"
#include "services/AdsPosition.h"
#include "services/AppsFlyerObjectScript.h"
#include "services/FirebaseController.h"
#include "services/MAXAdsManager.h"
#include "services/NetworkReachability.h"
#include "services/RemoteConfigController.h"
#include "services/ServiceRegistry.h"
#include "support/Frames.h"

namespace servicestest {

namespace fs = std::filesystem;
using nlohmann::json;

// The five ids differ from one another, so a call made with another format's id can be told apart.
inline constexpr const char* kInterstitial = "00000000000000b1";
inline constexpr const char* kRewarded = "00000000000000b2";
inline constexpr const char* kAppOpen = "00000000000000b3";
inline constexpr const char* kBanner = "00000000000000b4";
inline constexpr const char* kMRec = "00000000000000b5";

inline sdk::SdkSettings TestSettings() {
    sdk::SdkSettings s;
    s.sdkKey = std::string(86, 'K');
    // Filled by position: interstitial, rewarded, app open, banner, MRec. Reordering the fields of
    // the struct would silently swap ids here.
    s.adUnits = {kInterstitial, kRewarded, kAppOpen, kBanner, kMRec};
    s.attributionDevKey = "TestDevKey000000000000";
    s.attributionAppId = "com.example.services";
    return s;
}

// What the SDKs were told, in one order across all of them.
struct Journal {
    // Holds "analytics:" or "attribution:" followed by the event name; a revenue record is entered
    // as "attribution:adRevenue". This list shows the order between the two SDKs, which the
    // separate lists below cannot.
    std::vector<std::string> entries;
    std::vector<json> analytics;  // {"event":..., "params": {...}}
    std::vector<json> attributionEvents;  // {"name":..., "values": {...}}
    std::vector<json> adRevenue;
};

// The advertising stand-in with counters, and an interstitial that can be forced to read as ready.
class ProbeAds : public sdk::LocalAdsSdk {
public:
    explicit ProbeAds(sdk::Scenario s) : LocalAdsSdk(std::move(s)) {}
    // Raised before the call is passed on, so they count attempts, including those the local SDK
    // then refuses.
    int interstitialLoads = 0, rewardedLoads = 0, appOpenLoads = 0, interstitialShows = 0, appOpenShows = 0;
    // Changes only what IsInterstitialReady answers. ShowInterstitial still goes to the local SDK,
    // which may have nothing loaded, so a test can play an ad that claims to be ready and then is
    // not.
    bool forceInterstitialReady = false;
    std::vector<std::string> viewCalls;

    void LoadInterstitial(const std::string& id) override { ++interstitialLoads, LocalAdsSdk::LoadInterstitial(id); }
    void LoadRewardedAd(const std::string& id) override { ++rewardedLoads, LocalAdsSdk::LoadRewardedAd(id); }
    void LoadAppOpenAd(const std::string& id) override { ++appOpenLoads, LocalAdsSdk::LoadAppOpenAd(id); }
    bool IsInterstitialReady(const std::string& id) const override { return forceInterstitialReady || LocalAdsSdk::IsInterstitialReady(id); }
    void ShowInterstitial(const std::string& id) override { ++interstitialShows, LocalAdsSdk::ShowInterstitial(id); }
    void ShowAppOpenAd(const std::string& id) override { ++appOpenShows, LocalAdsSdk::ShowAppOpenAd(id); }
};

class RecordingAnalytics : public sdk::LocalAnalyticsSdk {
public:
    RecordingAnalytics(sdk::AnalyticsScenario s, Journal* j) : LocalAnalyticsSdk(s), journal_(j) {}
    // An event without parameters is stored without "params" and "order", so a test can tell it
    // from one sent with an empty list.
    void LogEvent(const std::string& name) override {
        journal_->entries.push_back("analytics:" + name);
        journal_->analytics.push_back({{"event", name}});
        LocalAnalyticsSdk::LogEvent(name);
    }
    void LogEvent(const std::string& name, const std::vector<sdk::Parameter>& parameters) override {
        journal_->entries.push_back("analytics:" + name);
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const auto& p : parameters) {
            // The first alternative that matches decides the JSON type, so a whole number stays a
            // whole number and a text stays a text. A value of any other kind is stored as null.
            if (auto* s = std::get_if<std::string>(&p.value)) params[p.name] = *s;
            else if (auto* d = std::get_if<double>(&p.value)) params[p.name] = *d;
            else if (auto* l = std::get_if<int64_t>(&p.value)) params[p.name] = *l;
            else params[p.name] = nullptr;
        }
        // The params are parsed again into a plain json, which sorts its keys and makes comparison
        // independent of order. The "order" text keeps the sequence as sent: b then a compares as
        // {"a":..,"b":..} but reads {"b":..,"a":..} in "order".
        journal_->analytics.push_back({{"event", name}, {"params", json::parse(params.dump())}});
        journal_->analytics.back()["order"] = params.dump();
        LocalAnalyticsSdk::LogEvent(name, parameters);
    }

private:
    Journal* journal_;
};

class RecordingAttribution : public sdk::LocalAttributionSdk {
public:
    RecordingAttribution(sdk::AttributionScenario s, Journal* j) : LocalAttributionSdk(std::move(s)), journal_(j) {}
    // The journal is written before the local SDK decides, so an event sent before the SDK is
    // initialized is still recorded here even though the local SDK drops it.
    void SendEvent(const std::string& name, const sdk::TextValues& values) override {
        journal_->entries.push_back("attribution:" + name);
        nlohmann::ordered_json v = nlohmann::ordered_json::object();
        for (const auto& [k, x] : values) v[k] = x;
        journal_->attributionEvents.push_back({{"name", name}, {"values", json::parse(v.dump())}});
        LocalAttributionSdk::SendEvent(name, values);
    }
    void LogAdRevenue(const std::string& network, sdk::MediationNetwork mediation, double revenue, const std::string& currency,
                      const sdk::TextValues& extra) override {
        journal_->entries.push_back("attribution:adRevenue");
        nlohmann::ordered_json v = nlohmann::ordered_json::object();
        for (const auto& [k, x] : extra) v[k] = x;
        // The extra values are kept only as text, under "order", so a test compares them with
        // their sequence. The mediation network is stored as its enum number.
        journal_->adRevenue.push_back({{"network", network},
                                       {"mediation", static_cast<int>(mediation)},
                                       {"revenue", revenue},
                                       {"currency", currency},
                                       {"order", v.dump()}});
        LocalAttributionSdk::LogAdRevenue(network, mediation, revenue, currency, extra);
    }

private:
    Journal* journal_;
};

class ServicesTest : public testing_support::WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        std::string pattern = (fs::path(::testing::TempDir()) / "services-test-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so dir_ can only be taken from it
        // afterwards. The assert leaves SetUp before any storage is pointed at a folder that was
        // not made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::storage::SetDataDir(dir_.string());
        // Has to follow SetDataDir, so that the preferences come from the new empty folder and not
        // from the one of the test before.
        engine::PlayerPrefs::Reload();
        engine::Screen::SetDpi(160);

        // Clears what an earlier test installed before this test's settings and SDKs go in. An
        // empty scenario for UseAds means the default behaviour.
        sdk::Sdks::Reset();
        sdk::Sdks::SetSettings(TestSettings());
        UseAds(json::object());
        sdk::Sdks::SetAnalytics(std::make_unique<RecordingAnalytics>(sdk::AnalyticsScenario{}, &journal_));
        sdk::Sdks::SetAttribution(std::make_unique<RecordingAttribution>(sdk::AttributionScenario{}, &journal_));
        // Captures nothing and asks Sdks at each tick, so an SDK swapped in later by UseAds or
        // UseAnalytics is ticked without a new hook.
        hook_ = engine::AddFrameHook(engine::FrameStage::Callbacks, [] { sdk::Sdks::Tick(); });

        // The services keep their state in statics that outlive a test, so each is put back by
        // hand. A new static in a service needs a reset here too, or the result of a test will
        // depend on which ones ran before it.
        MAXAdsManager::ResetProcessState();
        RemoteConfigController::ResetToCompiledDefaults();
        AdsPosition::positionBanner.reset();
        AdsPosition::positionMRec.reset();
        AdsPosition::positionAppOpen.reset();
        AdsPosition::positionInterstitial.reset();
        AdsPosition::positionRewarded.reset();
        engine::Device::Reset();
        ClearAdsEvents();
        RegisterServiceComponents();
    }
    void TearDown() override {
        // Scene objects go first, while the SDKs, the events and the data folder are still there
        // for whatever they do on the way out. The hook goes before the SDKs it ticks, and the
        // base class comes last, mirroring SetUp.
        engine::SceneManager::ResetAll();
        engine::RemoveFrameHook(hook_);
        sdk::Sdks::Reset();
        ClearAdsEvents();
        engine::Device::Reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        WorldTest::TearDown();
    }

    // Run both before and after a test: a handler left behind could refer to locals of a test that
    // has ended. An event added to AdsEventManager has to be added here as well.
    static void ClearAdsEvents() {
        AdsEventManager::OnBannerResized.Clear();
        AdsEventManager::OnAppOpenAdReadyToShow.Clear();
        AdsEventManager::OnAppOpenAdClosed.Clear();
        AdsEventManager::OnInterstitialAdRecordImpression.Clear();
        AdsEventManager::OnRewardedAdRecordImpression.Clear();
        AdsEventManager::OnRewardedAdStateChanged.Clear();
        AdsEventManager::OnRewardedAdsNotReadyCauseNoInternet.Clear();
        AdsEventManager::OnRewardedAdsNotReadyCauseLoading.Clear();
    }

    // Installs an advertising stand-in driven by this scenario (see sdk/Scenario.h).
    ProbeAds& UseAds(const json& scenario) {
        auto ads = std::make_unique<ProbeAds>(sdk::Scenario::FromJson(scenario, "test"));
        // Taken before ownership moves into Sdks. A second call installs a new ProbeAds with its
        // counters at zero, so a reference returned by an earlier call must no longer be used.
        ads_ = ads.get();
        sdk::Sdks::SetAds(std::move(ads));
        return *ads_;
    }
    void UseAnalytics(sdk::DependencyStatus status) {
        sdk::AnalyticsScenario s;
        s.dependencyStatus = status;
        // Writes to the same journal as the SDK it replaces, so entries recorded earlier are kept.
        sdk::Sdks::SetAnalytics(std::make_unique<RecordingAnalytics>(s, &journal_));
    }

    // Frames of real time (game time stands still while a full-screen advertisement is up).
    static void StepSeconds(double seconds) { testing_support::Step(static_cast<int>(std::ceil(seconds / testing_support::kDt - 1e-9))); }

    // The attribution SDK started, as the first scene's start-up component does.
    void StartAttribution() {
        // Created as a component on a scene object, so the SceneManager reset in TearDown takes it
        // down. The one step after it lets its start-up code run.
        engine::GameObject::Create("Attribution")->AddComponent<AppsFlyerObjectScript>();
        testing_support::Step();
    }
    // The manager started and its start hold over: every format loaded by then with the default scenario.
    MAXAdsManager* StartAds() {
        // A test with its own scenario calls UseAds before this, because the loads made during
        // these seconds go to the SDK installed at the time.
        MAXAdsManager* ads = MAXAdsManager::Instance();
        ads->Initialize();
        // StepSeconds rounds up to whole frames. Its 1e-9 absorbs floating point error: a quotient
        // of 3.0000000001 stays at 3 frames instead of becoming 4.
        StepSeconds(10.05);
        return ads;
    }

    // Names in the order sent, with repeats kept, so a test can compare the whole sequence at
    // once.
    std::vector<std::string> AttributionEventNames() const {
        std::vector<std::string> names;
        for (const json& e : journal_.attributionEvents) names.push_back(e["name"]);
        return names;
    }
    int CountAttribution(const std::string& name) const {
        int n = 0;
        // The comparison adds 1 or 0, so the names A, B, A give 2 for A and 0 for a name never
        // sent.
        for (const json& e : journal_.attributionEvents) n += e["name"] == name;
        return n;
    }

    fs::path dir_;
    // The recording SDKs hold its address. TearDown resets Sdks before the fixture is destroyed,
    // so they do not outlive it.
    Journal journal_;
    // Not owned: Sdks holds the object, and this pointer is good until the next UseAds or the
    // reset in TearDown.
    ProbeAds* ads_ = nullptr;
    engine::HookId hook_ = 0;
};

}  // namespace servicestest
