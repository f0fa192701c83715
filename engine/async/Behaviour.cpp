/*
 * Starts and stops routines on behalf of the component that owns them, keeping the scheduler
 * informed through the routine's shared state.
 */
#include "engine/async/Behaviour.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

Coroutine Behaviour::StartCoroutine(Routine routine) {
    auto s = routine.state_;
    if (!s || !s->frameAlive) return {};
    if (!gameObject || !gameObject->activeInHierarchy()) {
        LogError("Coroutine couldn't be started because the game object '" + name() + "' is inactive");
        return {};
    }
    s->SetOwner(this);
    s->isRoutine = true;
    // Has to be set before the routine parameter is destroyed, since its destructor frees the
    // frame of a routine that is not detached.
    s->detached = true;
    Scheduler::TrackRoutine(s);
    s->handle.resume();
    return Coroutine(s);
}

void Behaviour::StopCoroutine(const Coroutine& routine) {
    // A handle to another component's routine is ignored, as is an empty one.
    if (routine.state_ && routine.state_->owner.Get() == this) Scheduler::Kill(routine.state_);
}

void Behaviour::StopAllCoroutines() { Scheduler::KillRoutinesOf(this); }

}  // namespace engine
