#pragma once
// The saved form of the game-data record: fields by name, enumerations as numbers, an absent list as
// null and an empty one as [], the first-touch time as local "YYYY-MM-DDTHH:MM:SS".
#include <nlohmann/json.hpp>

#include "core/GameData.h"

class GameDataJson {
public:
    GameDataJson() = delete;

    static nlohmann::json ToJson(const GameData& data);
    static nlohmann::json ToJson(const HeroGameData& data);
    static nlohmann::json ToJson(const LevelData& data);

    // Never fails. A missing field keeps its default silently; a field that cannot be read (wrong type,
    // out of range, bad date, unknown hero) keeps its default (Duskhand for a hero) with one error line
    // naming it; unknown fields are ignored. Adds no hero record (see Utils::Util::LoadGameData).
    static GameData FromJson(const nlohmann::json& json);
};
