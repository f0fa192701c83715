#pragma once
// Keeps a button out of sight for its first 2 seconds: hidden when it starts, shown again 2 seconds of
// game time later. A task rather than a routine, because hiding the object would end a routine.
#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"

namespace Ui {

class ButtonAppearLater : public engine::Behaviour {
public:
    static constexpr double kDelay = 2.0;

    void Start() override;

private:
    engine::Task<> AppearLater();
};

}  // namespace Ui
