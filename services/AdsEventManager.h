#pragma once
// Process-wide advertising events the manager raises for the screens. Raising an event without a
// handler does nothing; handlers run in the order they were added, synchronously.
#include "engine/base/Event.h"

class AdsEventManager {
public:
    AdsEventManager() = delete;

    static engine::Event<float> OnBannerResized;  // banner height in pixels
    static engine::Event<> OnAppOpenAdReadyToShow;
    static engine::Event<> OnAppOpenAdClosed;
    static engine::Event<> OnInterstitialAdRecordImpression;
    static engine::Event<> OnRewardedAdRecordImpression;
    static engine::Event<bool> OnRewardedAdStateChanged;
    static engine::Event<> OnRewardedAdsNotReadyCauseNoInternet;
    static engine::Event<> OnRewardedAdsNotReadyCauseLoading;

    static void NotifyEventBannerResized(float size);
    static void NotifyEventAppOpenAdReadyToShow();
    static void NotifyEventAppOpenAdClosed();
    static void NotifyEventInterstitialAdRecordImpression();
    static void NotifyEventRewardedAdRecordImpression();
    static void NotifyEventRewardedAdStateChanged(bool state);
    static void NotifyEventRewardedAdsNotReadyCauseInternetNotReachable();
    static void NotifyEventRewardedAdsNotReadyCauseLoading();
};
