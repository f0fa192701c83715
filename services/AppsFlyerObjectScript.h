#pragma once
// Starts the attribution SDK for the whole process when its scene starts: initialises it with the
// game's developer key and application id, receives its conversion callbacks (only written to the
// SDK's log), starts it and its advertising-revenue module, and keeps its object across scene loads.
#include <string>

#include "engine/async/Behaviour.h"
#include "sdk/AttributionSdk.h"

class AppsFlyerObjectScript : public engine::Behaviour, public sdk::ConversionReceiver {
public:
    void Start() override;

    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;
};
