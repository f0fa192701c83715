#pragma once
// Places the game's short-lived effects, each a child of the object it belongs to so that it moves with
// it: blood where a figure is hurt (only while the blood switch is on), a death marker on a figure that
// dies, dust where a disc hits the ground, and an electric flash on a shocked hostage.
#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/base/MathEx.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Manager {

class VfxManager : public engine::Behaviour {
public:
    static inline engine::Ref<VfxManager> Instance;

    engine::Prefab bloodEffect;
    engine::Prefab deadEffect;
    engine::Prefab smokeEffect;
    engine::Prefab electricEffect;

    void Awake() override;

    // Each returns the effect made, or null (no template, no parent, blood switched off).
    engine::GameObject* AddBloodEffect(engine::Transform* t, engine::Vector3 direction);
    engine::GameObject* AddDeadEffect(engine::Transform* t);
    engine::GameObject* AddDustWhenBulletHitWallEffect(engine::Transform* t, engine::Vector3 pos);
    // The flash lasts 1.3 s of game time; started and forgotten.
    engine::Task<> AddElectricEffect(engine::Transform* t);

private:
    engine::GameObject* Make(const engine::Prefab& prefab, engine::Transform* t, const char* what);
};

}  // namespace Manager
