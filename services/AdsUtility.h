#pragma once
// The one door of level rules and screens to advertising: records the placement of each request and
// hands it to the advertising manager, where every rule lives.
#include <functional>
#include <string>

class AdsUtility {
public:
    AdsUtility() = delete;

    static bool useMaxBanner;  // declared for the banner switch; nothing reads it

    // The action runs at most once, 0.25 s of real time after the reward, never when none was ready.
    static void ShowRewardedAds(const std::string& position, std::function<void()> SucceededAction);
    // The action runs exactly once: at once when nothing shows, else when the advertisement closes.
    static void ShowInterstitialAds(const std::string& position, std::function<void()> ClosedAction);
    static bool IsRewardedAdsReady();
    static void SetBannerVisibility(bool flag);
    static void SetMrecVisibility(bool flag);
    static bool ShowAppOpenAds();
    static bool IsAppOpenReady();
    static void SetRemovedAds(bool flag);
    static float GetBannerHeightInPixels(bool& bannerSizeReady);
};
