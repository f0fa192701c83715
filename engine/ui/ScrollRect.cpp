/*
 * Works on screen rectangles: the content's is compared with the view's, and the offset found in
 * screen pixels is divided by the parent's scale before it is added to anchoredPosition. Drag
 * events move the content at once through MoveContent; LateUpdate turns the movement kept into a
 * velocity and, with inertia on, coasts on it after release. Positions reach the bars through
 * SyncScrollbars and come back through the listeners Bind attaches, while syncing_ stops the two
 * from feeding each other.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/async/Time.h"
#include "engine/scene/GameObject.h"

namespace engine {

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v;
    return gameObject->GetComponent<RectTransform>();
}

namespace {
// The content's scrollable range on one axis: how far its minimum edge sits behind the view's.
float Normalized(float viewMin, float viewSize, float contentMin, float contentSize) {
    // A view of 100 at 0 over content of 300 at -50 has a range of 200 and gives 50 / 200 = 0.25.
    // Content that fits reports 0, which also avoids dividing by zero.
    const float range = contentSize - viewSize;
    if (range <= 0) return 0;
    return Clamp01((viewMin - contentMin) / range);
}
// Content screen scale of its parent: a screen pixel in the content's anchoredPosition units.
Vector2 ParentScale(const RectTransform& c) {
    const Vector2 s = RectTransform::ContainerLayout(c.gameObject->parentObject()).scale;
    return Vector2(s.x != 0 ? s.x : 1, s.y != 0 ? s.y : 1);
}
}  // namespace

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) return {0, 0};
    const Rect cr = c->screenRect(), vr = v->screenRect();
    return {Normalized(vr.x, vr.width, cr.x, cr.width), Normalized(vr.y, vr.height, cr.y, cr.height)};
}

// Inverse of Normalized: with a view of 100 at 0, content of 300 and p = 0.25, the content's
// minimum edge goes to 0 - 0.25 * 200 = -50. An axis on which the content fits stays put; the
// horizontal and vertical flags are not consulted.
void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) return;
    const Rect cr = c->screenRect(), vr = v->screenRect();
    Vector2 d(0, 0);
    if (cr.width > vr.width) d.x = (vr.x - Clamp01(p.x) * (cr.width - vr.width)) - cr.x;
    if (cr.height > vr.height) d.y = (vr.y - Clamp01(p.y) * (cr.height - vr.height)) - cr.y;
    if (d != Vector2(0, 0)) {
        c->anchoredPosition += d / ParentScale(*c);
        SyncScrollbars();
        onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }

Vector2 ScrollRect::ClampCorrection() const {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) return {0, 0};
    const Rect cr = c->screenRect(), vr = v->screenRect();
    Vector2 d(0, 0);
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        // A content smaller than the view rests on the view's low edge (left, bottom).
        if (cSize <= vSize) return vMin - cMin;
        if (cMin > vMin) return vMin - cMin;
        if (cMin + cSize < vMin + vSize) return (vMin + vSize) - (cMin + cSize);
        return 0.0f;
    };
    if (horizontal) d.x = axis(cr.x, cr.width, vr.x, vr.width);
    if (vertical) {
        // Vertical lists rest on the top edge when short.
        if (cr.height <= vr.height)
            d.y = vr.yMax() - cr.yMax();
        else
            d.y = axis(cr.y, cr.height, vr.y, vr.height);
    }
    return d;
}

Vector2 ScrollRect::MoveContent(Vector2 screenDelta) {
    RectTransform* c = content.Get();
    if (!c) return {0, 0};
    if (!horizontal) screenDelta.x = 0;
    if (!vertical) screenDelta.y = 0;
    const Vector2 scale = ParentScale(*c);
    const Vector2 before = c->anchoredPosition;
    c->anchoredPosition += screenDelta / scale;
    // The correction is measured on the content as just moved, so it must follow the raw offset. A
    // 30-pixel drag with 10 pixels left before the edge is corrected by 20 and returns 10; a zero
    // offset makes this a plain clamp.
    c->anchoredPosition += ClampCorrection() / scale;
    const Vector2 kept = (c->anchoredPosition - before) * scale;
    if (kept != Vector2(0, 0)) {
        SyncScrollbars();
        onValueChanged.Invoke(normalizedPosition());
    }
    return kept;
}

void ScrollRect::SyncScrollbars() {
    // SetValue notifies the bar's listeners, among them those from Bind, which would otherwise set
    // the position and come back here.
    if (syncing_) return;
    syncing_ = true;
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    const Vector2 n = normalizedPosition();
    if (c && v) {
        const Rect cr = c->screenRect(), vr = v->screenRect();
        if (Scrollbar* h = horizontalScrollbar.Get()) {
            if (cr.width > 0) h->size = Clamp01(vr.width / cr.width);
            h->SetValue(n.x);
        }
        if (Scrollbar* b = verticalScrollbar.Get()) {
            if (cr.height > 0) b->size = Clamp01(vr.height / cr.height);
            b->SetValue(n.y);
        }
    }
    syncing_ = false;
}

void ScrollRect::Bind() {
    // LateUpdate calls this too, so a bar assigned later is picked up and the old one loses its
    // listener. Comparing with the bound bar avoids adding a second listener to the same one.
    if (boundH_.Get() != horizontalScrollbar.Get()) {
        if (Scrollbar* old = boundH_.Get()) old->onValueChanged.RemoveListener(hListener_);
        boundH_ = horizontalScrollbar;
        if (Scrollbar* h = boundH_.Get())
            hListener_ = h->onValueChanged.AddListener([this](float x) {
                if (!syncing_) SetHorizontalNormalizedPosition(x);
            });
    }
    if (boundV_.Get() != verticalScrollbar.Get()) {
        if (Scrollbar* old = boundV_.Get()) old->onValueChanged.RemoveListener(vListener_);
        boundV_ = verticalScrollbar;
        if (Scrollbar* v = boundV_.Get())
            vListener_ = v->onValueChanged.AddListener([this](float y) {
                if (!syncing_) SetVerticalNormalizedPosition(y);
            });
    }
}

void ScrollRect::Start() {
    Bind();
    MoveContent({0, 0});
    // MoveContent syncs the bars only if the content moved, so they get their first values here.
    SyncScrollbars();
    if (autoHideScrollbars) AutoHideScrollbars();
}

void ScrollRect::OnDestroy() {
    // The bars may outlive the view; their listeners must not call into it.
    if (Scrollbar* h = boundH_.Get()) h->onValueChanged.RemoveListener(hListener_);
    if (Scrollbar* v = boundV_.Get()) v->onValueChanged.RemoveListener(vListener_);
}

void ScrollRect::LateUpdate() {
    Bind();
    const float dt = Time::unscaledDeltaTime();
    if (dragging_) {
        // Averaging with the previous speed smooths uneven frames: 10 pixels in 0.02 s is 500 per
        // second, so a start from rest reads 250, then 375 at the same pace.
        if (dt > 0) velocity_ = glm::mix(velocity_, frameMove_ / dt, 0.5f);
        frameMove_ = {0, 0};
    } else if (inertia && glm::length(velocity_) > 1.0f && dt > 0) {
        // The power of dt makes the decay independent of frame rate: at 0.135, half a second
        // leaves about 0.37 of the speed.
        velocity_ *= std::pow(decelerationRate, dt);
        const Vector2 want = velocity_ * dt;
        const Vector2 kept = MoveContent(want);
        // Stopped by an edge: that axis's speed ends there.
        if (std::abs(kept.x - want.x) > 0.01f) velocity_.x = 0;
        if (std::abs(kept.y - want.y) > 0.01f) velocity_.y = 0;
    } else {
        velocity_ = {0, 0};
    }
    SyncScrollbars();
    if (autoHideScrollbars) AutoHideScrollbars();
}

void ScrollRect::AutoHideScrollbars() {
    RectTransform* c = content.Get();
    RectTransform* v = ViewRect();
    const bool shown = c && v && c->gameObject->activeInHierarchy();
    const Rect cr = shown ? c->screenRect() : Rect(), vr = shown ? v->screenRect() : Rect();
    // Half a pixel of slack keeps layout rounding from showing a bar for content that fits.
    if (Scrollbar* h = horizontalScrollbar.Get()) h->gameObject->SetActive(shown && cr.width > vr.width + 0.5f);
    if (Scrollbar* b = verticalScrollbar.Get()) b->gameObject->SetActive(shown && cr.height > vr.height + 0.5f);
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
    dragging_ = true;
    velocity_ = {0, 0};
    frameMove_ = {0, 0};
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_) return;
    // Summed because several drags may arrive before the next LateUpdate. Counting the kept
    // movement means that pushing against an edge builds up no speed.
    frameMove_ += MoveContent(e.delta);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
    if (!inertia) velocity_ = {0, 0};
}

}  // namespace engine
