#pragma once
// The local advertising stand-in: a simulated mediation network driven by a Scenario. Loads answer
// after the scripted latency; a shown full-screen advertisement holds game time until it closes and
// emits its callbacks in the scripted order. All state the screen needs is in overlay(), so a UI layer
// can draw the test advertisement and call CloseFullscreenAd() / ClickAd().
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sdk/AdsSdk.h"
#include "sdk/Scenario.h"
#include "sdk/Timeline.h"

namespace sdk {

struct FullscreenAdOverlay {
    bool shown = false;
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    double secondsShown = 0;  // real time
    double rewardSecondsLeft = 0;  // rewarded countdown; 0 for the other formats
    bool closeAvailable = false;  // a rewarded advertisement can be closed once its countdown ends
};

struct AdViewOverlay {
    bool created = false;
    bool shown = false;
    bool loaded = false;  // something to draw: draw when shown and loaded
    std::string adUnitId;
    AdViewPosition position = AdViewPosition::BottomCenter;
    engine::Color backgroundColor = engine::Color::clear();
    float widthDp = 0;  // -1: the full screen width
    float heightDp = 0;
    std::map<std::string, std::string> extraParameters;
};

struct AdsOverlay {
    FullscreenAdOverlay fullscreen;
    AdViewOverlay banner;
    AdViewOverlay mrec;
};

class LocalAdsSdk : public IAdsSdk {
public:
    explicit LocalAdsSdk(Scenario scenario = {});
    ~LocalAdsSdk() override;
    LocalAdsSdk(const LocalAdsSdk&) = delete;
    LocalAdsSdk& operator=(const LocalAdsSdk&) = delete;

    void SetSdkKey(const std::string& sdkKey) override { sdkKey_ = sdkKey; }
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_; }

    void LoadInterstitial(const std::string& adUnitId) override { Load(AdFormat::Interstitial, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) const override { return IsReady(AdFormat::Interstitial, adUnitId); }
    void ShowInterstitial(const std::string& adUnitId) override { Show(AdFormat::Interstitial, adUnitId); }

    void LoadRewardedAd(const std::string& adUnitId) override { Load(AdFormat::Rewarded, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const override { return IsReady(AdFormat::Rewarded, adUnitId); }
    void ShowRewardedAd(const std::string& adUnitId) override { Show(AdFormat::Rewarded, adUnitId); }

    void LoadAppOpenAd(const std::string& adUnitId) override { Load(AdFormat::AppOpen, adUnitId); }
    bool IsAppOpenAdReady(const std::string& adUnitId) const override { return IsReady(AdFormat::AppOpen, adUnitId); }
    void ShowAppOpenAd(const std::string& adUnitId) override { Show(AdFormat::AppOpen, adUnitId); }

    void CreateBanner(const std::string& adUnitId, AdViewPosition position) override;
    void SetBannerPosition(const std::string& adUnitId, AdViewPosition position) override;
    void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, const engine::Color& color) override;
    void ShowBanner(const std::string& adUnitId) override { SetViewShown(AdFormat::Banner, adUnitId, true); }
    void HideBanner(const std::string& adUnitId) override { SetViewShown(AdFormat::Banner, adUnitId, false); }
    float GetAdaptiveBannerHeight(float widthDp = -1) const override;

    void CreateMRec(const std::string& adUnitId, AdViewPosition position) override;
    void ShowMRec(const std::string& adUnitId) override { SetViewShown(AdFormat::MRec, adUnitId, true); }
    void HideMRec(const std::string& adUnitId) override { SetViewShown(AdFormat::MRec, adUnitId, false); }

    // Answers due loads, moves the shown advertisement along its script, pays banner and medium
    // rectangle impressions. Callbacks go to the main-thread queue.
    void Tick() override;

    // What is on screen now.
    AdsOverlay overlay() const;
    // The close button of the full-screen advertisement; false when none is up or it cannot be closed yet.
    bool CloseFullscreenAd();
    // A click on the advertisement of that format on screen; false when none is.
    bool ClickAd(AdFormat format);
    // Headless runs (the default): a full-screen advertisement closes itself after its scripted
    // duration. The windowed game turns this off and closes through the overlay's button.
    void SetAutoClose(bool on) { autoClose_ = on; }
    bool autoClose() const { return autoClose_; }
    const Scenario& scenario() const { return scenario_; }

private:
    enum class LoadState { Idle, Loading, Ready };
    struct FullscreenUnit {
        LoadState state = LoadState::Idle;
        int loads = 0;
        AdInfo info;
    };
    struct ShownAd {
        AdFormat format;
        std::string adUnitId;
        AdUnitScenario scenario;
        AdInfo info;
        std::vector<AdStep> steps;
        double shownAt = 0;
        size_t next = 0;
        bool closed = false;
    };
    struct AdView {
        bool created = false;
        bool shown = false;
        bool loaded = false;
        bool impressionPaid = false;
        int loads = 0;
        uint64_t generation = 0;
        std::string adUnitId;
        AdViewPosition position = AdViewPosition::BottomCenter;
        engine::Color backgroundColor = engine::Color::clear();
        std::map<std::string, std::string> extraParameters;
        AdInfo info;
    };

    void Load(AdFormat format, const std::string& adUnitId);
    bool IsReady(AdFormat format, const std::string& adUnitId) const;
    void Show(AdFormat format, const std::string& adUnitId);
    void DisplayFailed(AdFormat format, const std::string& adUnitId, ErrorInfo error);
    void Close(ShownAd& ad);
    void AdvanceShows();
    void PayViewImpressions();

    void CreateView(AdFormat format, const std::string& adUnitId, AdViewPosition position);
    void LoadView(AdFormat format);
    void ScheduleViewRefresh(AdFormat format, uint64_t generation, double seconds);
    void SetViewShown(AdFormat format, const std::string& adUnitId, bool shown);
    AdView* CreatedView(AdFormat format, const std::string& adUnitId, const char* call);

    AdInfo InfoFor(AdFormat format, const std::string& adUnitId, const AdUnitScenario& sc) const;
    // Whether the unit's next load fills, by the scenario.
    bool Fills(const AdUnitScenario& sc, int loadNumber) const;
    static ErrorInfo LoadError(const AdUnitScenario& sc);
    FullscreenAdEvents& FullscreenEvents(AdFormat format);
    AdView& ViewOf(AdFormat format) { return format == AdFormat::Banner ? banner_ : mrec_; }
    const AdView& ViewOf(AdFormat format) const { return format == AdFormat::Banner ? banner_ : mrec_; }
    AdViewEvents& ViewEvents(AdFormat format) { return format == AdFormat::Banner ? banner : mrec; }

    Scenario scenario_;
    std::string sdkKey_;  // never written anywhere
    bool initializing_ = false;
    bool initialized_ = false;
    bool autoClose_ = true;
    std::map<std::pair<AdFormat, std::string>, FullscreenUnit> units_;
    std::vector<ShownAd> shown_;  // the one on screen, and closed ones with steps still to emit
    AdView banner_;
    AdView mrec_;
    uint64_t viewGeneration_ = 0;
    // Show / hide calls for a banner or medium rectangle not created yet, applied at its creation.
    std::map<std::pair<AdFormat, std::string>, bool> earlyVisibility_;
    Timeline timeline_;  // last: its jobs and posts refer to the members above
};

}  // namespace sdk
