#pragma once
// The wooden block a disc breaks: it vanishes at the hit (its particles play), and its object is
// destroyed once the particles have lived out.
#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace Blocks {

class BreakableBlock : public engine::Behaviour {
public:
    void Awake() override;
    // Start and forget.
    engine::Task<> Break();

    bool broken() const { return _broken; }

private:
    engine::Ref<engine::ParticleSystem> _particleSystem;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    // Whatever draws the block on its own object (a mesh or a sprite).
    engine::Ref<engine::Renderer> _renderer;
    engine::Ref<engine::BoxCollider> _boxCollider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    bool _broken = false;
};

}  // namespace Blocks
