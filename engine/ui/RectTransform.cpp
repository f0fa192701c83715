/*
 * Works out UI rectangles by walking up the parents: ComputeLayout asks ContainerLayout for the
 * parent's layout, which calls ComputeLayout on the parent in turn, until a root canvas or the
 * plain screen ends the recursion. Nothing is cached, so each query costs a walk up the hierarchy
 * and sees changes at once.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/device/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

Rect UiLayout::ScreenRect() const {
    Vector2 a = ToScreen(rect.min()), b = ToScreen(rect.min() + rect.size());
    Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

UiLayout RectTransform::ContainerLayout(const GameObject* g) {
    if (g) {
        if (auto* c = g->GetComponent<Canvas>(); c && c->isRootCanvas()) return c->Layout();
        if (auto* rt = g->GetComponent<RectTransform>()) return rt->ComputeLayout();
        // A canvas that is neither root nor has a RectTransform adds no rectangle of its own, so
        // the search goes on from its parent.
        if (auto* c = g->GetComponent<Canvas>()) return ContainerLayout(c->gameObject->parentObject());
    }
    // Outside any canvas: the screen itself, unscaled.
    UiLayout screen;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // The origin is the screen's centre and the rectangle is centred on it, so local (0, 0) maps
    // to mid-screen.
    screen.origin = Vector2(w, h) * 0.5f;
    screen.rect = Rect(-w * 0.5f, -h * 0.5f, w, h);
    return screen;
}

UiLayout RectTransform::ComputeLayout() const {
    if (auto* c = gameObject->GetComponent<Canvas>(); c && c->isRootCanvas()) return c->Layout();
    const UiLayout parent = ContainerLayout(gameObject->parentObject());
    const Vector2 pMin = parent.rect.min(), pSize = parent.rect.size();
    // Anchors are fractions of the parent's rectangle. Across a parent from -50 to 50, anchors 0
    // and 1 with sizeDelta -20 give a size of 80; with pivot 0.5 and no offset the pivot lands at
    // 0 and the rectangle runs from -40 to 40.
    const Vector2 a0 = pMin + anchorMin * pSize, a1 = pMin + anchorMax * pSize;
    const Vector2 size = (a1 - a0) + sizeDelta;
    const Vector2 pivotInParent = a0 + (a1 - a0) * pivot + anchoredPosition;
    const Vector3 s = transform->localScale();
    UiLayout out;
    out.origin = parent.ToScreen(pivotInParent);
    // Scales multiply down the hierarchy, but sizeDelta and the resulting rectangle stay in
    // unscaled local units.
    out.scale = parent.scale * Vector2(s.x, s.y);
    out.rect = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    return out;
}

Rect RectTransform::rect() const { return ComputeLayout().rect; }
Vector3 RectTransform::localScale() const { return transform->localScale(); }
void RectTransform::SetLocalScale(const Vector3& s) { transform->SetLocalScale(s); }

std::array<Vector2, 4> RectTransform::GetWorldCorners() const {
    const UiLayout l = ComputeLayout();
    const Rect r = l.rect;
    return {l.ToScreen({r.xMin(), r.yMin()}), l.ToScreen({r.xMin(), r.yMax()}), l.ToScreen({r.xMax(), r.yMax()}),
            l.ToScreen({r.xMax(), r.yMin()})};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
    const UiLayout l = ComputeLayout();
    // A zero scale (a panel tweened up from 0) has no local point for a screen point: the pivot stands in.
    Vector2 d = screen - l.origin;
    return Vector2(l.scale.x != 0 ? d.x / l.scale.x : 0, l.scale.y != 0 ? d.y / l.scale.y : 0);
}

}  // namespace engine
