/*
 * Turns the state of mouse button 0 into down, drag and up calls on the object whose collider was
 * under the pointer at the press. Process raycasts just once per press and remembers the object in
 * the shared State, so the later calls go there wherever the pointer moves.
 */
#include "engine/ui/ColliderPointer.h"

#include <vector>

#include "engine/base/FrameHooks.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {
struct State {
    HookId hook = 0;
    // A Ref, so an object destroyed while held reads as null and gets no further calls.
    Ref<GameObject> pressed;
};
State& S() {
    static State s;
    return s;
}

// The components are copied into Refs first, because a handler may add or destroy components while
// the loop runs. Each one is checked again just before its call.
template <class F> void Send(GameObject* g, const char* what, F&& f) {
    std::vector<Ref<Component>> targets;
    for (auto& c : g->components()) targets.push_back(c.get());
    for (auto& ref : targets)
        if (Component* c = ref.Get(); c && c->isActiveAndEnabled()) World::Call(c, what, [&] { f(c); });
}

GameObject* ColliderUnderPointer() {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    const Vector3 p = Input::mousePosition();
    // From the camera's plane straight along its forward: the camera is orthographic.
    const Vector3 origin = cam->ScreenToWorldPoint(Vector3(p.x, p.y, 0.0f));
    RaycastHit hit;
    if (!Physics::Raycast(origin, cam->transform->forward(), hit)) return nullptr;
    return hit.collider ? hit.collider->gameObject : nullptr;
}
}  // namespace

void ColliderPointer::Process() {
    State& s = S();
    if (Input::GetMouseButtonDown(0)) {
        s.pressed = ColliderUnderPointer();
        if (GameObject* g = s.pressed.Get()) Send(g, "OnMouseDown", [](Component* c) { c->OnMouseDown(); });
    }
    // The press frame is left out, so dragging starts with the next held frame.
    if (GameObject* g = s.pressed.Get(); g && Input::GetMouseButton(0) && !Input::GetMouseButtonDown(0))
        Send(g, "OnMouseDrag", [](Component* c) { c->OnMouseDrag(); });
    if (Input::GetMouseButtonUp(0)) {
        if (GameObject* g = s.pressed.Get()) Send(g, "OnMouseUp", [](Component* c) { c->OnMouseUp(); });
        s.pressed = nullptr;
    }
}

void ColliderPointer::Install() {
    State& s = S();
    if (s.hook) return;
    s.hook = AddFrameHook(FrameStage::UiEvents, [] { Process(); }, kHookOrder);
}

void ColliderPointer::Reset() {
    State& s = S();
    if (s.hook) RemoveFrameHook(s.hook);
    s.hook = 0;
    // Forgets a held object without sending it OnMouseUp.
    s.pressed = nullptr;
}

}  // namespace engine
