/*
 * Each frame Update asks the watch for newcomers and hands them to Enter, which picks out rockets
 * that are not clones. For each one it starts MakeClones, which runs on by itself over later
 * frames and calls CloneRocket twice.
 */
#include "level/portals/ClonePort.h"

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "level/portals/Leaving.h"
#include "level/weapons/Rocket.h"

namespace Blocks {

void ClonePort::Awake() {
    _trigger = GetComponent<engine::CapsuleCollider>();
    if (!_trigger) engine::LogWarning("ClonePort: " + gameObject->PathName() + " has no capsule trigger; nothing goes through it");
}

void ClonePort::Update() {
    engine::CapsuleCollider* trigger = _trigger.Get();
    if (!trigger || !trigger->enabled()) return;
    for (const auto& c : _watch.Entered(*trigger))
        if (engine::Collider* other = c.Get()) Enter(other);
    // This must follow Entered, which compares current positions with the remembered ones;
    // refreshed first, they would show no path travelled.
    _watch.Remember(*trigger);
}

void ClonePort::Enter(engine::Collider* other) {
    if (!other) return;
    auto* rocket = other->gameObject->GetComponent<Weapons::Rocket>();
    // Clones appear where the rocket was, so this portal may see them enter too; the flag stops a
    // chain.
    if (!rocket || rocket->isClone) return;
    MakeClones(rocket).Forget();
}

engine::Task<> ClonePort::MakeClones(engine::Ref<Weapons::Rocket> ref) {
    // Copied before the wait, because the rocket flies on while the first clone must start from
    // its entry state.
    engine::Vector3 pos = ref->transform->position();
    engine::Vector3 velocity = ref->GetVelocity();
    co_await engine::Delay(kCloneDelay);
    // A rocket destroyed meanwhile went with its attempt (the level was left or retried): its clones
    // would fly in the next one.
    if (!ref || IsGoneOrLeaving(ref->gameObject) || IsGoneOrLeaving(gameObject)) co_return;
    CloneRocket(pos, velocity, -kCloneAngle);

    // Sampled at 0.05 s and used at 0.10 s after entry.
    pos = ref->transform->position();
    velocity = ref->GetVelocity();
    co_await engine::Delay(kCloneDelay);
    if (!ref || IsGoneOrLeaving(ref->gameObject) || IsGoneOrLeaving(gameObject)) co_return;
    CloneRocket(pos, velocity, kCloneAngle);
}

void ClonePort::CloneRocket(engine::Vector3 pos, engine::Vector3 velocity, float angle) {
    if (!clonePrefab) {
        engine::LogWarning("ClonePort: " + gameObject->PathName() + " has no clone template; no clone made");
        return;
    }
    engine::GameObject* g = engine::Instantiate(clonePrefab, transform);
    if (!g) return;
    auto* clone = g->GetComponent<Weapons::Rocket>();
    if (!clone) {
        engine::LogWarning("ClonePort: the clone template " + clonePrefab->path() + " has no Rocket; no clone made");
        // The instance already exists under the portal at this point, so it has to be removed
        // again.
        engine::Destroy(g);
        return;
    }
    clone->transform->SetPosition(pos);
    clone->isClone = true;
    clone->SetVelocity(engine::Euler(0, 0, angle) * velocity);
}

}  // namespace Blocks
