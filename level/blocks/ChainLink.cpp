/*
 * Breaking a link deactivates its object and does not destroy it.
 */
#include "level/blocks/ChainLink.h"

#include "engine/scene/GameObject.h"

namespace Blocks {

void ChainLink::BreakLink() { gameObject->SetActive(false); }

}  // namespace Blocks
