/*
 * Wraps the rigidbody cached in Awake; without one, reads give zero and writes do nothing.
 */
#include "level/blocks/MetalBlock.h"

#include "engine/scene/GameObject.h"

namespace Blocks {

void MetalBlock::Awake() { _rigidbody = GetComponent<engine::Rigidbody>(); }

engine::Vector3 MetalBlock::GetVelocity() const { return _rigidbody ? _rigidbody->velocity() : engine::vec::zero; }

void MetalBlock::SetVelocity(engine::Vector3 val) {
    if (_rigidbody) _rigidbody->SetVelocity(val);
}

}  // namespace Blocks
