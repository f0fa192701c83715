/*
 * Paints the sight's picture pixel by pixel and turns pointer events into a drag and a single
 * shot. Pressing stores the offset between pointer and scope, dragging uses it to move the scope
 * and the camera together, and releasing casts the ray. The three handlers do nothing unless
 * active is set, and the shot clears it before the delayed put-away begins. After the delay the
 * object is hidden, the camera's size is restored and control goes back to the panel and the aim,
 * unless the level has finished.
 */
#include "level/weapons/SniperRifle.h"

#include <algorithm>
#include <cmath>

#include "core/CameraShake.h"
#include "core/SoundManager.h"
#include "core/Vibration.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frontend/panels/InGamePanel.h"
#include "level/AimController.h"
#include "level/GameManager.h"
#include "level/blocks/TNTBlock.h"
#include "level/characters/Character.h"

namespace Weapons {

// Each pixel is built up in layers from back to front, so the order of the calls to over decides
// what hides what. Glass, rim and mark spacing scale with kSize, but line widths, gap, mark radius
// and dot radius are fixed pixel counts: another kSize changes the proportions.
std::shared_ptr<engine::Texture2D> SniperRifle::DrawScopeTexture() {
    constexpr int kSize = 256;
    auto tex = std::make_shared<engine::Texture2D>(kSize, kSize, engine::Color(0, 0, 0, 0));
    tex->name = "SniperScope";
    tex->wrapMode = engine::TextureWrapMode::Clamp;
    // Coverage of a shape edge at signed distance d (pixels), anti-aliased over one pixel.
    auto cover = [](float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); };
    // Source-over blending with colours not premultiplied by alpha, hence the division by the
    // resulting alpha oa. Two fully transparent inputs would divide by zero, so they return early.
    auto over = [](engine::Color dst, engine::Color src, float a) {
        const float sa = src.a * a, oa = sa + dst.a * (1 - sa);
        if (oa <= 0) return engine::Color(0, 0, 0, 0);
        auto mix = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / oa; };
        return engine::Color(mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), oa);
    };
    // At 256 pixels the glass radius is 112.64 and the rim's half-width 8.96, so the rim ends at
    // 121.6, inside the picture's half-size of 128.
    const float c = kSize / 2.0f;
    const float glass = kSize * 0.44f, rim = kSize * 0.035f;
    const engine::Color ink(0.05f, 0.05f, 0.07f, 0.95f);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Measured from the pixel's centre, so px and py run from -127.5 to 127.5 and the
            // picture is symmetric about its middle.
            const float px = x + 0.5f - c, py = y + 0.5f - c;
            const float r = std::sqrt(px * px + py * py);
            engine::Color col(0, 0, 0, 0);
            // Shade outside the glass, a faint blue tint on it.
            col = over(col, engine::Color(0, 0, 0, 0.78f), cover(glass - r));
            // The operands are swapped against the shade's: coverage is 1 inside the glass and 0
            // outside, and both layers get 0.5 exactly on the edge.
            col = over(col, engine::Color(0.55f, 0.7f, 0.9f, 0.08f), cover(r - glass));
            // The crosshair: thin near the centre, thick toward the rim, with a gap around the dot.
            const float ax = std::abs(px), ay = std::abs(py);
            const float thinHalf = 0.9f, thickHalf = 2.6f, gap = 7.0f, thickFrom = glass * 0.55f;
            // Coverage of one arm, mirrored to both sides because it gets absolute distances. Only
            // the long edges are anti-aliased; the ends at gap and glass are cut hard. A thin arm
            // covers the pixels at 0.5 from the axis with 0.9 and those at 1.5 with 0, so it is
            // two pixels wide.
            auto bar = [&](float along, float across) {
                if (along < gap || along > glass) return 0.0f;
                const float half = along > thickFrom ? thickHalf : thinHalf;
                return cover(across - half);
            };
            col = over(col, ink, std::max(bar(ax, ay), bar(ay, ax)));
            // Range marks along both arms.
            for (int k = 1; k <= 4; ++k) {
                // The marks lie at about 13.5, 27.0, 40.6 and 54.1 pixels, all on the thin part of
                // the arms, which thicken at about 62.
                const float at = k * glass * 0.12f;
                const float markX = std::sqrt((ax - at) * (ax - at) + ay * ay) - 2.2f;
                const float markY = std::sqrt((ay - at) * (ay - at) + ax * ax) - 2.2f;
                col = over(col, ink, cover(std::min(markX, markY)));
            }
            // The red dot, then the rim.
            col = over(col, engine::Color(0.95f, 0.12f, 0.12f, 1), cover(r - 3.2f));
            // A ring from about 103.7 to 121.6 pixels, painted last so that it hides the outer
            // ends of the arms.
            col = over(col, engine::Color(0.08f, 0.08f, 0.1f, 1), cover(std::abs(r - glass) - rim));
            tex->SetPixel(x, y, col);
        }
    tex->Apply();
    return tex;
}

