#pragma once
// A civilian the player must not hit: dressed by its civilian type, it calls for help every few seconds
// with its help-me sign shown, cheers on a win and despairs on a loss.
// In template files the civilian type is the field "civilian" (its number), since "type" names the component.
#include "core/Enums.h"
#include "engine/async/Coroutine.h"
#include "engine/base/Object.h"
#include "engine/scene/GameObject.h"
#include "level/characters/Character.h"

namespace Characters {

class Hostage : public Character {
public:
    static constexpr int kCallMinSeconds = 2;
    static constexpr int kCallMaxSeconds = 5;  // exclusive
    static constexpr double kCallTime = 1.3;

    Civilian type = Civilian::Ostrel;
    // The help-me sign placed on the hostage by the level manager; none until then.
    engine::Ref<engine::GameObject> helpMeSprite;

    void Start() override;
    void Happy();
    void Hopeless();
    void Scare();

protected:
    // The start handler: dress, begin the call-for-help loop, show the sign.
    virtual void OnStart();
    void GenerateCivilianData();
    // The loop behind Cry and Shock: every 2 to 4 s, `state` for 1.3 s with the sign shown.
    engine::Task<> CallForHelp(CharacterAnimation state);
    // Called right after the loop sets its state (the shock's electric flash).
    virtual void OnCallForHelp() {}
    void ShowHelpMe(bool show);

private:
    engine::Task<> Cry();
};

}  // namespace Characters
