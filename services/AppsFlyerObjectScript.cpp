/*
 * Starts the attribution SDK from its scene object and passes that object as the receiver of the
 * SDK's answers, each of which is written to the SDK's own log under the name of its callback.
 */
#include "services/AppsFlyerObjectScript.h"

#include "engine/scene/GameObject.h"
#include "sdk/Sdks.h"

void AppsFlyerObjectScript::Start() {
    const sdk::SdkSettings& settings = sdk::Sdks::settings();
    sdk::IAttributionSdk& attribution = sdk::Sdks::attribution();
    attribution.InitSdk(settings.attributionDevKey, settings.attributionAppId, this);
    attribution.StartSdk();
    attribution.StartAdRevenue();
    // The SDK was given this component as its receiver, so the object must outlive the scene that
    // created it.
    engine::DontDestroyOnLoad(gameObject);
}

void AppsFlyerObjectScript::onConversionDataSuccess(const std::string& conversionData) {
    sdk::Sdks::attribution().Log("onConversionDataSuccess", conversionData);
}

void AppsFlyerObjectScript::onConversionDataFail(const std::string& error) { sdk::Sdks::attribution().Log("onConversionDataFail", error); }

void AppsFlyerObjectScript::onAppOpenAttribution(const std::string& attributionData) {
    sdk::Sdks::attribution().Log("onAppOpenAttribution", attributionData);
}

void AppsFlyerObjectScript::onAppOpenAttributionFailure(const std::string& error) {
    sdk::Sdks::attribution().Log("onAppOpenAttributionFailure", error);
}
