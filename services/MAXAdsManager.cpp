/*
 * Runs the game's advertising on one mediation SDK: Initialize starts it, and the SDK's ready
 * callback subscribes the handlers of each format and begins the loading. From then on control
 * returns through callbacks, which retry failed fullscreen loads after growing delays, load the
 * next advertisement when one closes, and hand paid impressions to ImpressionSuccessEvent. Shared
 * state ties the formats together: doneAdsInterval paces interstitials, also after rewarded ones,
 * blockAppOpenAd holds app-open ones back around other fullscreen ones, and removedAds is checked
 * by every format except rewarded. The waits are coroutines of this component.
 */
#include "services/MAXAdsManager.h"

#include <cmath>
#include <limits>

#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/device/Screen.h"
#include "sdk/NumberText.h"
#include "sdk/Sdks.h"
#include "services/AdsEventManager.h"
#include "services/AdsPosition.h"
#include "services/FirebaseController.h"
#include "services/NetworkReachability.h"
#include "services/RemoteConfigController.h"

std::string MAXAdsManager::maxSdkKey;
std::string MAXAdsManager::ad_id_interstitial;
std::string MAXAdsManager::ad_id_rewarded;
std::string MAXAdsManager::ad_id_banner;
std::string MAXAdsManager::ad_id_appopen;
std::string MAXAdsManager::ad_id_mrec;
bool MAXAdsManager::maxSdkStarted = false;

namespace {
sdk::IAdsSdk& Ads() { return sdk::Sdks::ads(); }
sdk::IAttributionSdk& Attribution() { return sdk::Sdks::attribution(); }
std::string Seconds(double s) { return sdk::FormatNumber(s); }
// Counters that only ever grow stop at the top instead of wrapping.
int32_t Increment(int32_t& counter) {
    if (counter < std::numeric_limits<int32_t>::max()) ++counter;
    return counter;
}
}  // namespace

// Stands for "never loaded" in appOpenAdLoadTime: measured from the year 1, the age is far beyond
// the two hours IsAppOpenReady accepts.
MAXAdsManager::UtcTime MAXAdsManager::MinDate() { return UtcTime(std::chrono::sys_days(std::chrono::year(1) / 1 / 1)); }
MAXAdsManager::UtcTime MAXAdsManager::UtcNow() { return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()); }

MAXAdsManager::MAXAdsManager() {
    isShowingBanner = true;
    isShowingMrec = true;
    // The identifiers are build settings: known before the start, so early visibility wishes name the
    // right ad units.
    ReadSettings();
}

// Runs in the constructor and again in Initialize, so identifiers emptied by ResetProcessState in
// between are filled before the SDK is started.
void MAXAdsManager::ReadSettings() {
    const sdk::SdkSettings& settings = sdk::Sdks::settings();
    maxSdkKey = settings.sdkKey;
    ad_id_interstitial = settings.adUnits.interstitial;
    ad_id_rewarded = settings.adUnits.rewarded;
    ad_id_banner = settings.adUnits.banner;
    ad_id_appopen = settings.adUnits.appOpen;
    ad_id_mrec = settings.adUnits.mrec;
}

// Touches the statics alone. An existing instance keeps its counters, flags and stored actions.
void MAXAdsManager::ResetProcessState() {
    maxSdkStarted = false;
    maxSdkKey.clear();
    ad_id_interstitial.clear();
    ad_id_rewarded.clear();
    ad_id_banner.clear();
    ad_id_appopen.clear();
    ad_id_mrec.clear();
}

void MAXAdsManager::OnDestroy() { SingletonSceneComponent<MAXAdsManager>::OnDestroy(); }

float MAXAdsManager::RetryDelay(int32_t attempt, float minDelay, float maxDelay) {
    // With min 5 and max 64, attempt 1 gives 2 and is raised to 5, attempt 3 gives 8 and stays,
    // and attempt 7 gives 128 and is cut to 64.
    const double v = std::ldexp(1.0, attempt);  // 2^n; inf only past double's range, then max applies
    if (v < minDelay) return minDelay;
    if (v > maxDelay) return maxDelay;
    return static_cast<float>(v);
}

