#pragma once
// Marker: A plain block; nothing reads it.
#include "engine/scene/Component.h"

namespace Blocks {

class NormalBlock : public engine::Component {};

}  // namespace Blocks
