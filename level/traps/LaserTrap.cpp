/*
 * Runs a laser hazard by timing its phases, scrolling the beam material and casting a ray on each
 * frame of the on phase. Update scrolls the texture first, then moves the phase clock, then
 * shoots, so the frame that switches the trap on already draws and acts. Shoot passes the beam's
 * ends to DrawLine, which stores them; the next frame's texture scale is computed from those
 * stored ends.
 */
#include "level/traps/LaserTrap.h"

#include <algorithm>
#include <cmath>

#include "engine/async/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Transform.h"
#include "level/GameManager.h"
#include "level/blocks/TNTBlock.h"
#include "level/characters/Character.h"
#include "level/weapons/Weapon.h"

namespace Blocks {

namespace {
void SetActive(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* g = object.Get()) g->SetActive(on);
}
}  // namespace

std::shared_ptr<engine::Texture2D> LaserTrap::DrawBeamTexture() {
    constexpr int kWidth = 64, kHeight = 16;
    auto tex = std::make_shared<engine::Texture2D>(kWidth, kHeight, engine::Color(0, 0, 0, 0));
    tex->name = "LaserBeam";
    tex->wrapMode = engine::TextureWrapMode::Repeat;
    constexpr float kPi = 3.14159265f;
    // The pulse runs from 0.7 between packets to 1.0 at u = 0 and 0.85 at u = 0.5. The stronger
    // packet is centred on the tile's edge, so it joins up across the repeat.
    for (int y = 0; y < kHeight; ++y) {
        const float v = (y + 0.5f) / kHeight - 0.5f;  // across the beam, 0 on its axis
        const float core = std::exp(-(v * v) / (2 * 0.08f * 0.08f));
        const float glow = std::exp(-(v * v) / (2 * 0.22f * 0.22f));
        for (int x = 0; x < kWidth; ++x) {
            const float u = (x + 0.5f) / kWidth;
            // Two packets of energy per repeat, the second weaker, so the scroll reads as motion.
            const float a = std::pow(std::max(0.0f, std::cos(2 * kPi * u)), 6.0f);
            // Cutting the cosine at zero matters because an even power would turn its negative
            // half into a second packet on the opposite side of the tile.
            const float b = 0.5f * std::pow(std::max(0.0f, std::cos(2 * kPi * (u - 0.5f))), 10.0f);
            const float pulse = 0.7f + 0.3f * (a + b);
            const float white = core * pulse;
            // Where white is 0 the colour is the plain red (1, 0.18, 0.22), and white 1 gives pure
            // white. Near the axis glow and core together exceed 1, hence the clamp on alpha.
            const engine::Color c(1.0f, 0.18f + 0.82f * white, 0.22f + 0.78f * white, std::clamp(glow * pulse + 0.5f * white, 0.0f, 1.0f));
            tex->SetPixel(x, y, c);
        }
    }
    tex->Apply();
    return tex;
}

void LaserTrap::Update() {
    PlayLaserAnim();
    if (cycle != 0) {
        _timer += engine::Time::deltaTime();
        // The time past the cycle is dropped, not carried over: with a cycle of 2 and frames of
        // 0.3 s the switch comes at 2.1 s and the next phase starts from 0.
        if (_active && _timer >= cycle) {
            _active = false;
            _timer = 0;
            Disable();
        } else if (!_active && _timer >= cycle) {
            _active = true;
            _timer = 0;
        }
    }
    if (_active) Shoot();
}

void LaserTrap::PlayLaserAnim() {
    engine::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    // The material asset itself: every trap drawn with it scrolls it. A line without one of its own
    // draws with the engine's built-in default, which other renderers share: that one is left alone.
    engine::Material* material = line->sharedMaterial.get();
    if (!material) return;
    // A beam 6 units long shows 2 repeats, so the pulses keep their size whatever the length.
    material->mainTextureScale = engine::Vector2(glm::length(_startPos - _endPos) / kTextureRepeatLength, 1);
    // Only the fraction of the offset shows on a repeating texture; keeping it below one keeps the
    // scroll steady however long the game runs.
    const float x = material->mainTextureOffset.x + engine::Time::deltaTime() * kScrollSpeed;
    // Floor also wraps negative values upward: -0.11 becomes 0.89.
    material->mainTextureOffset.x = x - std::floor(x);
}

void LaserTrap::Shoot() {
    const engine::Vector3 position = transform->position();
    const engine::Vector3 right = transform->right();
    engine::RaycastHit hit;
    // Without a hit there is no surface to mark, so both markers go dark, the start one included.
    if (!engine::Physics::Raycast(position, right, hit) || !hit.collider) {
        DrawLine(position, position + right * kMissLength);
        SetActive(laserEnd, false);
        SetActive(laserStart, false);
        return;
    }
    DrawLine(position, hit.point);
    if (engine::GameObject* start = laserStart.Get()) {
        start->SetActive(true);
        start->transform->SetPosition(position);
    }
    if (engine::GameObject* end = laserEnd.Get()) {
        end->SetActive(true);
        end->transform->SetPosition(hit.point);
    }

    engine::GameObject* other = hit.collider->gameObject;
    if (auto* weapon = other->GetComponent<Weapons::Weapon>()) {
        weapon->DestroyByLaser();
        return;
    }
    if (auto* tnt = other->GetComponent<TNTBlock>()) {
        // The beam meets the same block frame after frame; one whose explode flag is already set
        // is not given another delay.
        if (!tnt->explode) tnt->ExplodeDelay(kExplodeDelay).Forget();
        return;
    }
    if (auto* character = other->GetComponent<Characters::Character>(); character && !character->isDead) {
        character->SetAffectedByLaserTrap();
        if (Manager::GameManager* game = Manager::GameManager::Instance.Get()) game->OnKillCharacter(character);
    }
}

void LaserTrap::DrawLine(const engine::Vector3& startPos, const engine::Vector3& endPos) {
    engine::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    // Undoes the hiding done by Disable when a new on phase begins.
    line->gameObject->SetActive(true);
    if (line->positionCount() != 2) line->SetPositionCount(2);
    line->SetPosition(0, startPos);
    line->SetPosition(1, endPos);
    _startPos = startPos;
    _endPos = endPos;
}

// The stored ends stay as they are, so the material keeps its last scale through the off phase.
void LaserTrap::Disable() {
    if (engine::LineRenderer* line = lineRenderer.Get()) line->gameObject->SetActive(false);
    SetActive(laserStart, false);
    SetActive(laserEnd, false);
}

}  // namespace Blocks
