// The stand-ins' settings: the SDK settings file and the advertising scenario, read and used per unit.
#include "sdk/Scenario.h"
#include "sdk/SdkSettings.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteFile(sdk::SdkSettings::kFile, fuzz::Text(data, size));
    (void)sdk::SdkSettings::Load(fuzz::Dir(), "");
    const std::string scenario = fuzz::WriteFile("scenario.json", fuzz::Text(data, size));
    const sdk::Scenario s = sdk::Scenario::Load(scenario);
    for (sdk::AdFormat f : {sdk::AdFormat::Interstitial, sdk::AdFormat::Rewarded, sdk::AdFormat::AppOpen, sdk::AdFormat::Banner,
                            sdk::AdFormat::MRec}) {
        const sdk::AdUnitScenario u = s.ForUnit(f, "0000000000000001");
        (void)u.StepsFor(f);
    }
    return 0;
}
