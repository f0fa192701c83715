#pragma once
// The scope through which the player fires one extra shot that costs a sniper-rifle shot instead of a
// projectile. The game manager takes it up; the player drags the scope over the scene (the camera
// follows) and releases to fire one ray straight into the scene. One second after the shot the rifle
// puts itself away and, unless the attempt has ended, aiming resumes. The shot counts neither as a
// fired projectile nor as a miss.
#include <memory>

#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/base/MathEx.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"

namespace Weapons {

class SniperRifle : public engine::Behaviour {
public:
    // The scope's plane, and the camera's plane while the scope is dragged.
    static constexpr float kScopeZ = -5;
    static constexpr float kCameraZ = -10;
    // The camera's size while the rifle is up, and at rest.
    static constexpr float kScopeCameraSize = 6;
    static constexpr float kRestCameraSize = 7;
    // From the shot to the rifle put away.
    static constexpr double kPutAwayDelay = 1.0;

    // Accepts a drag and a shot; set by the game manager, cleared by the shot.
    bool active = false;

    // The scope's picture (drawn by code, see DrawScopeTexture).
    static constexpr const char* kScopeTexture = "Textures/Generated/SniperScope";
    // A round sight: clear glass with a crosshair, range marks and a red centre dot, a dark rim, and
    // dark shade in the corners outside the glass.
    static std::shared_ptr<engine::Texture2D> DrawScopeTexture();

    void Start() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;

private:
    // The pointer's world point through the main camera; false without a camera.
    bool PointerWorld(engine::Vector3& out);
    void Shoot();
    engine::Task<> AfterShoot();

    engine::Ref<engine::Camera> _camera;
    engine::Vector2 _diff{0, 0};
};

}  // namespace Weapons
