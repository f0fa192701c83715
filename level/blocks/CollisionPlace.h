#pragma once
// A surface that thuds once in its life, when the first figure or limb lands on it.
#include "engine/physics/Collision.h"
#include "engine/scene/Component.h"

namespace Blocks {

class CollisionPlace : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;
    bool isPlayedSfx() const { return _isPlayedSfx; }

private:
    bool _isPlayedSfx = false;
};

}  // namespace Blocks
