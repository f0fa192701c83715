#pragma once
// The base of the playable heroes in a level: the selected skin, the end-of-level reactions, facing the
// side the player aims at, and the return to idle.
#include "core/Enums.h"
#include "engine/tween/Tween.h"
#include "level/characters/Character.h"

namespace engine {
class AimIK;
}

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

protected:
    // v / |v|, or zero when v is too short to have a direction.
    static engine::Vector2 Unit(const engine::Vector2& v);
    // A tween of the aim component's position weight.
    static engine::Tween TweenWeight(engine::AimIK* ik, float to, float duration);
};

}  // namespace Characters