// ---------------------------------------------------------------- start

void MAXAdsManager::Initialize() {
    // The flag is static, so a second instance is refused as well, and the handlers and the start
    // wait are not set up twice.
    if (maxSdkStarted) {
        engine::LogError("error_max_sdk_already_started");
        return;
    }
    engine::Log("MaX SDK start: " + Seconds(engine::Time::realtimeSinceStartup()));
    maxSdkStarted = true;

    ReadSettings();

    // Subscribed before InitializeSdk, so the ready callback cannot be missed even if it comes
    // during that call. The key must also be set by then.
    Ads().onSdkInitialized.Subscribe(this, [this](const sdk::SdkConfiguration&) { OnSdkInitialized(); });
    Ads().SetSdkKey(maxSdkKey);
    Ads().InitializeSdk();
    StartCoroutine(WaitAdsStartDelay());
}

// Keeps interstitials back for the first 10 seconds of real time after the start;
// ShowInterstitialAd answers its caller at once while doneAdsInterval is false.
engine::Routine MAXAdsManager::WaitAdsStartDelay() {
    doneAdsInterval = false;
    co_await engine::WaitForSecondsRealtime(10);
    doneAdsInterval = true;
}

// Each of these calls subscribes its handlers before its first load or creation, so no early
// answer is lost. App-open and rewarded advertisements load at once, the interstitial after 1
// second, and the two ad views are created after half a second.
void MAXAdsManager::OnSdkInitialized() {
    engine::Log("MAX SDK Initialized: " + Seconds(engine::Time::realtimeSinceStartup()));
    isInitialized = true;
    InitializeAppOpenAds();
    InitializeBannerAds();
    InitializeMRecAds();
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

// ---------------------------------------------------------------- banner and medium rectangle

float MAXAdsManager::AdaptiveBannerHeightPx() const { return Ads().GetAdaptiveBannerHeight(-1) * (engine::Screen::dpi() / 160.0f); }

float MAXAdsManager::Dp2Px(float dp) const { return dp * (engine::Screen::dpi() / 160.0f); }

float MAXAdsManager::GetBannerHeightInPixels(bool& bannerSizeReady) const {
    // A height of 0 means that no banner size has been worked out yet, as when advertisements were
    // already removed at the start. The returned value should be used only when the flag is true.
    bannerSizeReady = bannerHeight > 0;
    return bannerHeight;
}

void MAXAdsManager::InitializeBannerAds() {
    // Subscribed ahead of the removedAds test, so the revenue handler is in place whether or not a
    // banner gets created.
    Ads().banner.onAdRevenuePaid.Subscribe(this, [this](const auto&... a) { OnBannerAdRevenuePaidEvent(a...); });
    if (removedAds) return;
    StartCoroutine(CreateBannerAdDelayed(0.5f));
    // Announced before the banner exists, so the layout can reserve its space early;
    // CreateBannerAd measures and announces it again.
    bannerHeight = AdaptiveBannerHeightPx();
    AdsEventManager::NotifyEventBannerResized(bannerHeight);
}

engine::Routine MAXAdsManager::CreateBannerAdDelayed(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    CreateBannerAd();
}

void MAXAdsManager::CreateBannerAd() {
    Ads().CreateBanner(ad_id_banner, sdk::AdViewPosition::BottomCenter);
    Ads().SetBannerExtraParameter(ad_id_banner, "adaptive_banner", "true");
    Ads().SetBannerPosition(ad_id_banner, sdk::AdViewPosition::BottomCenter);
    // Applies the wish and the rules as they stand now, since either may have changed during the
    // delay. If advertisements were removed meanwhile, the new banner is hidden here.
    UpdateBannerAdVisibility();
    Ads().SetBannerBackgroundColor(ad_id_banner, engine::Color(0, 0, 0, 1));
    bannerHeight = AdaptiveBannerHeightPx();
    AdsEventManager::NotifyEventBannerResized(bannerHeight);
    engine::Log("banner height max: " + sdk::FormatNumber(bannerHeight));
}

// The wish is stored apart from the actual visibility, so it survives an app-open advertisement
// that hides the banner for a while and is applied again afterwards.
void MAXAdsManager::SetBannerAdVisibility(bool flag) {
    isShowingBanner = flag;
    UpdateBannerAdVisibility();
}

void MAXAdsManager::UpdateBannerAdVisibility() {
    // Any one of the three reasons hides the banner. SetRemovedAds only stores its flag, so a
    // removal reaches the screen the next time this method runs.
    if (!isShowingBanner || removedAds || isShowingAppOpenAds) {
        Ads().HideBanner(ad_id_banner);
    } else {
        Ads().ShowBanner(ad_id_banner);
    }
}

void MAXAdsManager::InitializeMRecAds() {
    sdk::AdViewEvents& e = Ads().mrec;
    e.onAdLoaded.Subscribe(this, [this](const auto&... a) { OnMRecAdLoadedEvent(a...); });
    e.onAdLoadFailed.Subscribe(this, [this](const auto&... a) { OnMRecAdLoadFailedEvent(a...); });
    e.onAdClicked.Subscribe(this, [this](const auto&... a) { OnMRecAdClickedEvent(a...); });
    e.onAdRevenuePaid.Subscribe(this, [this](const auto&... a) { OnMRecAdRevenuePaidEvent(a...); });
    e.onAdExpanded.Subscribe(this, [this](const auto&... a) { OnMRecAdExpandedEvent(a...); });
    e.onAdCollapsed.Subscribe(this, [this](const auto&... a) { OnMRecAdCollapsedEvent(a...); });
    // The handlers above stay subscribed even when removed advertisements prevent the creation.
    if (!removedAds) StartCoroutine(CreateMRecAdDelay(0.5f));
}

engine::Routine MAXAdsManager::CreateMRecAdDelay(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    CreateMRecAd();
}

void MAXAdsManager::CreateMRecAd() {
    Ads().CreateMRec(ad_id_mrec, sdk::AdViewPosition::BottomCenter);
    // Uses the wish stored by SetMRecAdVisibility, which may have been called before the ad view
    // existed.
    UpdateMRecAdVisibility();
    engine::Log("CreateMRecAd");
}

void MAXAdsManager::SetMRecAdVisibility(bool flag) {
    isShowingMrec = flag;
    UpdateMRecAdVisibility();
}

void MAXAdsManager::UpdateMRecAdVisibility() {
    if (!isShowingMrec || removedAds || isShowingAppOpenAds) {
        engine::Log("Hide mrec");
        Ads().HideMRec(ad_id_mrec);
    } else {
        engine::Log("Show mrec");
        Ads().ShowMRec(ad_id_mrec);
    }
}

void MAXAdsManager::OnBannerAdRevenuePaidEvent(const std::string&, const std::optional<sdk::AdInfo>& adInfo) {
    ImpressionSuccessEvent(adInfo, "banner", AdsPosition::positionBanner);
}

void MAXAdsManager::OnMRecAdLoadedEvent(const std::string&, const sdk::AdInfo& adInfo) {
    engine::LogWarning("Max Mrec Ads Loaded");
    engine::LogWarning(adInfo.ToString());
}

void MAXAdsManager::OnMRecAdLoadFailedEvent(const std::string&, const sdk::ErrorInfo& error) {
    engine::LogWarning("Max Mrec Ads Failed");
    engine::LogWarning(error.ToString());
}

void MAXAdsManager::OnMRecAdRevenuePaidEvent(const std::string&, const std::optional<sdk::AdInfo>& adInfo) {
    ImpressionSuccessEvent(adInfo, "mrec", AdsPosition::positionMRec);
}

// ---------------------------------------------------------------- interstitial

void MAXAdsManager::InitializeInterstitialAds() {
    sdk::FullscreenAdEvents& e = Ads().interstitial;
    e.onAdLoaded.Subscribe(this, [this](const auto&... a) { OnInterstitialLoadedEvent(a...); });
    e.onAdLoadFailed.Subscribe(this, [this](const auto&... a) { OnInterstitialLoadFailedEvent(a...); });
    e.onAdDisplayFailed.Subscribe(this, [this](const auto&... a) { OnInterstitialAdFailedToDisplayEvent(a...); });
    e.onAdHidden.Subscribe(this, [this](const auto&... a) { OnInterstitialHiddenEvent(a...); });
    e.onAdDisplayed.Subscribe(this, [this](const auto&... a) { OnInterstitialDisplayedEvent(a...); });
    e.onAdClicked.Subscribe(this, [this](const auto&... a) { OnInterstitialClickedEvent(a...); });
    e.onAdRevenuePaid.Subscribe(this, [this](const auto&... a) { OnInterstitialAdRevenuePaidEvent(a...); });
    StartCoroutine(LoadInterstitialAdDelay(1));
}

bool MAXAdsManager::IsInterstitialLoaded() const { return Ads().IsInterstitialReady(ad_id_interstitial); }
void MAXAdsManager::LoadInterstitialAd() { Ads().LoadInterstitial(ad_id_interstitial); }

// With advertisements removed, the caller's action runs at once and nothing is reported. Otherwise
// an interstitial shows only when the pacing interval is over, one is loaded and none is on
// screen; in the other cases the action runs straight away, so the game's flow never waits for an
// advertisement that will not come.
void MAXAdsManager::ShowInterstitialAd(const std::string& position, std::function<void()> ClosedEvent) {
    if (removedAds) {
        if (ClosedEvent) ClosedEvent();
        return;
    }
    if (doneAdsInterval && IsInterstitialLoaded() && !interstitialOnScreen_) {
        // The action and the flag are stored before the SDK is called, so a callback raised during
        // the show call already finds them.
        InterstitialAd_CloseAction = std::move(ClosedEvent);
        interstitialOnScreen_ = true;
        // Closes the pacing gate while the advertisement is up; the interval proper is started
        // when it is hidden or fails to display.
        doneAdsInterval = false;
        Ads().ShowInterstitial(ad_id_interstitial);
    } else if (ClosedEvent) {
        ClosedEvent();
    }
    // Counts requests, not displays: it is sent whether or not an interstitial was shown. Displays
    // are reported by OnInterstitialDisplayedEvent.
    Attribution().SendEvent("af_inters_mindplay", {{"position", position}});
}

// Shuts the gate that ShowInterstitialAd tests and opens it again after the interval, in seconds
// of real time, so a paused game does not stretch the wait.
void MAXAdsManager::SetAdsInterval(float interval) {
    doneAdsInterval = false;
    StartCoroutine(WaitInterstitalAdsInterval(interval));
}

engine::Routine MAXAdsManager::WaitInterstitalAdsInterval(float interval) {
    co_await engine::WaitForSecondsRealtime(interval);
    doneAdsInterval = true;
}

engine::Routine MAXAdsManager::LoadInterstitialAdDelay(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    LoadInterstitialAd();
}

void MAXAdsManager::OnInterstitialLoadedEvent(const std::string&, const sdk::AdInfo&) {
    // Ends the run of failures, so the next failed load starts again from 2 seconds, before the
    // bounds are applied.
    interstitialRetryAttempt = 0;
    engine::LogWarning("Max Interstitial Ads Loaded");
    Attribution().SendEvent("af_inters_successfullyloaded", {});
}

void MAXAdsManager::OnInterstitialLoadFailedEvent(const std::string&, const sdk::ErrorInfo&) {
    // Counted before the delay is worked out, so the first failure uses 2^1 and the third 2^3
    // seconds, kept within the configured bounds.
    const int32_t n = Increment(interstitialRetryAttempt);
    const float delay =
        RetryDelay(n, RemoteConfigController::interstitialAd_MinReloadFailedDelay, RemoteConfigController::interstitialAd_MaxReloadFailedDelay);
    StartCoroutine(LoadInterstitialAdDelay(delay));
}

void MAXAdsManager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const sdk::ErrorInfo&, const sdk::AdInfo&) {
    // Taken out before the call, so a request made inside the action is not cleared with it.
    std::function<void()> action = std::move(InterstitialAd_CloseAction);
    InterstitialAd_CloseAction = nullptr;
    interstitialOnScreen_ = false;
    // The caller still gets its action when the display fails; otherwise a game flow waiting for
    // the close would hang.
    if (action) action();
    SetAdsInterval(RemoteConfigController::interstitialAd_Interval);
    LoadInterstitialAd();
}

