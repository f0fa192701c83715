#pragma once
// Marker: A block a disc sticks into; the stuck disc becomes its child.
#include "engine/scene/Component.h"

namespace Blocks {

class ImpalingBlock : public engine::Component {};

}  // namespace Blocks
