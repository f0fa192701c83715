#pragma once
// The Lenshead hostage: shocked, with an electric flash, where other hostages cry.
#include "engine/async/Coroutine.h"
#include "level/characters/Hostage.h"

namespace Characters {

class LensheadHostage : public Hostage {
protected:
    void OnStart() override;
    void OnCallForHelp() override;

private:
    engine::Task<> Shock();
};

}  // namespace Characters