void SniperRifle::Start() { _camera = engine::Camera::main(); }

// Looks the camera up again when the stored reference is empty. On false, out is left untouched
// and the caller must skip its step.
bool SniperRifle::PointerWorld(engine::Vector3& out) {
    if (!_camera) _camera = engine::Camera::main();
    engine::Camera* camera = _camera.Get();
    if (!camera) {
        engine::Log("SniperRifle: no main camera to aim through");
        return false;
    }
    const engine::Vector3 p = engine::Input::mousePosition();
    out = camera->ScreenToWorldPoint(engine::Vector3(p.x, p.y, 0));
    return true;
}

// Keeps the offset from scope to pointer so that the scope doesn't jump when grabbed: pressed at x
// 3 with the scope at x 2, the offset is 1, and a pointer at x 5 then puts the scope at x 4.
void SniperRifle::OnMouseDown() {
    if (!active) return;
    engine::Vector3 w;
    if (!PointerWorld(w)) return;
    const engine::Vector3 at = transform->position();
    _diff = engine::Vector2(w.x - at.x, w.y - at.y);
}

void SniperRifle::OnMouseDrag() {
    if (!active) return;
    engine::Vector3 w;
    if (!PointerWorld(w)) return;
    const float x = w.x - _diff.x, y = w.y - _diff.y;
    transform->SetPosition(engine::Vector3(x, y, kScopeZ));
    // The camera shake pulls the camera halfway back to its rest every frame, so the view follows the
    // scope only in part.
    if (engine::Camera* camera = _camera.Get()) camera->transform->SetPosition(engine::Vector3(x, y, kCameraZ));
}

// No drag is required: a plain click fires from where the scope stands.
void SniperRifle::OnMouseUp() {
    if (!active) return;
    Shoot();
}

void SniperRifle::Shoot() {
    engine::Log("Shoot");
    if (Utils::CameraShake* shake = Utils::CameraShake::Instance.Get()) shake->Shake(0.2f, 0.2f);
    Utils::Vibration::Vibrate(60);
    if (Manager::SoundManager* sound = Manager::SoundManager::Instance.Get()) sound->PlaySfx(Sfx::SniperShoot, 1);

    Manager::GameManager* game = Manager::GameManager::Instance.Get();
    // Compared with the count after the shot, so enemies killed by an explosion during these calls
    // count as well as a direct hit.
    const uint32_t enemyDeathsBefore = game ? game->enemyDieCount : 0;
    bool missed = true;
    // The scope's own collider holds the ray's origin, so the ray never meets it.
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(transform->position(), transform->forward(), hit) && hit.collider) {
        engine::GameObject* other = hit.collider->gameObject;
        if (auto* character = other->GetComponent<Characters::Character>()) {
            // A figure already dead leaves the shot a miss and is not reported as killed again.
            if (!character->isDead) {
                character->SetAffectedBySniperRifle();
                if (game) game->OnKillCharacter(character);
                missed = false;
            }
        } else if (auto* tnt = other->GetComponent<Blocks::TNTBlock>()) {
            // A block whose Explode returns false also leaves the shot a miss. This flag only
            // feeds the log line below.
            missed = !tnt->Explode();
        }
    }
    // Cleared before the delay starts, so presses, drags and releases during the put-away second
    // can't fire again.
    active = false;
    AfterShoot().Forget();
    if (missed) engine::Log("SniperRifle miss shoot");
    // The shot counts no miss; the game manager decides whether it leaves the attempt to be decided.
    game = Manager::GameManager::Instance.Get();
    if (game) game->OnSniperRifleShoot(game->enemyDieCount != enemyDeathsBefore);
}

engine::Task<> SniperRifle::AfterShoot() {
    co_await engine::Delay(kPutAwayDelay);
    // Nothing is awaited after this point, so the remaining steps run straight on although the
    // rifle's own object is now inactive.
    gameObject->SetActive(false);
    if (engine::Camera* camera = _camera.Get()) camera->orthographicSize = kRestCameraSize;
    Manager::GameManager* game = Manager::GameManager::Instance.Get();
    if (game) game->OnSniperRiflePutAway();
    // Read after OnSniperRiflePutAway, so a finish set during that call already keeps the panel
    // and the aim from coming back.
    if (!game || game->finishLevel) co_return;
    if (Panel::InGamePanel* panel = game->inGamePanel.Get()) panel->Show();
    if (AimController* aim = AimController::Instance.Get()) aim->active = true;
}

}  // namespace Weapons
