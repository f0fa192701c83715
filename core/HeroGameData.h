#pragma once
// One hero's progress. Field names are the saved form's names; an absent list (never created) is kept
// apart from an empty one.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Enums.h"
#include "core/LevelData.h"

struct HeroGameData {
    // The field shadows the enumeration's name inside this struct, hence the qualified type.
    ::Hero Hero = ::Hero::Duskhand;
    bool IsUnlock = false;
    int32_t CurrentSkinId = 0;
    int32_t CurrentLevelId = 1;  // the next level to play, counted from 1
    std::optional<std::vector<int32_t>> UnlockedSkins;
    // One record per level won or skipped, in the order first recorded.
    std::optional<std::vector<LevelData>> ListLevelData;

    friend bool operator==(const HeroGameData&, const HeroGameData&) = default;
};
