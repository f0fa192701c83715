#pragma once
// A block that spins about its own local z axis at `speed` degrees per second of game time. Give it a
// kinematic body so that it pushes what it meets.
#include "engine/scene/Component.h"

namespace Blocks {

class RotatableBlock : public engine::Component {
public:
    float speed = 10;

    void Update() override;
};

}  // namespace Blocks