void MAXAdsManager::OnInterstitialHiddenEvent(const std::string&, const sdk::AdInfo&) {
    std::function<void()> action = std::move(InterstitialAd_CloseAction);
    InterstitialAd_CloseAction = nullptr;
    // Cleared before the action runs, so a request made inside the action is not mistaken for one
    // while this interstitial is still on screen.
    interstitialOnScreen_ = false;
    if (action) action();
    LoadInterstitialAd();
    SetAdsInterval(RemoteConfigController::interstitialAd_Interval);
    // Releases the block that the paid callback of this interstitial put on app-open
    // advertisements, once its delay has passed.
    StartCoroutine(UnlockAppOpenAdsDelayedRoutine());
}

void MAXAdsManager::OnInterstitialDisplayedEvent(const std::string&, const sdk::AdInfo&) { Attribution().SendEvent("af_inters_displayed", {}); }

void MAXAdsManager::OnInterstitialAdRevenuePaidEvent(const std::string&, const std::optional<sdk::AdInfo>& adInfo) {
    ImpressionSuccessEvent(adInfo, "interstitial", AdsPosition::positionInterstitial);
    // Raised even when the callback carries no advertisement info, since ImpressionSuccessEvent
    // then returns without reporting but control comes back here. One paid interstitial takes the
    // counter from 0 to 1, and the routine started on hiding brings it back to 0.
    Increment(blockAppOpenAd);
    AdsEventManager::NotifyEventInterstitialAdRecordImpression();
}

