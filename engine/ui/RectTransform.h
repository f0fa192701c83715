#pragma once
// The layout rectangle of a UI object. It sits beside the object's Transform (whose local scale it
// uses); its placement is worked out from the parent's rectangle each time it is asked, so it is
// never stale. Rotation is not part of UI layout: rectangles stay axis-aligned.
#include <array>

#include "engine/scene/Component.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class GameObject;

// Where a rectangle lies on the screen: a local point p maps to origin + scale * p (screen pixels,
// y-up); rect is in local units around the pivot.
struct UiLayout {
    Vector2 origin{0, 0};
    Vector2 scale{1, 1};
    Rect rect;
    Vector2 ToScreen(Vector2 local) const { return origin + scale * local; }
    Rect ScreenRect() const;  // rect mapped to the screen, min corner first even under negative scale
};

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};  // of the pivot, from the anchors' reference point
    Vector2 sizeDelta{100, 100};     // size beyond the anchors' span

    // The rectangle in local units, relative to the pivot.
    Rect rect() const;
    Vector3 localScale() const;
    void SetLocalScale(const Vector3& s);
    Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1) - pivot); }
    // Screen pixels, y-up: lower left, upper left, upper right, lower right.
    std::array<Vector2, 4> GetWorldCorners() const;
    Rect screenRect() const { return ComputeLayout().ScreenRect(); }
    // A screen point (y-up) in this rectangle's local units around its pivot.
    Vector2 ScreenToLocal(Vector2 screen) const;
    bool ContainsScreenPoint(Vector2 screen) const { return screenRect().Contains(screen); }

    UiLayout ComputeLayout() const;
    // The layout children of this object are placed in: its rectangle, a canvas, or the whole screen.
    static UiLayout ContainerLayout(const GameObject* g);
};

}  // namespace engine
