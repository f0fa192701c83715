#pragma once
// A villain of a level: dressed by its villain type, scared while the aim line crosses it, looks around
// now and then, dances when the player loses. Several clips of one state are swapped in at random.
// In template files the villain type is the field "villain" (its number), since "type" names the component.
#include "core/Enums.h"
#include "engine/async/Coroutine.h"
#include "engine/base/MathEx.h"
#include "level/characters/Character.h"

namespace Characters {

class Enemy : public Character {
public:
    static constexpr double kLookAroundTime = 1.3;
    static constexpr float kAimRayLength = 100.0f;

    Villain type = Villain::Grinmask;

    void Start() override;
    // After a whole number of seconds drawn from [from, to), looks around for 1.3 s if it is idle then.
    engine::Task<> LookAroundDelay(int from, int to);
    void Dance();

    bool isPlayScare() const { return _isPlayScare; }
    // The override slot a picked clip of `value` replaces; std::out_of_range ("value") for other states.
    static const char* ClipSlotName(CharacterAnimation value);

private:
    engine::Task<> OnStart();
    void GenerateEnemyData();
    void OnAim(engine::Vector3 from, engine::Vector3 to);
    void SetRandomAnimation(CharacterAnimation value);

    bool _isPlayScare = false;
};

}  // namespace Characters
