#include "core/CameraShake.h"

#include "engine/async/Time.h"
#include "engine/base/Random.h"

namespace Utils {

void CameraShake::Start() {
    Instance = this;
    _camera = transform;
    _defaultPos = transform->localPosition();
}

void CameraShake::Update() {
    engine::Transform* cam = _camera.Get();
    if (!cam) return;
    if (_shakeTimer >= 0) {
        // Offsets add up from frame to frame: a random walk around the camera's place.
        const engine::Vector3 r = engine::Random::insideUnitSphere();
        cam->Translate(engine::Vector3(r.x * _shakePower, r.y * _shakePower, 0));
        _shakeTimer -= engine::Time::deltaTime();
    }
    if (_shakeTimer < 0) {
        // Halves the distance to rest each frame, pulling back any other mover of the camera too. Done
        // in local space, which is the rest position's space (the same as world for an unparented camera).
        const engine::Vector3 local = cam->localPosition();
        cam->SetLocalPosition(local + (_defaultPos - local) * 0.5f);
    }
}

void CameraShake::Shake(float shakePower, float shakeTimer) {
    _shakePower = shakePower;
    _shakeTimer = shakeTimer;
}

}  // namespace Utils
