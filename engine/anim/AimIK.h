#pragma once
// Aim IK: turns a chain of bones so that an aim axis points at a target, on top of the animated pose.
// Solved once per frame at the animate stage, after the animators. Each pass turns the bones from the
// first (root) to the last, each by its weight's share of what is still missing; the result is blended
// with the pose before the IK by positionWeight (0 leaves the pose as the animator set it, 1 aims fully).
// The IK never accumulates: a bone that nothing else wrote since the last solve starts again from the
// rotation it had before the IK touched it.
#include <vector>

#include "engine/base/MathEx.h"
#include "engine/scene/Component.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Transform.h"

namespace engine {

struct AimBone {
    Ref<Transform> transform;
    float weight = 1;  // 0..1: how much of the missing turn this bone takes

    static void Reflect(StructFields<AimBone>& f) { f.Field("transform", &AimBone::transform).Field("weight", &AimBone::weight); }
};

class AimIK : public Component {
public:
    // Place of the IK pass within the animate stage.
    static constexpr int kHookOrder = 300;

    Ref<Transform> target;            // aimed at while it lives
    Vector3 targetPoint{0, 0, 0};     // world point aimed at when useTargetPoint and no target
    bool useTargetPoint = false;
    float positionWeight = 1;         // 0..1
    std::vector<AimBone> bones;       // root first
    Ref<Transform> aimTransform;      // whose axis is aimed; the last bone when none
    Vector3 axis{1, 0, 0};            // in aimTransform's local space
    int iterations = 4;

    AimIK();
    ~AimIK() override;

    // The world point aimed at; false when there is none (no live target, no target point).
    bool GetTargetPosition(Vector3& out) const;
    // One solve; the animate stage calls it for every active, enabled component in creation order.
    void Solve();
    static void SolveAll();

    // Gives the bones back the pose they had before the IK, unless something else has moved them since.
    void OnDisable() override;

private:
    struct Cache {
        Ref<Transform> bone;
        Quaternion base{1, 0, 0, 0};     // local rotation before the IK
        Quaternion written{1, 0, 0, 0};  // what the IK last wrote
        bool hasWritten = false;
    };
    std::vector<Cache> cache_;
};

}  // namespace engine
