/*
 * Break does its work in two stages: the visible and physical parts go at once, then the coroutine
 * waits on the particle lifetime before destroying the object. Awake caches the components, and
 * each one is optional, so a block without, say, a sprite simply skips that step.
 */
#include "level/blocks/BreakableBlock.h"

#include "core/SoundManager.h"
#include "engine/scene/GameObject.h"

namespace Blocks {

void BreakableBlock::Awake() {
    _particleSystem = GetComponentInChildren<engine::ParticleSystem>(true);
    _spriteRenderer = GetComponent<engine::SpriteRenderer>();
    _renderer = GetComponent<engine::Renderer>();
    _boxCollider = GetComponent<engine::BoxCollider>();
    _rigidbody = GetComponent<engine::Rigidbody>();
}

engine::Task<> BreakableBlock::Break() {
    // Raised before the wait, so broken() is already true while the hidden object still exists.
    _broken = true;
    if (_particleSystem) _particleSystem->Play();
    if (_spriteRenderer) _spriteRenderer->SetEnabled(false);
    if (_renderer) _renderer->SetEnabled(false);
    if (_boxCollider) _boxCollider->SetEnabled(false);
    if (_rigidbody) _rigidbody->isKinematic = true;
    if (Manager::SoundManager* sm = Manager::SoundManager::Instance.Get()) {
        sm->PlaySfx(Sfx::WoodBreak, 0.5f);
        sm->PlaySfx(Sfx::HookdiscHitImpaling, 0.8f);
    }
    // The largest lifetime the particles can have: the upper constant, or the one constant.
    const double lifetime = _particleSystem ? _particleSystem->startLifetime.constantMax : 0.0;
    // Without a particle system the wait is 0 seconds.
    co_await engine::Delay(lifetime);
    engine::Destroy(gameObject);
}

}  // namespace Blocks