// ---------------------------------------------------------------- rewarded

void MAXAdsManager::InitializeRewardedAds() {
    sdk::RewardedAdEvents& e = Ads().rewarded;
    e.onAdLoaded.Subscribe(this, [this](const auto&... a) { OnRewardedAdLoadedEvent(a...); });
    e.onAdLoadFailed.Subscribe(this, [this](const auto&... a) { OnRewardedAdFailedEvent(a...); });
    e.onAdDisplayFailed.Subscribe(this, [this](const auto&... a) { OnRewardedAdFailedToDisplayEvent(a...); });
    e.onAdDisplayed.Subscribe(this, [this](const auto&... a) { OnRewardedAdDisplayedEvent(a...); });
    e.onAdClicked.Subscribe(this, [this](const auto&... a) { OnRewardedAdClickedEvent(a...); });
    e.onAdHidden.Subscribe(this, [this](const auto&... a) { OnRewardedAdDismissedEvent(a...); });
    e.onAdReceivedReward.Subscribe(this, [this](const auto&... a) { OnRewardedAdReceivedRewardEvent(a...); });
    e.onAdRevenuePaid.Subscribe(this, [this](const auto&... a) { OnRewardedAdRevenuePaidEvent(a...); });
    LoadRewardedAd();
}

bool MAXAdsManager::IsRewardedReady() const { return Ads().IsRewardedAdReady(ad_id_rewarded); }

