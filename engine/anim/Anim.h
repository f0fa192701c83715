#pragma once
// The animation pass: animators evaluate, then aim IK solves, at the animate stage of every frame
// (after the tweens, which engine/tween installs).
namespace engine {

class Anim {
public:
    // Adds the animator and IK passes to the animate stage, once.
    static void Install();
    // Removes them again (tests).
    static void Reset();
};

// Registers Animator and AimIK with their template fields.
void RegisterAnimComponents();

}  // namespace engine
