#pragma once
// The one saved game-data record, saved and loaded whole (Utils::Util). Field names are the saved form's
// names.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Constants.h"
#include "core/DateTime.h"
#include "core/Enums.h"
#include "core/HeroGameData.h"

struct GameData {
    // A bare record: no hero list yet (the default record of a new player is made by Utils::Util).
    GameData();

    int32_t Coins = Constants::DefaultCoins;
    int32_t SniperRifleSlot = Constants::DefaultSniperRifleSlot;
    bool DisableAds = false;
    // The minimum means the game was never started.
    DateTime FirstTouchDateTime = DateTime::MinValue();
    Hero SelectedHero = Hero::Duskhand;
    // One record per owned hero, in the order added.
    std::optional<std::vector<HeroGameData>> ListHeroGameData;
    bool MusicEnable = true;
    bool SoundEnable = true;
    bool VibrateEnable = true;
    bool BloodEffectEnable = true;
    bool ShowNewHeroUnlocked = false;
    bool ShowContinueHero = false;
    bool HighlightNextHeroPreviewButton = false;

    friend bool operator==(const GameData&, const GameData&) = default;
};