void MAXAdsManager::LoadRewardedAd() {
    Ads().LoadRewardedAd(ad_id_rewarded);
    // Records that a load is under way, so ShowRewardedAd does not ask for a second one.
    rewardedAdsRequestState = RewardedAdsRequestState::Requested;
}

// When nothing is ready, the action is dropped, not kept for the next load; the player is told why
// through one of two notices and has to ask again. The request is reported to attribution in all
// three cases.
void MAXAdsManager::ShowRewardedAd(const std::string& position, std::function<void()> succeededEvent) {
    if (IsRewardedReady()) {
        RewardedAd_SucceededAction = std::move(succeededEvent);
        Ads().ShowRewardedAd(ad_id_rewarded);
        // The loaded advertisement is used up by showing it, so listeners are told that none is
        // available until the next one loads.
        AdsEventManager::NotifyEventRewardedAdStateChanged(false);
    } else if (NetworkReachability::IsReachable()) {
        // The player is asking now, so the pending retry wait is cancelled and its load made at
        // once. Leaving the wait running would cause a further load when it ended.
        if (loadRewardedAdsDelayRoutine) {
            StopCoroutine(loadRewardedAdsDelayRoutine);
            loadRewardedAdsDelayRoutine = {};
        }
        // Any state but Requested leads to a load, including Succeeded, since the SDK has just
        // said that nothing is ready.
        if (rewardedAdsRequestState != RewardedAdsRequestState::Requested) LoadRewardedAd();
        AdsEventManager::NotifyEventRewardedAdsNotReadyCauseLoading();
    } else {
        AdsEventManager::NotifyEventRewardedAdsNotReadyCauseInternetNotReachable();
    }
    Attribution().SendEvent("af_rewarded_mindplay", {{"position", position}});
}

