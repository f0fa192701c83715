#pragma once
// The one place the game gets its SDKs from. By default (or after Reset) these are the local stand-ins
// with an empty scenario; the app installs the configured ones at start, tests their own.
#include <memory>

#include "sdk/AdsSdk.h"
#include "sdk/AnalyticsSdk.h"
#include "sdk/AttributionSdk.h"
#include "sdk/RemoteConfigSdk.h"
#include "sdk/SdkSettings.h"

namespace sdk {

class LocalAdsSdk;

class Sdks {
public:
    static IAdsSdk& ads();
    static IAnalyticsSdk& analytics();
    static IRemoteConfigSdk& remoteConfig();
    static IAttributionSdk& attribution();
    // The keys and ad-unit identifiers; placeholders until InstallLocal.
    static const SdkSettings& settings();
    // The advertising stand-in, for the overlay that draws it; null when ads() is something else.
    static LocalAdsSdk* localAds();

    // The four local stand-ins, driven by the scenario and server files the settings name.
    static void InstallLocal(const SdkSettings& settings);
    static void SetAds(std::unique_ptr<IAdsSdk> ads);
    static void SetAnalytics(std::unique_ptr<IAnalyticsSdk> analytics);
    static void SetRemoteConfig(std::unique_ptr<IRemoteConfigSdk> remoteConfig);
    static void SetAttribution(std::unique_ptr<IAttributionSdk> attribution);
    static void SetSettings(const SdkSettings& settings);
    // Drops every instance and the settings.
    static void Reset();

    // Once per frame at the callbacks stage, before the main-thread queue drains: lets each SDK queue
    // the callbacks that are due.
    static void Tick();
};

}  // namespace sdk
