#pragma once
// Lets a button pulse (its animator) in the first session until it is clicked; in a later session the
// pulse is stopped as soon as the component starts. Stopping puts the authored scale back.
#include "engine/anim/Animator.h"
#include "engine/async/Behaviour.h"
#include "engine/base/MathEx.h"
#include "engine/base/Object.h"
#include "engine/ui/Button.h"

namespace Ui {

class HighLightButton : public engine::Behaviour {
public:
    // All three taken when it wakes.
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Button> _button;
    engine::Vector3 _initScale{1, 1, 1};

    void Awake() override;
    void Start() override;

    // Stops the pulse: the animator off, the scale back to the one it woke with.
    void DisableAnimator();
};

}  // namespace Ui
