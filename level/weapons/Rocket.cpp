/*
 * Flies a rocket and blows it up on contact. Update turns the nose, gathers what the rocket
 * touches, traces the path flown when nothing is touched, and then decides between vanishing,
 * leaving the rocket to a portal, waiting and exploding. Explode cuts cubes, harms figures, pushes
 * metal and sets off explosive blocks, then leaves the hiding to SelfDestruct. The flag _explode
 * stops Update for good, _timer arms the rocket, and _lastPosition must follow every placement so
 * that the trace covers real flight only.
 */
#include "level/weapons/Rocket.h"

#include <string>
#include <vector>

#include "core/CameraShake.h"
#include "core/SoundManager.h"
#include "core/Vibration.h"
#include "engine/base/Log.h"
#include "engine/async/Time.h"
#include "engine/base/Random.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/blocks/TNTBlock.h"
#include "level/characters/Character.h"
#include "level/characters/Enemy.h"
#include "level/cubes/CircleClipper.h"
#include "level/cubes/DestructibleCube.h"

namespace Weapons {

namespace {

// Below this squared length a velocity has no direction to turn the nose to.
constexpr float kStillSquared = 9.9999994e-11f;

void PlaySfx(Sfx sfx, float volume) {
    if (Manager::SoundManager* sm = Manager::SoundManager::Instance.Get()) sm->PlaySfx(sfx, volume);
}

void Shake(float power, float seconds) {
    if (Utils::CameraShake* shake = Utils::CameraShake::Instance.Get()) shake->Shake(power, seconds);
}

}  // namespace

void Rocket::Awake() {
    _rigidbody = GetComponent<engine::Rigidbody>();
    _collider = GetComponent<engine::Collider>();
    _trailRenderer = GetComponent<engine::TrailRenderer>();
    _spriteRenderer = GetComponent<engine::SpriteRenderer>();
    _animator = GetComponentInChildren<engine::Animator>(true);
    _circleClipper = GetComponent<Clipper::CircleClipper>();
    if (Clipper::CircleClipper* clipper = _circleClipper.Get()) clipper->radius = kClipRadius;
}

void Rocket::Start() {
    // The animator's object stays dark until the blast. If the animator sits on the rocket itself,
    // switching it off would hide the rocket.
    if (engine::Animator* a = _animator.Get(); a && a->gameObject != gameObject) a->gameObject->SetActive(false);
}

// The trace restarts from where the rocket is when it is switched on, not from where it was
// hidden.
void Rocket::OnEnable() { _lastPosition = transform->position(); }

std::vector<engine::Collider*> Rocket::Touching() const {
    std::vector<engine::Collider*> touching;
    // The rocket's own collider lies inside the sphere; left in, it would count as a contact in
    // flight.
    for (engine::Collider* c : engine::Physics::OverlapSphere(transform->position(), kContactRadius))
        if (c != _collider.Get()) touching.push_back(c);
    return touching;
}

void Rocket::Shoot(engine::Vector2 pos, engine::Vector2 target) {
    transform->SetLocalPosition(engine::Vector3(pos.x, pos.y, 0));
    gameObject->SetActive(true);
    // Repeated here because a rocket that was already active may get no OnEnable, and the trace
    // would then start from its old place.
    _lastPosition = transform->position();
    if (engine::Rigidbody* rb = _rigidbody.Get())
        rb->AddForce(engine::Vector3(target.x * 0.3f * Force, target.y * 0.3f * Force, 0), engine::ForceMode::Impulse);
    PlaySfx(Sfx::RocketLaunch, 0.25f);
    Shake(0.08f, 0.08f);
    Utils::Vibration::Vibrate(50);
    isUsed = true;
}

void Rocket::Update() {
    if (_explode) return;
    if (engine::Rigidbody* rb = _rigidbody.Get()) {
        const engine::Vector3 v = rb->velocity();
        // A rocket that is nearly still keeps its last heading.
        if (glm::dot(v, v) >= kStillSquared) transform->SetUp(v);
    }
    _timer += static_cast<float>(engine::Time::deltaTime());

    std::vector<engine::Collider*> touching = Touching();
    // An armed rocket covers more than its contact sphere in a frame: a thin surface it crossed in
    // between (a wall's face, the side of a cut cube) would let it through, so the way it came is
    // traced, and a surface met on it is where the rocket touches.
    if (touching.empty() && _timer >= kArmTime) {
        const engine::Vector3 now = transform->position();
        const engine::Vector3 step = now - _lastPosition;
        const float length = glm::length(step);
        // A step no longer than the contact radius leaves the old position inside the current
        // sphere, so nothing was skipped. The test also keeps the division by length away from
        // zero.
        if (length > kContactRadius) {
            // Triggers are left out, so a portal or another trigger area crossed in between does
            // not pull the rocket back.
            for (const engine::RaycastHit& hit :
                 engine::Physics::RaycastAll(_lastPosition, step / length, length, engine::QueryTriggers::Ignore)) {
                if (hit.collider == _collider.Get()) continue;
                // Moving back to the surface and asking again lets the tag rules below treat this
                // like an ordinary contact.
                transform->SetPosition(hit.point);
                touching = Touching();
                break;
            }
        }
    }
    // Taken after a possible move back, so the next trace starts from where the rocket really is.
    _lastPosition = transform->position();
    if (touching.empty()) return;
    // These tags decide only when nothing else is touched: a rocket touching a portal and a wall
    // together goes on to the explosion test. Neither rule waits for the arming time.
    if (touching.size() == 1) {
        const engine::GameObject* only = touching[0]->gameObject;
        if (only->CompareTag("RestrictedArea")) {
            Hide();
            ClearTrail();
            if (!isClone) Miss();
            return;
        }
        // A portal moves or copies the rocket through its own trigger.
        if (only->CompareTag("Teleport") || only->CompareTag("Cloneport")) return;
    }
    // A disc among the contacts holds the explosion back for this frame, whatever else is touched.
    for (engine::Collider* c : touching)
        if (c->gameObject->CompareTag("Hookdisc")) return;
    if (_timer >= kArmTime) Explode();
}

void Rocket::Explode() {
    // Set first, so that Update does nothing more while the rocket waits to be hidden.
    _explode = true;
    _hasKilled = false;
    // The object hidden in Start has to be active before its animation is chosen; variant 2, for
    // example, sets IsExplosion2.
    if (engine::Animator* a = _animator.Get()) a->gameObject->SetActive(true);
    if (engine::SpriteRenderer* sprite = _spriteRenderer.Get()) sprite->SetEnabled(false);
    _explosionVariant = engine::Random::Range(1, 4);
    if (engine::Animator* a = _animator.Get()) a->SetBool("IsExplosion" + std::to_string(_explosionVariant), true);
    // Holds the rocket at the blast point; with its collider off as well, a laser beam no longer
    // meets it.
    if (engine::Rigidbody* rb = _rigidbody.Get()) rb->isKinematic = true;
    if (engine::Collider* c = _collider.Get()) c->SetEnabled(false);

    ClipCubes();

    ClearTrail();
    PlaySfx(Sfx::RocketExplosion, 0.25f);
    Shake(0.25f, 0.1f);
    Utils::Vibration::Vibrate(300);

    const engine::Vector3 center = transform->position();
    // Kept as references, not raw pointers, because the effects on one figure may destroy
    // colliders later in the list; those come back null and are skipped.
    std::vector<engine::Ref<engine::Collider>> caught;
    for (engine::Collider* c : engine::Physics::OverlapSphere(center, Radius)) caught.emplace_back(c);
    for (const auto& ref : caught) {
        engine::Collider* c = ref.Get();
        if (!c) continue;
        engine::GameObject* g = c->gameObject;
        if (g->CompareTag("Enemy") || g->CompareTag("Civilian") || g->CompareTag("Player")) {
            auto* character = g->GetComponent<Characters::Character>();
            if (!character) {
                engine::LogWarning("Rocket: " + g->PathName() + " is tagged " + g->tag + " but has no Character; skipped");
            } else {
                // A figure caught by several colliders is killed and reported once, though the
                // push and the dismembering below run for each of them.
                if (!character->isDead) {
                    character->isDead = true;
                    // Hookdisc reads this flag: a disc that later strikes a part of this body
                    // counts a miss.
                    character->killedByBomb = true;
                    _hasKilled = true;
                    if (Manager::GameManager* gm = Manager::GameManager::Instance.Get()) gm->OnKillCharacter(character);
                }
                character->SetAffectedByExplosion(kCharacterForce, center, Radius);
                // Enemies take the call without a slot; other figures get one that depends on
                // their distance from the blast.
                if (dynamic_cast<Characters::Enemy*>(character))
                    character->DismemberedBody();
                else
                    character->DismemberedBody(DismemberSlot(glm::distance(character->transform->position(), center)));
            }
        }
        if (g->CompareTag("MetalBlock")) {
            if (auto* rb = g->GetComponent<engine::Rigidbody>()) rb->AddExplosionForce(kMetalBlockForce, center, Radius);
        }
        if (g->CompareTag("TNTBlock")) {
            auto* tnt = g->GetComponent<Blocks::TNTBlock>();
            if (!tnt) engine::LogWarning("Rocket: " + g->PathName() + " is tagged TNTBlock but has no TNTBlock; skipped");
            // A block already set off goes up once: a second delay would blast it again.
            else if (!tnt->explode) tnt->ExplodeDelay(0.1f).Forget();
        }
    }
    // A blast that reaches only figures already dead kills nobody: it counts as a miss like an empty
    // one, so that a last rocket spent that way still leads to the outcome check.
    if (!_hasKilled && !isClone) Miss();
    // The rocket's object stays active for the delay, since hiding it now would hide an explosion
    // shown on its child.
    SelfDestruct().Forget();
}

void Rocket::ClipCubes() {
    Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
    if (!lm || !lm->destructibleCubes) return;
    Clipper::CircleClipper* clipper = _circleClipper.Get();
    if (!clipper) {
        // Warns only when there are cubes that should have been cut; a level with an empty list
        // stays quiet.
        if (!lm->destructibleCubes->empty()) engine::LogWarning("Rocket: no CircleClipper on the rocket; no cube is cut");
        return;
    }
    for (const auto& ref : *lm->destructibleCubes)
        if (Clipper::DestructibleCube* cube = ref.Get()) cube->Clip(clipper->GetVertices());
}

int Rocket::DismemberSlot(float distance) {
    const float k = distance / Radius;
    if (k <= 0.3f) return 5;
    if (k <= 0.5f) return 4;
    if (k <= 0.8f) return 3;
    if (k <= 1.0f) return 2;
    return 1;
}

// Skips the arming time: a rocket met by a beam explodes even just after launch.
void Rocket::DestroyByLaser() { Explode(); }

void Rocket::PrepareToTeleport() {
    Hide();
    // Drops the trail points from the entry side, which would otherwise be joined to the exit by a
    // streak.
    ClearTrail();
}

engine::Vector3 Rocket::GetVelocity() const {
    const engine::Rigidbody* rb = _rigidbody.Get();
    // A rocket without a body reports zero velocity, and SetVelocity does nothing for it.
    return rb ? rb->velocity() : engine::vec::zero;
}

void Rocket::SetVelocity(const engine::Vector3& v) {
    if (engine::Rigidbody* rb = _rigidbody.Get()) rb->SetVelocity(v);
}

void Rocket::Hide() { gameObject->SetActive(false); }

void Rocket::ClearTrail() {
    if (engine::TrailRenderer* trail = _trailRenderer.Get()) trail->Clear();
}

// Keeps no record of earlier reports and does not look at isClone; the callers check that, so a
// clone never costs a miss.
void Rocket::Miss() {
    if (Manager::GameManager* gm = Manager::GameManager::Instance.Get()) gm->OnMissingShoot();
}

engine::Task<> Rocket::SelfDestruct() {
    co_await engine::Delay(kSelfDestructDelay);
    // The rocket may have been destroyed during the wait.
    if (gameObject) Hide();
}

}  // namespace Weapons
