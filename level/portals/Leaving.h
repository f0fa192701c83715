#pragma once
// Whether a portal's routine may still touch an object after a wait: not when it has been destroyed
// meanwhile, nor when it or a parent is on its way out this frame (a level left or retried destroys its
// objects at the end of the frame).
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Blocks {

inline bool IsGoneOrLeaving(const engine::GameObject* g) {
    for (const engine::Transform* t = g ? g->transform : nullptr; t; t = t->parent())
        if (t->gameObject->destroyRequested()) return true;
    return g == nullptr;
}

}  // namespace Blocks
