/*
 * Runs drag aiming for two heroes and keeps the projectiles they fire. Update passes the frame to
 * DuskhandAim or VoltcladAim, which handle press, hold and release: a press sets `_isHolding` and
 * readies the weapon, a held frame recomputes `_from` and `_to`, and a release hands the first
 * unused projectile to the hero. `_to` carries over between frames, because the pull-back follows
 * the direction of the frame before. GenerateWeapons sizes the pool by the loaded level, so a
 * level must be loaded first.
 */
#include "level/AimController.h"

#include <stdexcept>
#include <string>

#include "core/GlobalVariable.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "level/GameManager.h"
#include "level/Level.h"
#include "level/LevelManager.h"
#include "level/characters/Duskhand.h"
#include "level/characters/Hero.h"
#include "level/characters/Voltclad.h"

using engine::Vector3;

namespace {

// Held frames give `_from` and `_to` this same z, so the distance between them is measured in the
// plane alone.
constexpr float kAimZ = -9.0f;
// Distance the aim point is pulled back from the pointer, along the previous aim direction.
constexpr float kPullBack = 2.2f;
// Where the line starts, from the hand; its length past the aim point.
constexpr float kLineStart = 0.5f;
constexpr float kLineLength = 50.0f;
// With the line's start at 0.5 from the hand, the line shows only when the aim point is more than
// 1.0 away: at 0.9 the test reads 0.5 >= 0.4 and the frame is in the dead zone.
constexpr float kDuskhandDeadZone = 0.5f;
// Voltclad's line: the dead zone's margin (0.6 from the hand with the line's start) and its cap.
constexpr float kVoltcladDeadZone = 0.1f;
constexpr float kVoltcladLineCap = 3.0f;

Vector3 Unit(const Vector3& v) { return engine::Normalized(v); }

// Null when there is no level manager, no loaded level or no live level object; callers test for
// it.
Level* LoadedLevel() {
    Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
    return lm && lm->HasLevel() ? lm->currentLevel.Get() : nullptr;
}

}  // namespace

void AimController::Awake() {
    // The first controller to wake takes the slot; a later one leaves it alone while it is set.
    if (!Instance) Instance = this;
    _camera = engine::Camera::main();
}

void AimController::Update() {
    if (!active) return;
    // A press over the UI starts no hold, so dragging on from it does not aim; a new press is
    // needed.
    if (engine::Input::GetMouseButtonDown(0) && !CheckAimAvailable()) return;
    if (Level* level = LoadedLevel()) {
        const uint32_t shots = Manager::GameManager::Instance ? Manager::GameManager::Instance->shootCount : 0;
        // With maxShoot 3, aiming ends once shootCount is 3. Before the first shot the limit is
        // not applied.
        if (shots != 0 && static_cast<int64_t>(shots) >= level->maxShoot) return;
    }
    switch (GlobalVariable::GameData.SelectedHero) {
    case Hero::Duskhand:
        DuskhandAim();
        break;
    case Hero::Voltclad:
        VoltcladAim();
        break;
    // This hero does not aim by dragging here, and GetWeaponPrefab gives it no projectile either.
    case Hero::Loomstrider:
        break;
    default:
        throw std::out_of_range("SelectedHero");
    }
}

// Ends a drag without firing: with `_isHolding` cleared, the release that follows is ignored. The
// pool and the aim-point clone stay.
void AimController::DisableAim() {
    active = false;
    if (lineRenderer) lineRenderer->SetPositionCount(0);
    if (aimPoint) aimPoint->SetActive(false);
    if (aimArrow) aimArrow->SetActive(false);
    _isHolding = false;
}

bool AimController::CheckAimAvailable() const { return !engine::EventSystem::IsPointerOverGameObject(); }

Vector3 AimController::PointerWorld() const {
    engine::Camera* cam = _camera.Get();
    // Falls back to the current main camera when the one taken at wake no longer resolves. With no
    // camera at all the raw screen position is returned.
    if (!cam) cam = engine::Camera::main();
    if (!cam) return engine::Input::mousePosition();
    return cam->ScreenToWorldPoint(engine::Input::mousePosition());
}

