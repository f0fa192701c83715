#pragma once
// Process-wide state: the live game-data record and the first-session flag.
#include "core/GameData.h"

class GlobalVariable {
public:
    GlobalVariable() = delete;

    // Set by Utils::Util::LoadGameData at start-up; every part of the game reads and changes this one object.
    static ::GameData GameData;
    // True for the whole run in which the record's first-touch time was still unset at start-up.
    static bool IsFirstSession;
};
