#pragma once
// The UI's pointer logic, run once a frame at the UI events stage: the topmost raycast target under
// the pointer takes the press; a click is a release over the object that took the press, with no drag
// between; a move beyond the drag threshold starts a drag on the first drag handler up from the press
// (a scroll view around a button) and cancels the click.
#include <functional>

#include "engine/ui/PointerHandlers.h"

namespace engine {

// The primary pointer this frame: pressed, held, released; position in screen pixels, y-up from the
// lower left corner.
struct PointerState {
    bool down = false;
    bool held = false;
    bool up = false;
    Vector2 position{0, 0};
};

class EventSystem {
public:
    // Distance the pointer travels from the press before a drag starts, in reference pixels (scaled
    // by the canvas that was pressed).
    static float dragThreshold();
    static void SetDragThreshold(float referencePixels);

    // One frame of pointer input (down is handled before up when both come in one frame).
    static void Process(const PointerState& pointer);
    // Whether the pointer is over a raycast target of the UI (where the pointer was last seen).
    static bool IsPointerOverGameObject();
    static const PointerEventData& current();

    // Where the frame's pointer comes from; the input module points this at its pointer. Unset: no pointer.
    static void SetPointerSource(std::function<PointerState()> source);
    static PointerState ReadPointer();
    static bool hasPointerSource();

    static void Reset();
};

}  // namespace engine
