/*
 * Copies mouse button 0 and the mouse position into a PointerState, dropping the position's z; it
 * keeps no state between calls.
 */
#include "engine/ui/InputPointer.h"

#include "engine/input/Input.h"

namespace engine {

PointerState PointerFromInput() {
    PointerState p;
    p.down = Input::GetMouseButtonDown(0);
    p.held = Input::GetMouseButton(0);
    p.up = Input::GetMouseButtonUp(0);
    const Vector3 m = Input::mousePosition();
    p.position = Vector2(m.x, m.y);  // both bottom-left, y up
    return p;
}

}  // namespace engine
