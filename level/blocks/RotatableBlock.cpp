/*
 * At the default speed of 10, a 0.02 s frame turns the block 0.2 degrees.
 */
#include "level/blocks/RotatableBlock.h"

#include "engine/async/Time.h"
#include "engine/scene/Transform.h"

namespace Blocks {

void RotatableBlock::Update() { transform->Rotate(engine::Vector3(0, 0, speed * engine::Time::deltaTime())); }

}  // namespace Blocks