engine::Routine MAXAdsManager::LoadRewardedAdDelay(float delay) {
    co_await engine::WaitForSecondsRealtime(delay);
    LoadRewardedAd();
    // Forgets the finished routine, so ShowRewardedAd does not try to stop it.
    loadRewardedAdsDelayRoutine = {};
}

engine::Routine MAXAdsManager::InvokeRewardedAdsSucceeded_Delayed() {
    co_await engine::WaitForSecondsRealtime(0.25);
    // Emptying the member before the call makes a reward reported twice pay once, and keeps an
    // action that a new request stores from inside this one.
    std::function<void()> action = std::move(RewardedAd_SucceededAction);
    RewardedAd_SucceededAction = nullptr;
    if (action) action();
}

void MAXAdsManager::OnRewardedAdLoadedEvent(const std::string&, const sdk::AdInfo&) {
    engine::LogWarning("Max Rewarded Ads Loaded");
    rewardedAdsRequestState = RewardedAdsRequestState::Succeeded;
    rewardedRetryAttempt = 0;
    // Lets listeners offer rewarded advertisements again after the false sent when the last one
    // was shown.
    AdsEventManager::NotifyEventRewardedAdStateChanged(true);
    Attribution().SendEvent("af_rewarded_successfullyloaded", {});
}

void MAXAdsManager::OnRewardedAdFailedEvent(const std::string&, const sdk::ErrorInfo&) {
    rewardedAdsRequestState = RewardedAdsRequestState::Failed;
    const int32_t n = Increment(rewardedRetryAttempt);
    const float delay = RetryDelay(n, RemoteConfigController::rewardedAd_MinReloadFailedDelay, RemoteConfigController::rewardedAd_MaxReloadFailedDelay);
    // The handle is kept, unlike those of the other formats' retries, because ShowRewardedAd may
    // cut this wait short.
    loadRewardedAdsDelayRoutine = StartCoroutine(LoadRewardedAdDelay(delay));
}

void MAXAdsManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const sdk::ErrorInfo&, const sdk::AdInfo&) {
    rewardedAdsRequestState = RewardedAdsRequestState::None;
    // A failed display loads the next one without a delay; the growing delays apply to failed
    // loads only. The stored action is not run, as no reward was earned.
    LoadRewardedAd();
}

void MAXAdsManager::OnRewardedAdDisplayedEvent(const std::string&, const sdk::AdInfo&) { Attribution().SendEvent("af_rewarded_displayed", {}); }

void MAXAdsManager::OnRewardedAdDismissedEvent(const std::string&, const sdk::AdInfo&) {
    rewardedAdsRequestState = RewardedAdsRequestState::None;
    LoadRewardedAd();
    // Watching a rewarded advertisement also holds interstitials back, for an interval configured
    // separately from the one between two interstitials.
    SetAdsInterval(RemoteConfigController::interstitialAdRewarded_Interval);
    StartCoroutine(UnlockAppOpenAdsDelayedRoutine());
}

// The reward callback alone leads to the action. Closing without a reward leaves it stored and
// uncalled until the next shown advertisement replaces it.
void MAXAdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const sdk::AdReward&, const sdk::AdInfo&) {
    StartCoroutine(InvokeRewardedAdsSucceeded_Delayed());
}

