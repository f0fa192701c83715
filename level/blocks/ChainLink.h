#pragma once
// One link of a chain authored in a level; a disc breaks it and whatever the chain held falls.
#include "engine/scene/Component.h"

namespace Blocks {

class ChainLink : public engine::Component {
public:
    // Switches the link's object off.
    void BreakLink();
};

}  // namespace Blocks
