/*
 * Components enter a static list when constructed and leave it when destroyed; SolveAll walks that
 * list. Solve settles each bone's base rotation, puts the bases back, turns the bones in world
 * space, then blends and records what it wrote. That record in cache_ links one solve to the next,
 * as comparing against it tells a new pose from the IK's own output.
 */
#include "engine/anim/AimIK.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {
std::vector<AimIK*>& Live() {
    static std::vector<AimIK*> live;
    return live;
}
}  // namespace

AimIK::AimIK() { Live().push_back(this); }

AimIK::~AimIK() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool AimIK::GetTargetPosition(Vector3& out) const {
    if (Transform* t = target.Get()) {
        out = t->position();
        return true;
    }
    if (useTargetPoint) {
        out = targetPoint;
        return true;
    }
    return false;
}

void AimIK::Solve() {
    // Cache entries follow the bone list; one that now names another transform starts afresh.
    cache_.resize(bones.size());
    // Runs before the goal is looked up, so the bases follow the animated pose even while there is
    // nothing to aim at.
    for (size_t i = 0; i < bones.size(); ++i) {
        Cache& c = cache_[i];
        Transform* t = bones[i].transform.Get();
        if (c.bone.Get() != t) c = Cache{t, {1, 0, 0, 0}, {1, 0, 0, 0}, false};
        if (!t) continue;
        const Quaternion now = t->localRotation();
        if (!c.hasWritten || now != c.written) c.base = now;  // the animator (or game code) set a new pose
    }

    Vector3 goal;
    if (!GetTargetPosition(goal)) return;
    const float w = Clamp01(positionWeight);
    // All bases go back before any bone turns, because a bone's world position depends on its
    // parents.
    for (size_t i = 0; i < bones.size(); ++i)
        if (Transform* t = bones[i].transform.Get()) t->SetLocalRotation(cache_[i].base);

    Transform* aim = aimTransform.Get();
    for (size_t i = bones.size(); !aim && i > 0; --i) aim = bones[i - 1].transform.Get();
    const Vector3 localAxis = Normalized(axis);
    if (w > 0 && aim && SqrMagnitude(localAxis) > 0) {
        for (int pass = 0; pass < std::max(1, iterations); ++pass) {
            for (const AimBone& b : bones) {
                Transform* t = b.transform.Get();
                const float bw = Clamp01(b.weight);
                if (!t || bw <= 0) continue;
                // Turn the bone so that the aim ray, carried as far as the target, passes through it.
                const Vector3 pivot = t->position();
                // Read again for each bone, since turning the one before may have moved the aim
                // transform.
                const Vector3 from = aim->position();
                const Vector3 dir = aim->rotation() * localAxis;
                // With the pivot at the origin, the aim at (0,1,0) facing +x and the goal at
                // (0,4,0), the distance is 3 and reach is (3,1,0). The turn onto (0,4,0) is about
                // 72 degrees.
                const Vector3 reach = from + dir * Distance(from, goal) - pivot;
                Quaternion turn = FromToRotation(reach, goal - pivot);
                if (bw < 1) turn = Slerp(Identity(), turn, bw);
                t->SetRotation(glm::normalize(turn * t->rotation()));
            }
        }
    }
    for (size_t i = 0; i < bones.size(); ++i) {
        Transform* t = bones[i].transform.Get();
        if (!t) continue;
        Cache& c = cache_[i];
        const Quaternion q = w >= 1 ? t->localRotation() : Slerp(c.base, t->localRotation(), w);
        t->SetLocalRotation(q);
        // Read back rather than copied from q, so the exact comparisons in the next Solve and in
        // OnDisable hold even if the transform stores a slightly different value.
        c.written = t->localRotation();
        c.hasWritten = true;
    }
}

void AimIK::OnDisable() {
    for (Cache& c : cache_) {
        Transform* t = c.bone.Get();
        if (t && c.hasWritten && t->localRotation() == c.written) t->SetLocalRotation(c.base);
        // Makes the next Solve take the rotation it finds as the new base.
        c.hasWritten = false;
    }
}

void AimIK::SolveAll() {
    auto& live = Live();
    for (size_t i = 0; i < live.size(); ++i) {
        AimIK* ik = live[i];
        if (!ik->awoken() || !ik->isActiveAndEnabled()) continue;
        World::Call(ik, "aim IK solve", [&] { ik->Solve(); });
    }
}

}  // namespace engine
