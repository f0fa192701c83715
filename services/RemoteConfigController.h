#pragma once
// The game's remotely tunable numbers: compiled defaults, replaced by the values cached from the last
// successful fetch when remote configuration starts, and by freshly fetched ones (cached again) when a
// fetch succeeds.
#include <functional>
#include <string>
#include <vector>

#include "core/SingletonSceneComponent.h"
#include "sdk/AnalyticsSdk.h"
#include "sdk/RemoteConfigSdk.h"

class RemoteConfigController : public SingletonSceneComponent<RemoteConfigController> {
public:
    // Keyed tunables: each remote key and preference key is the field's own name.
    static float interstitialAd_Interval;
    static float interstitialAdRewarded_Interval;
    static float interstitialAd_MinReloadFailedDelay;
    static float interstitialAd_MaxReloadFailedDelay;
    static float rewardedAd_MinReloadFailedDelay;
    static float rewardedAd_MaxReloadFailedDelay;
    static int minLevelShowAd;
    static std::string showRateLevelData;

    static const int unlockVoltcladLevel;
    static std::vector<int> showRateLevels;
    static std::string ad_config;
    static std::string ad_config_key;

    // The outcome of each fetch; assigned (replacing any earlier one) before Initialize.
    std::function<void(bool)> OnFetchCompleted;
    bool isDataFetched = false;
    sdk::DependencyStatus dependencyStatus = sdk::DependencyStatus::UnavailableOther;

    void Initialize();
    void FetchDataAsync();

    // Puts every static back to its compiled value (a fresh process, for tests).
    static void ResetToCompiledDefaults();

private:
    void LoadData();
    void SaveData();
    void RefrectProperties();
    static void GetShowRateLevels();
    void FetchComplete(sdk::FetchTaskResult task);
};
