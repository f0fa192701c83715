#pragma once
// The advertising mediation SDK as the game sees it. Every callback below is raised only from the
// main-thread queue (frame step 2), never inside the call that caused it.
#include <optional>
#include <string>

#include "engine/base/Event.h"
#include "engine/base/MathEx.h"

namespace sdk {

enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner, MRec };

// The format's label as the SDK reports it in AdInfo::formatLabel ("INTER", "REWARDED", "APP_OPEN",
// "BANNER", "MREC").
const char* FormatLabel(AdFormat format);
// The name used for the format in settings and scenario files ("interstitial", "rewarded", "appOpen",
// "banner", "mrec").
const char* FormatKey(AdFormat format);

enum class AdViewPosition { TopLeft, TopCenter, TopRight, CenterLeft, Centered, CenterRight, BottomLeft, BottomCenter, BottomRight };

struct AdInfo {
    std::string adUnitIdentifier;
    std::string formatLabel;
    std::string networkName;
    std::string networkPlacement;
    std::string placement;
    double revenue = 0;  // US dollars

    // One line for the log; numbers in the same form whatever the process locale.
    std::string ToString() const;
};

// Error codes of the local stand-in (a real SDK adapter maps its own onto these where it can).
namespace AdError {
inline constexpr int kNoFill = 204;
inline constexpr int kNoNetwork = -1009;
inline constexpr int kNotInitialized = -5000;
inline constexpr int kNotReady = -5001;
inline constexpr int kAlreadyShowing = -5002;
inline constexpr int kDisplayFailed = -5003;
}  // namespace AdError

struct ErrorInfo {
    int code = 0;
    std::string message;

    std::string ToString() const;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

// What the SDK passes with its initialisation-complete notification.
struct SdkConfiguration {
    bool isSuccessfullyInitialized = true;
    std::string countryCode;
};

// Callbacks of one full-screen format. The first argument is always the ad-unit identifier.
struct FullscreenAdEvents {
    engine::Event<const std::string&, const AdInfo&> onAdLoaded;
    engine::Event<const std::string&, const ErrorInfo&> onAdLoadFailed;
    engine::Event<const std::string&, const AdInfo&> onAdDisplayed;
    engine::Event<const std::string&, const ErrorInfo&, const AdInfo&> onAdDisplayFailed;
    engine::Event<const std::string&, const AdInfo&> onAdClicked;
    engine::Event<const std::string&, const AdInfo&> onAdHidden;
    // The advertisement information may be absent.
    engine::Event<const std::string&, const std::optional<AdInfo>&> onAdRevenuePaid;
};

struct RewardedAdEvents : FullscreenAdEvents {
    engine::Event<const std::string&, const AdReward&, const AdInfo&> onAdReceivedReward;
};

// Callbacks of the banner and of the medium rectangle.
struct AdViewEvents {
    engine::Event<const std::string&, const AdInfo&> onAdLoaded;
    engine::Event<const std::string&, const ErrorInfo&> onAdLoadFailed;
    engine::Event<const std::string&, const AdInfo&> onAdClicked;
    engine::Event<const std::string&, const std::optional<AdInfo>&> onAdRevenuePaid;
    engine::Event<const std::string&, const AdInfo&> onAdExpanded;
    engine::Event<const std::string&, const AdInfo&> onAdCollapsed;
};

class IAdsSdk {
public:
    virtual ~IAdsSdk() = default;

    // The key is given before initialisation; initialisation ends with onSdkInitialized.
    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    virtual void LoadAppOpenAd(const std::string& adUnitId) = 0;
    virtual bool IsAppOpenAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowAppOpenAd(const std::string& adUnitId) = 0;

    virtual void CreateBanner(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void SetBannerPosition(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnitId, const engine::Color& color) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;
    // Adaptive banner height in density-independent units for a width in the same units; -1 means the
    // full screen width.
    virtual float GetAdaptiveBannerHeight(float widthDp = -1) const = 0;

    virtual void CreateMRec(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void ShowMRec(const std::string& adUnitId) = 0;
    virtual void HideMRec(const std::string& adUnitId) = 0;

    // Called once per frame at the callbacks stage, before the main-thread queue drains.
    virtual void Tick() {}

    engine::Event<const SdkConfiguration&> onSdkInitialized;
    FullscreenAdEvents interstitial;
    RewardedAdEvents rewarded;
    FullscreenAdEvents appOpen;
    AdViewEvents banner;
    AdViewEvents mrec;
};

}  // namespace sdk
