#pragma once
// The SDK settings: keys, ad-unit identifiers and the stand-ins' files, read at start from
// Settings/Sdk.json under the assets root. The SDK key and the developer key are never logged.
#include <string>

namespace sdk {

struct AdUnitIds {
    std::string interstitial;
    std::string rewarded;
    std::string appOpen;
    std::string banner;
    std::string mrec;
};

struct SdkSettings {
    static constexpr const char* kFile = "Settings/Sdk.json";

    std::string sdkKey;  // 86 letters, digits, "_" and "-"
    AdUnitIds adUnits;  // 16 lowercase hexadecimal digits each
    std::string attributionDevKey;  // 22 letters and digits
    std::string attributionAppId;  // the application's package identifier
    // Resolved paths of the scenario and of the remote-configuration server file ("" when not set).
    std::string scenarioPath;
    std::string remoteConfigServerPath;

    // Values of the right forms that no service accepts.
    static SdkSettings Placeholders();
    // Reads assetsRoot/Settings/Sdk.json; a file of the same path under overlayRoot (when given) takes
    // its place, and so for the scenario and server files it names. A missing or malformed file gives
    // one error line and the placeholders; a missing or mistyped field, an error line and its
    // placeholder; a value not of its form, a warning naming the field (never the value).
    static SdkSettings Load(const std::string& assetsRoot, const std::string& overlayRoot = "");
};

}  // namespace sdk