// Creates the clone on first use and returns the same object afterwards, until DestroyWeapons
// drops it.
engine::GameObject* AimController::CloneAimPoint() {
    if (engine::GameObject* clone = _aimPointClone.Get()) return clone;
    engine::GameObject* clone = engine::GameObject::Create("cloneAimPoint");
    if (engine::GameObject* point = aimPoint.Get()) {
        const Vector3 p = point->transform->position();
        clone->transform->SetPosition(Vector3(p.x, p.y, 0));
        clone->transform->SetRotation(point->transform->rotation());
        clone->transform->SetLocalScale(point->transform->localScale());
    }
    clone->transform->SetParent(transform, true);
    _aimPointClone = clone;
    return clone;
}

void AimController::FlipHero(Characters::Hero* hero) {
    if (!hero) return;
    const float heroX = hero->transform->position().x;
    // Flip is called only when the facing has to change. An aim point exactly at the hero's x
    // counts as the unflipped side.
    if (_to.x >= heroX && hero->flip) hero->Flip(false);
    if (_to.x < heroX && !hero->flip) hero->Flip(true);
}

void AimController::DuskhandAim() {
    Characters::Duskhand* hero = Characters::Duskhand::Instance.Get();
    if (!hero) {
        Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
        // An empty slot is filled from the level's current hero, and aiming begins in the next
        // frame. If that hero is of another class, the cast gives null and nothing is aimed.
        Characters::Duskhand::Instance = lm ? dynamic_cast<Characters::Duskhand*>(lm->currentHero.Get()) : nullptr;
        return;
    }
    if (hero->isThrowing) return;

    if (engine::Input::GetMouseButtonDown(0)) {
        _isHolding = true;
        if (aimPoint) aimPoint->SetActive(true);
        hero->PrepareWeapon();
        engine::GameObject* clone = CloneAimPoint();
        hero->ControlAimIK(clone->transform);
    }
    if (!_isHolding) return;

    if (engine::Input::GetMouseButton(0)) {
        engine::Transform* hand = hero->handPosition.Get();
        const Vector3 handPos = hand ? hand->position() : hero->transform->position();
        _from = Vector3(handPos.x, handPos.y, kAimZ);
        const Vector3 w = PointerWorld();
        // `_to` is still the previous frame's aim point here, while `_from` is already the new
        // hand point. The pull-back is 1 / 2.2, about 0.45 units: with the hand at x 0, the
        // pointer at x 5 and the direction along +x, `_to.x` becomes about 4.55.
        const Vector3 d = Unit(_to - _from);
        _to = w - d / kPullBack;
        engine::GameObject* clone = CloneAimPoint();
        clone->transform->SetLocalPosition(Vector3(_to.x, _to.y, 0));
        _to.z = kAimZ;
        if (aimPoint) aimPoint->transform->SetLocalPosition(_to);
        const Vector3 e = Unit(_to - _from);
        hero->CheckAndIncreaseAimIKPosWeight();
        const Vector3 p(_from.x + kLineStart * e.x, _from.y + kLineStart * e.y, kAimZ);
        if (engine::Distance(_from, p) >= engine::Distance(_from, _to) - kDuskhandDeadZone) {
            if (lineRenderer) lineRenderer->SetPositionCount(0);
            if (aimPoint) aimPoint->transform->SetLocalPosition(Vector3(w.x, w.y, kAimZ));
            clone->transform->SetLocalPosition(Vector3(w.x, w.y, 0));
            hero->DecreaseAimIKPosWeight();
        } else {
            const Vector3 q(_to.x + kLineLength * e.x, _to.y + kLineLength * e.y, kAimZ);
            if (lineRenderer) {
                lineRenderer->SetPositionCount(2);
                lineRenderer->SetPosition(0, p);
                lineRenderer->SetPosition(1, q);
            }
            // Listeners get the far end of the drawn line, 50 units past the aim point, and not
            // `_to` itself. Dead-zone frames raise nothing.
            if (OnAimEvent.HasSubscribers()) OnAimEvent.Invoke(_from, q);
            FlipHero(hero);
        }
    }

    // The line is not consulted here, unlike in VoltcladAim: a release inside the dead zone also
    // throws toward the latest `_to`.
    if (_isHolding && engine::Input::GetMouseButtonUp(0)) {
        _isHolding = false;
        if (aimPoint) aimPoint->SetActive(false);
        if (lineRenderer) lineRenderer->SetPositionCount(0);
        Weapons::Weapon* weapon = GetWeapon();
        // With the pool used up a throw would count a shot that flies nowhere.
        if (!weapon) {
            engine::LogWarning("AimController: no projectile left in the pool; nothing thrown");
            return;
        }
        hero->Throw(engine::Vector2(_to.x, _to.y), weapon);
    }
}

