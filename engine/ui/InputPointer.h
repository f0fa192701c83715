#pragma once
// The primary pointer of this frame as engine/input reports it, in the event system's terms.
#include "engine/ui/EventSystem.h"

namespace engine {

PointerState PointerFromInput();

}  // namespace engine
