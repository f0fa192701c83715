#pragma once
// Jiggles the main camera for a short time when something is fired or explodes; in every other frame
// eases it back toward its rest position. It moves the transform it sits on, which is the camera's.
#include "engine/async/Behaviour.h"
#include "engine/base/MathEx.h"
#include "engine/scene/Transform.h"

namespace Utils {

class CameraShake : public engine::Behaviour {
public:
    // The shake that started last.
    static inline engine::Ref<CameraShake> Instance;

    void Start() override;
    void Update() override;
    // Starts a shake of this strength for this many seconds, replacing any running one.
    void Shake(float shakePower, float shakeTimer);

    float shakeTimer() const { return _shakeTimer; }
    float shakePower() const { return _shakePower; }
    engine::Vector3 defaultPos() const { return _defaultPos; }

private:
    engine::Ref<engine::Transform> _camera;
    float _shakeTimer = 0;  // below 0 when no shake runs
    float _shakePower = 0;
    engine::Vector3 _defaultPos{0, 0, 0};
};

}  // namespace Utils
