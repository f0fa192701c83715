/*
 * Drives a villain's look and moods from the shared character data and the aim controller's event.
 * Start dresses the figure, subscribes OnAim and then waits for one look-around. Scare, dance and
 * look-around share the animation state of the base class, so the delayed look-around checks that
 * state after each wait before it changes anything. Scare and dance go through SetRandomAnimation,
 * which may swap a clip in first.
 */
#include "level/characters/Enemy.h"

#include <stdexcept>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/physics/Physics.h"
#include "level/AimController.h"
#include "level/CharacterManager.h"

namespace Characters {

namespace {

// Null both when there is no manager and when the manager has no data; callers treat the two
// alike.
const Manager::CharacterData* Data() {
    Manager::CharacterManager* manager = Manager::CharacterManager::Instance.Get();
    return manager ? manager->characterData.get() : nullptr;
}

}  // namespace

const char* Enemy::ClipSlotName(CharacterAnimation value) {
    switch (value) {
        case CharacterAnimation::IsDance:
            return "Dance1";
        case CharacterAnimation::IsLookAround:
            return "LookAround1";
        case CharacterAnimation::IsScare:
            return "Scare1";
        case CharacterAnimation::IsLaugh:
            return "Laugh1";
        default:
            throw std::out_of_range("value");
    }
}

void Enemy::Start() { OnStart().Forget(); }

engine::Task<> Enemy::OnStart() {
    GenerateEnemyData();
    if (AimController* aim = AimController::Instance.Get()) {
        aim->OnAimEvent.Subscribe(this, [this](engine::Vector3 from, engine::Vector3 to) { OnAim(from, to); });
    } else {
        engine::LogWarning("Enemy " + gameObject->PathName() + ": no aim controller; it will not react to aiming");
    }
    // The upper bound is exclusive, so the wait is 1, 2, 3 or 4 s.
    co_await LookAroundDelay(1, 5);
}

void Enemy::GenerateEnemyData() {
    const Manager::CharacterData* data = Data();
    if (!data) {
        engine::LogWarning("Enemy " + gameObject->PathName() + ": no character data; template look kept");
        return;
    }
    for (const Manager::EnemyData& entry : data->enemyData) {
        if (entry.villain != type) continue;
        for (auto& ref : Renderers) {
            engine::Renderer* r = ref.Get();
            // The object named "vessko" keeps its template material; the other renderers take the
            // villain's.
            if (r && r->gameObject->name != "vessko") r->sharedMaterial = entry.material;
        }
        return;
    }
}

engine::Task<> Enemy::LookAroundDelay(int from, int to) {
    if (RagDollOn) co_return;
    co_await engine::Delay(engine::Random::Range(from, to));
    // A scare or dance may have begun during the wait, and it must not be replaced.
    if (IsAnimating) co_return;
    SetAnimation(CharacterAnimation::IsLookAround);
    co_await engine::Delay(kLookAroundTime);
    // Ends only its own state: if a scare took over within the 1.3 s, OldAnimation no longer names
    // the look-around and the scare goes on.
    if (IsAnimating && OldAnimation == "IsLookAround") SetAnimation(CharacterAnimation::IsIdle);
}

void Enemy::OnAim(engine::Vector3 from, engine::Vector3 to) {
    const engine::Vector3 origin(from.x, from.y, 0.0f);
    const engine::Vector3 direction(to.x - from.x, to.y - from.y, 0.0f);
    // Only its own body matters: the ray is tested against that alone.
    const engine::BoxCollider* body = BoxCollider.Get();
    const bool crossed = body && engine::Physics::RaycastMeets(*body, origin, direction, kAimRayLength);
    if (crossed) {
        // The flag makes this act on the change only: while the line stays on the body, further
        // aim events neither draw a new clip nor repeat the cry. Idle is likewise set once, when
        // the line leaves.
        if (_isPlayScare) return;
        _isPlayScare = true;
        SetRandomAnimation(CharacterAnimation::IsScare);
        PlayCharacterSfx(Sfx::CharacterScare, 0.5f);
    } else if (_isPlayScare) {
        _isPlayScare = false;
        SetAnimation(CharacterAnimation::IsIdle);
    }
}

void Enemy::SetRandomAnimation(CharacterAnimation value) {
    engine::Animator* animator = Animator.Get();
    if (!animator) return;
    std::vector<const Manager::CharacterAnimationData*> variants;
    if (const Manager::CharacterData* data = Data())
        for (const Manager::CharacterAnimationData& entry : data->enemyAnimationData)
            if (entry.type == value) variants.push_back(&entry);
    // Without a variant for the state, the figure stays in the state it has.
    if (variants.empty()) return;
    if (variants.size() > 1) {
        // Three variants give an index of 0, 1 or 2. The override must be in place before
        // SetAnimation turns the state on; a single variant is not swapped in, and the slot plays
        // the clip it already holds.
        const auto* picked = variants[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(variants.size())))];
        animator->SetOverride(ClipSlotName(value), picked->clip);
    }
    SetAnimation(value);
}

void Enemy::Dance() {
    if (RagDollOn) return;
    SetRandomAnimation(CharacterAnimation::IsDance);
    PlayCharacterSfx(Sfx::EnemyHappy, 1.0f);
}

}  // namespace Characters
