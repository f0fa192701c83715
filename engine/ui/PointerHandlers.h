#pragma once
// What the event system tells UI components about the pointer. Any component may implement these
// interfaces; the event system finds the first object up from the one hit that has a handler.
#include "engine/base/Object.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class GameObject;

struct PointerEventData {
    Vector2 position{0, 0};       // screen pixels, y-up
    Vector2 pressPosition{0, 0};
    Vector2 delta{0, 0};          // since the last event of this press
    Ref<GameObject> pointerEnter;  // the topmost raycast target under the pointer now
    Ref<GameObject> pointerPress;  // the object whose down handlers took the press
    Ref<GameObject> pointerDrag;   // the object whose drag handlers take the drag
    bool dragging = false;
    bool eligibleForClick = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace engine