void AimController::VoltcladAim() {
    Characters::Voltclad* hero = Characters::Voltclad::Instance.Get();
    if (!hero) {
        Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
        Characters::Voltclad::Instance = lm ? dynamic_cast<Characters::Voltclad*>(lm->currentHero.Get()) : nullptr;
        return;
    }
    if (hero->isShooting) return;

    if (engine::Input::GetMouseButtonDown(0)) {
        _isHolding = true;
        if (aimPoint) aimPoint->SetActive(true);
        hero->PrepareWeapon();
        engine::GameObject* clone = CloneAimPoint();
        // The returned task is let go and not awaited, so the rest of this frame's aiming runs on.
        hero->ControlAimIK(clone->transform).Forget();
    }
    if (!_isHolding) return;

    if (engine::Input::GetMouseButton(0)) {
        engine::Transform* hand = hero->handPosition.Get();
        const Vector3 handPos = hand ? hand->position() : hero->transform->position();
        _from = Vector3(handPos.x, handPos.y, kAimZ);
        const Vector3 w = PointerWorld();
        // Unlike DuskhandAim, this method does not recompute the direction after moving `_to`: the
        // line's start, the cap and the force are all built from this one.
        const Vector3 d = Unit(_to - _from);
        _to = Vector3(w.x - d.x / kPullBack, w.y - d.y / kPullBack, kAimZ);
        hero->CheckAndIncreaseAimIKPosWeight();
        engine::GameObject* clone = CloneAimPoint();
        const Vector3 p(_from.x + kLineStart * d.x, _from.y + kLineStart * d.y, kAimZ);
        // With no previous direction (the last aim point lay exactly on the hand) there is no cap to
        // measure the force against: the frame counts as inside the dead zone.
        const bool noDirection = engine::SqrMagnitude(d) == 0.0f;
        // With no direction, `c` below would fall on `_from` and the force would be divided by
        // zero, so this test has to come first.
        if (noDirection || engine::Distance(_from, p) >= engine::Distance(_from, _to) - kVoltcladDeadZone) {
            if (lineRenderer) lineRenderer->SetPositionCount(0);
            if (aimPoint) aimPoint->transform->SetLocalPosition(Vector3(w.x, w.y, kAimZ));
            clone->transform->SetLocalPosition(Vector3(w.x, w.y, 0));
            if (aimArrow) aimArrow->SetActive(false);
            hero->DecreaseAimIKPosWeight();
        } else {
            const Vector3 c = _from + kVoltcladLineCap * d;
            // The line ends at the aim point or 3 units from the hand, whichever is nearer: an aim
            // point 2 units away is used as it is, one 5 units away is replaced by `c`.
            const bool capped = engine::Distance(c, _from) < engine::Distance(_to, _from);
            const Vector3 e = capped ? c : _to;
            // Grows with the line's length up to the cap: 0.6 units give about 2.2, 1.5 units give
            // 3.25, and a capped line gives 5.0.
            _force = engine::Distance(e, _from) / engine::Distance(c, _from) * 3.5f + 1.5f;
            if (lineRenderer) {
                lineRenderer->SetPositionCount(2);
                lineRenderer->SetPosition(0, p);
                lineRenderer->SetPosition(1, e);
            }
            if (engine::GameObject* arrow = aimArrow.Get()) {
                arrow->SetActive(true);
                arrow->transform->SetLocalPosition(e);
                const Vector3 along = Unit(Vector3(e.x, e.y, kAimZ) - p);
                // A zero vector has no direction to turn to, so the arrow then keeps its last
                // rotation.
                if (engine::SqrMagnitude(along) > 0) arrow->transform->SetUp(along);
            }
            // Below the cap the point sits 0.2 units behind the pointer, where `_to` is about 0.45
            // behind, so it lies a little past the line's end.
            if (aimPoint)
                aimPoint->transform->SetLocalPosition(capped ? _to : Vector3(w.x - d.x / 5, w.y - d.y / 5, kAimZ));
            // The hero's aim target follows the line's end, so it stops at the cap as well.
            clone->transform->SetLocalPosition(Vector3(e.x, e.y, 0));
            // Passes the uncapped `_to`, even when the drawn line stops at the cap.
            if (OnAimEvent.HasSubscribers()) OnAimEvent.Invoke(_from, _to);
            FlipHero(hero);
        }
    }

    if (_isHolding && engine::Input::GetMouseButtonUp(0)) {
        _isHolding = false;
        if (aimPoint) aimPoint->SetActive(false);
        if (aimArrow) aimArrow->SetActive(false);
        if (engine::GameObject* clone = _aimPointClone.Get()) clone->SetActive(false);
        // An empty line means that the latest held frame lay in the dead zone: the shot is called
        // off and no projectile is taken. The count has to be read before the line is cleared
        // below. A missing line renderer calls the shot off too.
        if (!lineRenderer || lineRenderer->positionCount() == 0) {
            hero->SetIdle();
            return;
        }
        lineRenderer->SetPositionCount(0);
        Weapons::Weapon* weapon = GetWeapon();
        // With the pool used up a shot would count a rocket that flies nowhere.
        if (!weapon) {
            engine::LogWarning("AimController: no projectile left in the pool; nothing fired");
            hero->SetIdle();
            return;
        }
        // The dead zone has been ruled out above, so `_force` belongs to the same held frame as
        // `_to`.
        hero->Shoot(engine::Vector2(_to.x, _to.y), _force, weapon);
    }
}

