#pragma once
// Marker: Ground on which the first limb of a dead figure to land plays a thud.
#include "engine/scene/Component.h"

namespace Blocks {

class FallPlace : public engine::Component {};

}  // namespace Blocks
