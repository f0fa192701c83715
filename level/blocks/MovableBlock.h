#pragma once
// A block that travels a closed loop of waypoints at `speed` units per second of game time, pausing one
// frame at each. Give it a kinematic body so that it pushes what it meets.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Blocks {

class MovableBlock : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> positions;
    float speed = 1;

    void Start() override;
    void Update() override;

    int nextPosIndex() const { return _nextPosIndex; }

private:
    void Move();

    int _nextPosIndex = 0;
    engine::Ref<engine::Transform> _nextPos;
};

}  // namespace Blocks
