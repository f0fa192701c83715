#pragma once
// `--level HERO:N`: plays one level straight from the command line, without the loading and home
// screens — the services start in the loading screen's order, the main scene's play part is loaded and
// the game manager selects the level.
#include <string>

#include <nlohmann/json.hpp>

#include "core/Enums.h"

class LevelHarness {
public:
    LevelHarness() = delete;

    // The main scene that holds the play part.
    static constexpr const char* kMainScene = "Main";

    // "Duskhand:3" → Duskhand, 3. False with a one-line reason for anything else (an unknown hero,
    // a level number that is not a whole number of at least 1).
    static bool Parse(const std::string& arg, ::Hero& hero, int& level, std::string& error);
    // Selects the hero, starts advertising, analytics and remote configuration, loads the main scene and
    // selects the level. The saved record must already be loaded.
    static void Start(::Hero hero, int level);
    // A normal start: once the loading screen has opened "Main", play the selected hero's current level.
    static void PlayWhenMainIsUp();
};

// The level keys of the state dump: level, shootCount, missingShootCount, enemyDieCount, finishLevel,
// outcome, stars, figures.
void WriteLevelState(nlohmann::json& state);
