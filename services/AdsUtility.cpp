/*
 * A thin static front to the MAXAdsManager instance, so callers need not reach for it themselves.
 * Showing a rewarded or interstitial advertisement also records its placement in AdsPosition.
 */
#include "services/AdsUtility.h"

#include "services/AdsPosition.h"
#include "services/MAXAdsManager.h"

bool AdsUtility::useMaxBanner = false;

void AdsUtility::ShowRewardedAds(const std::string& position, std::function<void()> SucceededAction) {
    // Written before the show call, so code running during it already sees the new placement; it
    // stays set whatever comes of the request.
    AdsPosition::positionRewarded = position;
    MAXAdsManager::Instance()->ShowRewardedAd(position, std::move(SucceededAction));
}

void AdsUtility::ShowInterstitialAds(const std::string& position, std::function<void()> ClosedAction) {
    AdsPosition::positionInterstitial = position;
    MAXAdsManager::Instance()->ShowInterstitialAd(position, std::move(ClosedAction));
}

bool AdsUtility::IsRewardedAdsReady() { return MAXAdsManager::Instance()->IsRewardedReady(); }

void AdsUtility::SetBannerVisibility(bool flag) {
    MAXAdsManager* ads = MAXAdsManager::Instance();
    // The flag goes first because the update call takes no argument and has to find the wanted
    // state on the manager.
    ads->isShowingBanner = flag;
    ads->UpdateBannerAdVisibility();
}

void AdsUtility::SetMrecVisibility(bool flag) {
    MAXAdsManager* ads = MAXAdsManager::Instance();
    ads->isShowingMrec = flag;
    ads->UpdateMRecAdVisibility();
}

bool AdsUtility::ShowAppOpenAds() { return MAXAdsManager::Instance()->ShowAppOpenAd(); }
bool AdsUtility::IsAppOpenReady() { return MAXAdsManager::Instance()->IsAppOpenReady(); }
void AdsUtility::SetRemovedAds(bool flag) { MAXAdsManager::Instance()->SetRemovedAds(flag); }
float AdsUtility::GetBannerHeightInPixels(bool& bannerSizeReady) { return MAXAdsManager::Instance()->GetBannerHeightInPixels(bannerSizeReady); }
