#pragma once
// Pointer over 3D colliders: a press on a collider sends OnMouseDown to the components of its object,
// every frame while held OnMouseDrag (even off the collider), and the release OnMouseUp to the pressed
// object. The UI does not block these; whoever cares asks the event system whether the pointer is over it.
namespace engine {

class ColliderPointer {
public:
    static constexpr int kHookOrder = 50;  // in the UI events stage, after the UI's own
    static void Install();
    static void Reset();
    // One step, from the current pointer state (tests call it directly).
    static void Process();
};

}  // namespace engine
