#pragma once
// A beam that a level places as a hazard. Every frame of its on phase it casts a ray along its local
// right axis, draws the beam up to what the ray meets with a marker at each end, and acts on it in that
// frame: a projectile is destroyed by its own laser reaction, an explosive block goes off 0.2 s later, a
// living figure is killed. It switches itself on and off every `cycle` seconds of game time; the beam
// texture keeps scrolling in both phases.
#include "engine/async/Behaviour.h"
#include <memory>

#include "engine/base/MathEx.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"

namespace Blocks {

class LaserTrap : public engine::Behaviour {
public:
    // Seconds of each on phase and each off phase; 0 keeps the trap in its current state for good.
    float cycle = 2;
    // Draws the beam between its positions 0 and 1, in world space.
    engine::Ref<engine::LineRenderer> lineRenderer;
    // Shown at the beam's start and at its end point while the beam meets something.
    engine::Ref<engine::GameObject> laserStart;
    engine::Ref<engine::GameObject> laserEnd;

    // A beam that meets nothing is drawn this far along the ray.
    static constexpr float kMissLength = 100;
    // World units of beam per repeat of the beam texture.
    static constexpr float kTextureRepeatLength = 3;
    // Texture offset change per second (the beam runs away from the emitter).
    static constexpr float kScrollSpeed = -8;
    // An explosive block in the beam goes off this much later.
    static constexpr float kExplodeDelay = 0.2f;

    // The beam texture's resource path (drawn by code, see DrawBeamTexture).
    static constexpr const char* kBeamTexture = "Textures/Generated/LaserBeam";

    void Update() override;

    // One repeat of the beam: a white-hot core in a red glow across the beam, brighter pulses along it.
    static std::shared_ptr<engine::Texture2D> DrawBeamTexture();

    bool isOn() const { return _active; }
    float timer() const { return _timer; }
    engine::Vector3 startPos() const { return _startPos; }
    engine::Vector3 endPos() const { return _endPos; }

private:
    void PlayLaserAnim();
    void Shoot();
    void Disable();
    void DrawLine(const engine::Vector3& startPos, const engine::Vector3& endPos);

    engine::Vector3 _startPos{0, 0, 0};
    engine::Vector3 _endPos{0, 0, 0};
    bool _active = true;
    float _timer = 0;
};

}  // namespace Blocks
