/*
 * Spawns visual effects under a given transform. The public methods go through Make, which handles
 * a missing parent or template, and then place and scale the result; callers must expect null.
 */
#include "level/VfxManager.h"

#include <string>

#include "core/GlobalVariable.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace Manager {

void VfxManager::Awake() {
    if (!Instance) Instance = this;
}

// A null parent is skipped silently, while an unset template is logged with the name of the
// effect.
engine::GameObject* VfxManager::Make(const engine::Prefab& prefab, engine::Transform* t, const char* what) {
    if (!t) return nullptr;
    if (!prefab) {
        engine::LogWarning(std::string("VfxManager: no ") + what + " template");
        return nullptr;
    }
    return engine::Instantiate(prefab, t);
}

engine::GameObject* VfxManager::AddBloodEffect(engine::Transform* t, engine::Vector3 direction) {
    // The player's blood setting applies to this effect only.
    if (!GlobalVariable::GameData.BloodEffectEnable) return nullptr;
    engine::GameObject* g = Make(bloodEffect, t, "bloodEffect");
    if (g) g->transform->SetRotation(engine::LookRotation(direction, engine::vec::up));
    return g;
}

engine::GameObject* VfxManager::AddDeadEffect(engine::Transform* t) {
    engine::GameObject* g = Make(deadEffect, t, "deadEffect");
    if (!g) return nullptr;
    engine::Vector3 p = g->transform->localPosition();
    // The lift is added to the template's own offset, so a local height of 0 becomes 0.2.
    p.y += 0.2f;
    g->transform->SetLocalPosition(p);
    g->transform->SetLocalScale(engine::Vector3(0.05f));
    return g;
}

engine::GameObject* VfxManager::AddDustWhenBulletHitWallEffect(engine::Transform* t, engine::Vector3 pos) {
    engine::GameObject* g = Make(smokeEffect, t, "smokeEffect");
    if (!g) return nullptr;
    g->transform->SetPosition(pos);
    g->transform->SetLocalScale(engine::Vector3(0.2f));
    return g;
}

engine::Task<> VfxManager::AddElectricEffect(engine::Transform* t) {
    // Held as a reference because the flash may be destroyed along with its parent during the 1.3
    // second wait.
    engine::Ref<engine::GameObject> flash = Make(electricEffect, t, "electricEffect");
    if (!flash) co_return;
    flash->transform->SetLocalPosition(engine::Vector3(0, 0.13f, 1));
    flash->transform->SetLocalScale(engine::Vector3(0.02f));
    co_await engine::Delay(1.3);
    if (engine::GameObject* g = flash.Get()) engine::Destroy(g);
}

}  // namespace Manager
