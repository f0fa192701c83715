/*
 * Defines the static advertising events and the functions that raise them. Each Notify call
 * invokes its event directly, so the handlers have run by the time it returns and a slow one
 * delays the caller.
 */
#include "services/AdsEventManager.h"

engine::Event<float> AdsEventManager::OnBannerResized;
engine::Event<> AdsEventManager::OnAppOpenAdReadyToShow;
engine::Event<> AdsEventManager::OnAppOpenAdClosed;
engine::Event<> AdsEventManager::OnInterstitialAdRecordImpression;
engine::Event<> AdsEventManager::OnRewardedAdRecordImpression;
// Passes on the state given by the caller without comparing it with the last one, so repeated
// equal states are raised again.
engine::Event<bool> AdsEventManager::OnRewardedAdStateChanged;
engine::Event<> AdsEventManager::OnRewardedAdsNotReadyCauseNoInternet;
engine::Event<> AdsEventManager::OnRewardedAdsNotReadyCauseLoading;

void AdsEventManager::NotifyEventBannerResized(float size) { OnBannerResized.Invoke(size); }
void AdsEventManager::NotifyEventAppOpenAdReadyToShow() { OnAppOpenAdReadyToShow.Invoke(); }
void AdsEventManager::NotifyEventAppOpenAdClosed() { OnAppOpenAdClosed.Invoke(); }
void AdsEventManager::NotifyEventInterstitialAdRecordImpression() { OnInterstitialAdRecordImpression.Invoke(); }
void AdsEventManager::NotifyEventRewardedAdRecordImpression() { OnRewardedAdRecordImpression.Invoke(); }
void AdsEventManager::NotifyEventRewardedAdStateChanged(bool state) { OnRewardedAdStateChanged.Invoke(state); }
// The names differ here: the "InternetNotReachable" call raises the "NoInternet" event.
void AdsEventManager::NotifyEventRewardedAdsNotReadyCauseInternetNotReachable() { OnRewardedAdsNotReadyCauseNoInternet.Invoke(); }
void AdsEventManager::NotifyEventRewardedAdsNotReadyCauseLoading() { OnRewardedAdsNotReadyCauseLoading.Invoke(); }
