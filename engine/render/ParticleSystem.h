#pragma once
// A small CPU particle system advanced on game time: a burst of `burstCount` particles when it starts
// playing, `rateOverTime` more per second while it plays, each with a start lifetime, speed and size
// (a constant or a value drawn between two constants from the engine's random), flying outward from
// the object in a random direction and pulled by gravity. Particles live in world space, are drawn as
// camera-facing quads (unlit, blended) and fade out over their life.
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Registry.h"

namespace engine {

// A value that is either one constant or drawn uniformly between two constants.
// In files: a number, or [min, max].
struct MinMaxCurve {
    float constantMin = 0;
    float constantMax = 0;
    bool twoConstants = false;
    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMin(constant), constantMax(constant) {}  // NOLINT: reads as the number
    MinMaxCurve(float min, float max) : constantMin(min), constantMax(max), twoConstants(true) {}
    float constant() const { return constantMax; }
    // One draw (the constant itself, drawing nothing, when it is one).
    float Evaluate() const;
};

template <> struct FieldTraits<MinMaxCurve> {
    static bool Read(const nlohmann::json& j, MinMaxCurve& out, ReadContext& ctx);
    static nlohmann::json Write(const MinMaxCurve& v);
    static void Copy(const MinMaxCurve& s, MinMaxCurve& d, const CloneMap&) { d = s; }
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
    Color color;
};

class ParticleSystem : public Renderer {
public:
    ParticleSystem() = default;

    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    int burstCount = 10;
    float rateOverTime = 0;
    MinMaxCurve startLifetime{1.0f};
    MinMaxCurve startSpeed{3.0f};
    MinMaxCurve startSize{0.15f};
    Color startColor = Color::white();
    // Multiplies the downward pull of 9.81 units/s².
    float gravityModifier = 0.5f;
    // Particles start within this distance of the object.
    float shapeRadius = 0.1f;
    int maxParticles = 1000;

    // Starts playing (and bursts) unless it already plays.
    void Play();
    // Ends emission; live particles fly on unless clear is asked.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits n particles at once, playing or not.
    void Emit(int count);
    // Playing: started and not stopped, and either still within its duration (or looping) or with
    // particles still alive.
    bool isPlaying() const;
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float elapsed() const { return elapsed_; }

    // Advances every particle and the emission by dt seconds; Update calls it with Time::deltaTime().
    void Simulate(float dt);

    void OnEnable() override;
    void Update() override;

protected:
    std::shared_ptr<Material> DefaultMaterial() const override { return Material::defaultUnlit(); }

private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float elapsed_ = 0;
    float rateCarry_ = 0;
};

}  // namespace engine