void MAXAdsManager::OnRewardedAdRevenuePaidEvent(const std::string&, const std::optional<sdk::AdInfo>& adInfo) {
    ImpressionSuccessEvent(adInfo, "rewarded", AdsPosition::positionRewarded);
    // Holds app-open advertisements back; OnRewardedAdDismissedEvent starts the routine that
    // releases them.
    Increment(blockAppOpenAd);
    AdsEventManager::NotifyEventRewardedAdRecordImpression();
}

// ---------------------------------------------------------------- app-open

void MAXAdsManager::InitializeAppOpenAds() {
    sdk::FullscreenAdEvents& e = Ads().appOpen;
    e.onAdRevenuePaid.Subscribe(this, [this](const auto&... a) { OnAppOpenAdRevenuePaidEvent(a...); });
    e.onAdDisplayed.Subscribe(this, [this](const auto&... a) { OnAppOpenAdDisplayedEvent(a...); });
    e.onAdDisplayFailed.Subscribe(this, [this](const auto&... a) { OnAppOpenAdDisplayFailedEvent(a...); });
    e.onAdHidden.Subscribe(this, [this](const auto&... a) { OnAppOpenAdHiddenEvent(a...); });
    e.onAdLoaded.Subscribe(this, [this](const auto&... a) { OnAppOpenAdLoadedEvent(a...); });
    e.onAdLoadFailed.Subscribe(this, [this](const auto&... a) { OnAppOpenAdLoadFailedEvent(a...); });
    LoadAppOpenAd();
}

bool MAXAdsManager::IsAppOpenAdAvailable() const { return Ads().IsAppOpenAdReady(ad_id_appopen); }
void MAXAdsManager::LoadAppOpenAd() { Ads().LoadAppOpenAd(ad_id_appopen); }

// The local conditions come first and the SDK is asked last. An advertisement loaded 1 hour 59
// minutes ago passes, while one loaded exactly 2 hours ago does not.
bool MAXAdsManager::IsAppOpenReady() const {
    if (removedAds) return false;
    if (blockAppOpenAd != 0) return false;
    if (isShowingAppOpenAds) return false;
    if (!IsAppOpenAdAvailable()) return false;
    const std::chrono::duration<double, std::ratio<3600>> age = UtcNow() - appOpenAdLoadTime;
    return age.count() < 2;
}

// True means that the SDK was asked to show, not that anything is visible yet. isShowingAppOpenAds
// changes only when the displayed callback arrives.
bool MAXAdsManager::ShowAppOpenAd() {
    if (!IsAppOpenReady()) return false;
    Ads().ShowAppOpenAd(ad_id_appopen);
    AdsEventManager::NotifyEventAppOpenAdReadyToShow();
    return true;
}

engine::Routine MAXAdsManager::LoadAppOpenAdDelay(float delayTime) {
    co_await engine::WaitForSecondsRealtime(delayTime);
    LoadAppOpenAd();
}

// Blocks are counted, so each needs its own unlock: after two blocks and one unlock the counter is
// still 1 and nothing shows.
void MAXAdsManager::BlockAppOpenAds() { Increment(blockAppOpenAd); }
void MAXAdsManager::UnlockAppOpenAds() { StartCoroutine(UnlockAppOpenAdsDelayedRoutine()); }
void MAXAdsManager::BlockAppOpenAds_Unite() { Increment(blockAppOpenAd); }
void MAXAdsManager::UnlockAppOpenAds_Unite() { StartCoroutine(UnlockAppOpenAdsDelayedRoutine()); }

engine::Routine MAXAdsManager::UnlockAppOpenAdsDelayedRoutine() {
    // The delay keeps the block in force for a while after a fullscreen advertisement closes, so a
    // return to the game at that moment does not bring up another one.
    co_await engine::WaitForSeconds(5);  // game time, unlike every other wait of this class
    // A hidden callback without its revenue callback would otherwise take the counter below 0 for good.
    if (blockAppOpenAd > 0) --blockAppOpenAd;
}

void MAXAdsManager::OnApplicationPause(bool paused) {
    if (paused) {
        // Sets the label under which revenue of an app-open advertisement shown on the coming
        // return is reported.
        AdsPosition::positionAppOpen = "app_paused";
    } else {
        // Called on each resume, with the result ignored; IsAppOpenReady refuses when a block is
        // in force or nothing fresh is loaded.
        ShowAppOpenAd();
    }
}

