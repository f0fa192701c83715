#pragma once
// The base of the game's scripted components: a component that can run engine routines.
#include "engine/async/Coroutine.h"
#include "engine/scene/Component.h"

namespace engine {

class Behaviour : public Component {
public:
    // Runs the routine at once up to its first wait; it belongs to this component. An object that is
    // not active in the hierarchy cannot start routines (an error line, and an empty handle).
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();
};

}  // namespace engine
