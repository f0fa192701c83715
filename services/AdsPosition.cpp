/*
 * Storage for the shared placement texts; the optional ones start without a value, which differs
 * from holding "none".
 */
#include "services/AdsPosition.h"

const std::string AdsPosition::none = "none";
std::optional<std::string> AdsPosition::positionBanner;
std::optional<std::string> AdsPosition::positionMRec;
std::optional<std::string> AdsPosition::positionAppOpen;
std::optional<std::string> AdsPosition::positionInterstitial;
std::optional<std::string> AdsPosition::positionRewarded;
