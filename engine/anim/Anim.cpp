/*
 * Connects the animation components to the engine: two hooks for the frame loop and two type
 * descriptions for the registry. The hook ids live in file-level variables where 0 means not
 * installed, so Install and Reset can each be called repeatedly.
 */
#include "engine/anim/Anim.h"

#include "engine/anim/AimIK.h"
#include "engine/anim/Animator.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/scene/Registry.h"

namespace engine {
namespace {
HookId g_animators = 0;
HookId g_ik = 0;
}  // namespace

void Anim::Install() {
    // One id stands for both hooks, as they are set and cleared together.
    if (g_animators) return;
    // The frame time is read inside the hook, so each run gets the current value.
    g_animators = AddFrameHook(FrameStage::Animate, [] { Animator::EvaluateAll(Time::deltaTime()); }, Animator::kHookOrder);
    g_ik = AddFrameHook(FrameStage::Animate, [] { AimIK::SolveAll(); }, AimIK::kHookOrder);
}

void Anim::Reset() {
    if (g_animators) RemoveFrameHook(g_animators);
    if (g_ik) RemoveFrameHook(g_ik);
    g_animators = g_ik = 0;
}

void RegisterAnimComponents() {
    Reflect<Animator>("Animator").Field("controller", &Animator::controller).Field("speed", &Animator::speed);
    Reflect<AimIK>("AimIK")
        .Field("target", &AimIK::target)
        .Field("targetPoint", &AimIK::targetPoint)
        .Field("useTargetPoint", &AimIK::useTargetPoint)
        .Field("positionWeight", &AimIK::positionWeight)
        .Field("bones", &AimIK::bones)
        .Field("aimTransform", &AimIK::aimTransform)
        .Field("axis", &AimIK::axis)
        .Field("iterations", &AimIK::iterations);
}

}  // namespace engine
