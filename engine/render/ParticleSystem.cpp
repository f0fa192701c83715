/*
 * Simulates particles on the CPU. Play resets the clocks and emits the burst; Simulate then ages,
 * moves and removes live particles before it emits new ones and handles the end of the duration.
 * Both add particles through Emit, so its maxParticles cap holds for bursts and rate alike.
 * emitting_ ends with the duration, while playing_ lasts until the last particle has died or Stop
 * is called.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/async/Time.h"
#include "engine/base/Random.h"
#include "engine/scene/Transform.h"

namespace engine {

float MinMaxCurve::Evaluate() const { return twoConstants ? Random::Range(constantMin, constantMax) : constantMax; }

bool FieldTraits<MinMaxCurve>::Read(const nlohmann::json& j, MinMaxCurve& out, ReadContext& ctx) {
    if (j.is_number()) {
        out = MinMaxCurve(j.get<float>());
        return true;
    }
    float v[2];
    if (!j.is_array() || j.size() != 2) return ctx.Fail("expected a number or [min, max]");
    if (!ReadFloats(j, v, 2, ctx)) return false;
    out = MinMaxCurve(v[0], v[1]);
    return true;
}

nlohmann::json FieldTraits<MinMaxCurve>::Write(const MinMaxCurve& v) {
    if (v.twoConstants) return {v.constantMin, v.constantMax};
    return v.constantMax;
}

void ParticleSystem::Play() {
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    elapsed_ = 0;
    rateCarry_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    const Vector3 origin = transform ? transform->position() : Vector3(0);
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        Vector3 dir = Normalized(Random::insideUnitSphere());
        if (dir == Vector3(0)) dir = vec::up;
        // A zero direction would leave the particle without speed, so up stands in.
        p.position = origin + dir * (shapeRadius * Random::value());
        p.velocity = dir * startSpeed.Evaluate();
        p.lifetime = std::max(startLifetime.Evaluate(), 0.0f);
        p.size = std::max(startSize.Evaluate(), 0.0f);
        p.color = startColor;
        particles_.push_back(p);
    }
}

bool ParticleSystem::isPlaying() const { return playing_ && (emitting_ || !particles_.empty()); }

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    const Vector3 gravity{0, -9.81f * gravityModifier, 0};
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity is updated before position, so this step's gravity already counts in this
        // step's move.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Removing the dead before emitting frees room under maxParticles, and new particles start
    // unaged.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!emitting_) {
        if (playing_ && particles_.empty()) playing_ = false;
        return;
    }
    elapsed_ += dt;
    if (rateOverTime > 0) {
        // The fraction carries over to later steps: at 10 per second and dt 0.016 each step adds
        // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
        rateCarry_ += rateOverTime * dt;
        const int n = static_cast<int>(std::floor(rateCarry_));
        rateCarry_ -= static_cast<float>(n);
        Emit(n);
    }
    if (elapsed_ >= duration) {
        if (loop) {
            // Keeps the overshoot: with duration 1, 1.05 becomes 0.05. A step spanning several
            // durations still bursts once. The lower bound keeps fmod from dividing by zero.
            elapsed_ = std::fmod(elapsed_, std::max(duration, 1e-3f));
            Emit(burstCount);
        } else {
            emitting_ = false;
            if (particles_.empty()) playing_ = false;
        }
    }
}

void ParticleSystem::OnEnable() {
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

}  // namespace engine
