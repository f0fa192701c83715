#pragma once
// The lifecycle engine behind the frame: which components exist, which wait for Start, what is to be
// destroyed at the end of the frame. The loop in engine/app drives it; game code never calls it.
#include <cstddef>
#include <exception>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

class Component;
class GameObject;

class World {
public:
    // Starts every active, enabled component not yet started; repeats until none is left.
    static void StartPass();
    static void UpdatePass();
    static void LateUpdatePass();
    static void GuiPass();
    static void BroadcastApplicationPause(bool paused);
    // End of frame: delayed destroys that are due, then every requested destroy.
    static void ProcessDestroys();
    static void AdvanceDelayedDestroys(float deltaTime);

    static size_t ComponentCount();
    static size_t PendingDestroyCount();
    // Components waiting in the start queue (those that may start at the next pass).
    static size_t PendingStartCount();

    // Internal: the scene and object code report here.
    static void Register(Component* c);
    static void Unregister(Component* c);
    static void QueueStart(Component* c);
    static void RequestDestroy(Object* o);
    static void RequestDestroy(Object* o, float seconds);
    // Runs Awake / OnEnable for the subtree that has just become active (pre-order).
    static void Activate(GameObject* root);
    // Runs OnDisable for the subtree that has just become inactive.
    static void Deactivate(GameObject* root);
    // Destroys an object and its subtree now: OnDisable / OnDestroy for what woke, then deletes it.
    static void DestroyNow(GameObject* go);
    static void DestroyComponentNow(Component* c);
    // Calls one lifecycle method, catching and logging anything it throws.
    template <class F> static void Call(Component* c, const char* what, F&& f);
    static void ReportException(Component* c, const char* what, const char* message);
};

template <class F> void World::Call(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportException(c, what, e.what());
    } catch (...) {
        ReportException(c, what, "unknown exception");
    }
}

}  // namespace engine