void MAXAdsManager::OnAppOpenAdRevenuePaidEvent(const std::string&, const std::optional<sdk::AdInfo>& adInfo) {
    ImpressionSuccessEvent(adInfo, "app_open", AdsPosition::positionAppOpen);
}

void MAXAdsManager::OnAppOpenAdDisplayedEvent(const std::string&, const sdk::AdInfo&) {
    // Set before the update, which reads it and hides the banner while the app-open advertisement
    // is up.
    isShowingAppOpenAds = true;
    UpdateBannerAdVisibility();
}

void MAXAdsManager::OnAppOpenAdDisplayFailedEvent(const std::string&, const sdk::ErrorInfo&, const sdk::AdInfo&) {
    LoadAppOpenAd();
    // Listeners already heard that the advertisement was ready to show, so a failed display must
    // also end with the closed notice, or they would keep waiting.
    AdsEventManager::NotifyEventAppOpenAdClosed();
}

void MAXAdsManager::OnAppOpenAdHiddenEvent(const std::string&, const sdk::AdInfo&) {
    // Unlike the other fullscreen formats, this one takes its block and starts the release in the
    // same handler, so the counter is above 0 for the 5 seconds after the close.
    Increment(blockAppOpenAd);
    StartCoroutine(UnlockAppOpenAdsDelayedRoutine());
    // Cleared before the banner update below, which would otherwise keep the banner hidden.
    isShowingAppOpenAds = false;
    LoadAppOpenAd();
    UpdateBannerAdVisibility();
    AdsEventManager::NotifyEventAppOpenAdClosed();
}

void MAXAdsManager::OnAppOpenAdLoadedEvent(const std::string&, const sdk::AdInfo&) {
    // Starts the two-hour age limit that IsAppOpenReady checks.
    appOpenAdLoadTime = UtcNow();
    engine::LogWarning("Max AppOpen Ads Loaded");
}

void MAXAdsManager::OnAppOpenAdLoadFailedEvent(const std::string&, const sdk::ErrorInfo&) {
    const int32_t n = Increment(appOpenRetryAttemp);
    const float delay =
        RetryDelay(n, RemoteConfigController::interstitialAd_MinReloadFailedDelay, RemoteConfigController::interstitialAd_MaxReloadFailedDelay);
    StartCoroutine(LoadAppOpenAdDelay(delay));
}

// ---------------------------------------------------------------- revenue

void MAXAdsManager::ImpressionSuccessEvent(const std::optional<sdk::AdInfo>& adInfo, const std::string& format,
                                           const std::optional<std::string>& position) {
    // Without the info there is no revenue or network to report, so neither service hears of the
    // impression.
    if (!adInfo) return;
    const sdk::AdInfo& info = *adInfo;
    FirebaseController* analytics = FirebaseController::Instance();
    // Analytics is optional here: without an instance its events are skipped, while attribution
    // still gets the revenue.
    if (analytics) {
        // One impression is sent twice with the same values, under two event names; adding up both
        // names would count its revenue double.
        for (const char* eventName : {"ad_impression", "ad_impression_abi"})
            analytics->LogEventAdsRevenue(eventName, position, info.adUnitIdentifier, info.networkPlacement, info.networkName, format,
                                          info.revenue, "USD");
    }
    // The revenue text is the same whatever the process locale: "0.0012", never "0,0012".
    const sdk::TextValues values = {
        {"ad_platform", "applovin"},        {"ad_source", info.networkName}, {"ad_unit_name", info.adUnitIdentifier},
        {"ad_format", info.formatLabel},    {"placement", info.placement},   {"value", sdk::FormatNumber(info.revenue)},
        {"currency", "USD"},
    };
    // The revenue goes out as a number and again as text among the values. Format and placement
    // here are the SDK's own formatLabel and placement, whereas analytics gets this class's format
    // name and the network's placement, so the two reports need not match text for text.
    Attribution().LogAdRevenue(info.networkName, sdk::MediationNetwork::AdsMediation, info.revenue, "USD", values);
}
