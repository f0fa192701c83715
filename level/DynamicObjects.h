#pragma once
// Marks the container of a level's changeable contents (figures, blocks, traps): the part a restart
// throws away and clones again from the kept, switched-off copy.
#include "engine/scene/Component.h"

class DynamicObjects : public engine::Component {};
