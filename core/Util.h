#pragma once
// Static helpers around the saved game-data record in GlobalVariable: load, save, coin and rifle-shot
// changes, per-hero records, level counts, coins by stars, screen shape and analytics level names.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Enums.h"
#include "core/GameData.h"
#include "core/HeroGameData.h"

namespace Utils {

class Util {
public:
    Util() = delete;

    // The one key the record is stored under.
    static constexpr const char* GameDataKey = "gameData";

    // Sets GlobalVariable::GameData from the store, or to the default record of a new player (not saved
    // here). Every record it yields holds a Duskhand hero record.
    static void LoadGameData();
    // Stores GlobalVariable::GameData whole under GameDataKey.
    static void SaveGameData();

    // Add (or, when negative, take away) and raise the change event; nothing is saved.
    static void UpdateCoinsValue(int32_t value);
    static void UpdateSniperRifleSlotValue(int32_t value);

    // The first record of the hero in GlobalVariable::GameData's list; null when there is none. The
    // pointer is valid until the list next grows.
    static HeroGameData* GetCurrentHeroGameData();
    static HeroGameData* GetHeroGameData(::Hero hero);

    // The number of the record's level entries, 1 when its level list is absent; the selected hero's
    // record when none is given.
    static int32_t GetMaxLevelUnlocked(const HeroGameData* heroGameData = nullptr);
    // 10, 20, 30, 50 coins for 0 to 3 stars; 0 for anything else.
    static int32_t GetCoinByStars(int32_t star);

    // The class of the screen's height-to-width ratio (engine::Screen).
    static ScreenAspectRatio GetScreenAspectRatio();
    static ScreenAspectRatio GetScreenAspectRatio(int width, int height);

    // "<type>_<hero>_Level_<level, at least three digits>", also written to the log.
    static std::string GetLevelLogInfo(std::string_view type, ::Hero hero, int32_t level);

    // The record a new player starts with.
    static GameData CreateDefaultGameData();
    // The hero record that record holds.
    static HeroGameData CreateDefaultHeroGameData();
};

}  // namespace Utils
