#pragma once
// The base of the playable heroes in a level: the selected skin, the end-of-level reactions, facing the
// side the player aims at, and the return to idle.
#include "core/Enums.h"
#include "level/characters/Character.h"

namespace Characters {

class Hero : public Character {
public:
    // True while the hero faces the other way (turned 180 degrees about the vertical axis).
    bool flip = false;

    // Dresses the hero in the selected hero's current skin.
    void UseSkin();
    void Angry();
    virtual void Happy();
    void Flip(bool value);
    void SetDefaultAnimation();
    virtual void PrepareWeapon() = 0;
};

}  // namespace Characters
