#pragma once
// Marker: A block meant to be destroyed; nothing reads it.
#include "engine/scene/Component.h"

namespace Blocks {

class DestroyableBlock : public engine::Component {};

}  // namespace Blocks
