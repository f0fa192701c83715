#pragma once
// The placement of the latest request of each advertisement format, sent along with its revenue
// reports. A field nothing has written yet is absent (not an empty text).
#include <optional>
#include <string>

class AdsPosition {
public:
    AdsPosition() = delete;

    static const std::string none;
    static std::optional<std::string> positionBanner;  // never written: banner reports carry none
    static std::optional<std::string> positionMRec;  // never written either
    static std::optional<std::string> positionAppOpen;  // "app_paused" from the first pause on
    static std::optional<std::string> positionInterstitial;
    static std::optional<std::string> positionRewarded;
};
