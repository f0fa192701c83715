/*
 * Turns ad formats, ad information and errors into the text used by logs, settings keys and event
 * data. The two name functions keep separate word lists, so a new format needs a case in both.
 */
#include "sdk/AdsSdk.h"

#include "sdk/NumberText.h"

namespace sdk {

const char* FormatLabel(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::AppOpen: return "APP_OPEN";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::MRec: return "MREC";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "UNKNOWN";
}

const char* FormatKey(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::AppOpen: return "appOpen";
        case AdFormat::Banner: return "banner";
        case AdFormat::MRec: return "mrec";
    }
    return "unknown";
}

std::string AdInfo::ToString() const {
    // Revenue goes through FormatNumber because std::to_string follows the process locale.
    return "AdInfo{adUnitIdentifier: " + adUnitIdentifier + ", format: " + formatLabel + ", networkName: " + networkName +
           ", networkPlacement: " + networkPlacement + ", placement: " + placement + ", revenue: " + FormatNumber(revenue) + "}";
}

std::string ErrorInfo::ToString() const {
    return "ErrorInfo{code: " + std::to_string(code) + ", message: " + message + "}";
}

}  // namespace sdk