// Chooses by the loaded level's hero, while Update chooses the aiming by SelectedHero; the two
// must name the same hero for the pool to suit the aiming.
engine::Prefab AimController::GetWeaponPrefab() const {
    Level* level = LoadedLevel();
    if (!level) return nullptr;
    switch (level->hero) {
    case Hero::Duskhand:
        return hookdiscPrefab;
    case Hero::Voltclad:
        return rocketPrefab;
    case Hero::Loomstrider:
        return nullptr;
    default:
        throw std::out_of_range("hero");
    }
}

// Hands out the first unused projectile without marking it, so the same one is returned until its
// isUsed is set. Null means that the pool is empty or used up.
Weapons::Weapon* AimController::GetWeapon() const {
    for (const auto& ref : _weapons)
        if (Weapons::Weapon* w = ref.Get(); w && !w->isUsed) return w;
    return nullptr;
}

void AimController::MakeWeapons(const engine::Prefab& prefab, int firstId, int count) {
    if (!prefab) {
        // A count of 0 needs no template, so the warning is kept for projectiles that were really
        // wanted.
        if (count > 0) engine::LogWarning("AimController: no projectile template for this level's hero; the pool stays empty");
        return;
    }
    for (int i = 0; i < count; ++i) {
        engine::GameObject* g = engine::Instantiate(prefab, transform);
        if (!g) return;  // the template's own error line has been written
        g->transform->SetPosition(transform->position());
        g->SetActive(false);
        Weapons::Weapon* w = g->GetComponent<Weapons::Weapon>();
        if (!w) {
            engine::LogError("AimController: projectile template " + prefab->path() + " has no Weapon component");
            // This instance is not in `_weapons` yet, so DestroyWeapons could not reach it later.
            // Those added before it stay in the pool.
            engine::Destroy(g);
            return;
        }
        // Ids run on from `firstId`: a first id of 3 and a count of 2 give 3 and 4.
        w->id = firstId + i;
        _weapons.emplace_back(w);
    }
}

void AimController::GenerateWeapons() {
    // The old pool goes first, also when no level is loaded, so ids can start from 0 again.
    DestroyWeapons();
    Level* level = LoadedLevel();
    if (!level) {
        engine::LogWarning("AimController.GenerateWeapons: no level loaded");
        return;
    }
    MakeWeapons(GetWeaponPrefab(), 0, level->maxShoot);
}

void AimController::AddWeapons(int number) {
    if (number <= 0) return;
    // The size also counts used projectiles, because entries are not removed one by one, so new
    // ids do not repeat old ones.
    MakeWeapons(GetWeaponPrefab(), static_cast<int>(_weapons.size()), number);
}

void AimController::DestroyWeapons() {
    // Comes before the empty-pool return, so the clone goes even when no projectile was ever made.
    if (engine::GameObject* clone = _aimPointClone.Get()) engine::Destroy(clone);
    _aimPointClone = nullptr;
    if (_weapons.empty()) return;
    for (const auto& ref : _weapons)
        if (Weapons::Weapon* w = ref.Get()) engine::Destroy(w->gameObject);
    _weapons = {};
}
