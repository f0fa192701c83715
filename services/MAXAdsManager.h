#pragma once
// The one component that talks to the advertising mediation SDK: starts it once per process, sets up
// the five formats when it is ready, keeps their load, retry and display state and applies the game's
// rules for showing them (pacing, the rewarded request state, the app-open guard and block counter),
// and reports every paid impression to analytics and attribution.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/SingletonSceneComponent.h"
#include "engine/async/Coroutine.h"
#include "sdk/AdsSdk.h"

class MAXAdsManager : public SingletonSceneComponent<MAXAdsManager> {
public:
    enum class RewardedAdsRequestState : int32_t { None = 0, Requested = 1, Succeeded = 2, Failed = 3 };
    // Universal time; microseconds reach back to the year 1, so the minimum date is representable
    // and "now minus the minimum date" does not overflow.
    using UtcTime = std::chrono::sys_time<std::chrono::microseconds>;
    static UtcTime MinDate();
    static UtcTime UtcNow();

    // Read from the SDK settings when the SDK starts; the key is never logged.
    static std::string maxSdkKey;
    static std::string ad_id_interstitial;
    static std::string ad_id_rewarded;
    static std::string ad_id_banner;
    static std::string ad_id_appopen;
    static std::string ad_id_mrec;

    std::function<void()> InterstitialAd_CloseAction;
    std::function<void()> RewardedAd_SucceededAction;
    bool doneAdsInterval = false;
    int32_t interstitialRetryAttempt = 0;
    int32_t rewardedRetryAttempt = 0;
    static bool maxSdkStarted;
    bool isInitialized = false;
    bool isShowingBanner = true;
    float bannerHeight = 0;
    bool isShowingMrec = true;
    bool isShowingAppOpenAds = false;
    int32_t blockAppOpenAd = 0;  // an app-open advertisement may show only at 0; never below 0
    UtcTime appOpenAdLoadTime = MinDate();
    int32_t appOpenRetryAttemp = 0;  // every app-open load failure of the process; never reset
    engine::Coroutine loadRewardedAdsDelayRoutine;
    RewardedAdsRequestState rewardedAdsRequestState = RewardedAdsRequestState::None;
    bool removedAds = false;

    MAXAdsManager();

    bool Initialized() const { return isInitialized; }
    bool IsShowingAppOpenAds() const { return isShowingAppOpenAds; }

    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    // ---- start, banner and medium rectangle ----
    void Initialize();
    void SetBannerAdVisibility(bool flag);
    void SetMRecAdVisibility(bool flag);
    void UpdateBannerAdVisibility();
    void UpdateMRecAdVisibility();
    float GetBannerHeightInPixels(bool& bannerSizeReady) const;
    void SetRemovedAds(bool flag) { removedAds = flag; }
    float Dp2Px(float dp) const;
    void InitializeBannerAds();
    void InitializeMRecAds();

    // ---- interstitial and rewarded ----
    void ShowInterstitialAd(const std::string& position, std::function<void()> ClosedEvent);
    void ShowRewardedAd(const std::string& position, std::function<void()> succeededEvent);
    bool IsRewardedReady() const;
    void InitializeInterstitialAds();
    void InitializeRewardedAds();

    // ---- app-open ----
    bool ShowAppOpenAd();
    bool IsAppOpenReady() const;
    bool IsAppOpenAdAvailable() const;
    void LoadAppOpenAd();
    void InitializeAppOpenAds();
    engine::Routine LoadAppOpenAdDelay(float delayTime);
    void BlockAppOpenAds();
    void UnlockAppOpenAds();

    // The reload delay after the n-th consecutive failure: 2^n seconds within [min, max] (a value
    // below min gives min, else one above max gives max). Computed in floating point: no overflow.
    static float RetryDelay(int32_t attempt, float minDelay, float maxDelay);
    // A fresh process as far as the manager's statics go (tests).
    static void ResetProcessState();

private:
    static void ReadSettings();
    void OnSdkInitialized();
    engine::Routine WaitAdsStartDelay();
    engine::Routine CreateBannerAdDelayed(float delay);
    void CreateBannerAd();
    engine::Routine CreateMRecAdDelay(float delay);
    void CreateMRecAd();
    float AdaptiveBannerHeightPx() const;

    bool IsInterstitialLoaded() const;
    void LoadInterstitialAd();
    void LoadRewardedAd();
    void SetAdsInterval(float interval);
    engine::Routine WaitInterstitalAdsInterval(float interval);
    engine::Routine LoadInterstitialAdDelay(float delay);
    engine::Routine LoadRewardedAdDelay(float delay);
    engine::Routine InvokeRewardedAdsSucceeded_Delayed();

    void BlockAppOpenAds_Unite();
    void UnlockAppOpenAds_Unite();
    engine::Routine UnlockAppOpenAdsDelayedRoutine();
    void ImpressionSuccessEvent(const std::optional<sdk::AdInfo>& adInfo, const std::string& format,
                                const std::optional<std::string>& position);

    // Handlers of the SDK's callbacks.
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const std::optional<sdk::AdInfo>& adInfo);
    void OnMRecAdLoadedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnMRecAdLoadFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& error);
    void OnMRecAdClickedEvent(const std::string&, const sdk::AdInfo&) {}
    void OnMRecAdRevenuePaidEvent(const std::string& adUnitId, const std::optional<sdk::AdInfo>& adInfo);
    void OnMRecAdExpandedEvent(const std::string&, const sdk::AdInfo&) {}
    void OnMRecAdCollapsedEvent(const std::string&, const sdk::AdInfo&) {}

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& error);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId, const sdk::ErrorInfo& error, const sdk::AdInfo& adInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string&, const sdk::AdInfo&) {}
    void OnInterstitialAdRevenuePaidEvent(const std::string& adUnitId, const std::optional<sdk::AdInfo>& adInfo);

    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const sdk::ErrorInfo& error, const sdk::AdInfo& adInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string&, const sdk::AdInfo&) {}
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const sdk::AdReward& reward, const sdk::AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const std::optional<sdk::AdInfo>& adInfo);

    void OnAppOpenAdRevenuePaidEvent(const std::string& adUnitId, const std::optional<sdk::AdInfo>& adInfo);
    void OnAppOpenAdDisplayedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnAppOpenAdDisplayFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& error, const sdk::AdInfo& adInfo);
    void OnAppOpenAdHiddenEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnAppOpenAdLoadedEvent(const std::string& adUnitId, const sdk::AdInfo& adInfo);
    void OnAppOpenAdLoadFailedEvent(const std::string& adUnitId, const sdk::ErrorInfo& error);

    // An interstitial has been asked to show and has not yet been hidden or failed to display: a
    // request meanwhile is answered at once, so the stored action of the one on screen is kept.
    bool interstitialOnScreen_ = false;
};
