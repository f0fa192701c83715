/*
 * Keeps a value from 0 to 1 and shows it by moving the handle's anchors, so the handle follows the
 * bar's size by itself. Drags go through SetValue, which notifies listeners only if the clamped
 * value changed.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/scene/GameObject.h"

namespace engine {

void Scrollbar::SetValueWithoutNotify(float v) {
    value_ = Clamp01(v);
    UpdateHandle();
}

void Scrollbar::SetValue(float v) {
    const float before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Scrollbar::UpdateHandle() {
    RectTransform* h = handleRect.Get();
    if (!h) return;
    const float s = Clamp01(size);
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float v = reversed ? 1 - value_ : value_;
    // The handle slides over what its size leaves free: size 0.25 at value 0.5 spans 0.375 to
    // 0.625.
    const float lo = v * (1 - s), hi = lo + s;
    const int axis = horizontal() ? 0 : 1;
    h->anchorMin[axis] = lo;
    h->anchorMax[axis] = hi;
    h->anchorMin[1 - axis] = 0;
    h->anchorMax[1 - axis] = 1;
}

void Scrollbar::OnDrag(PointerEventData& e) {
    auto* rt = gameObject->GetComponent<RectTransform>();
    if (!rt) return;
    const UiLayout l = rt->ComputeLayout();
    const int axis = horizontal() ? 0 : 1;
    // Screen pixels the handle can travel: a 200 pixel bar with size 0.25 has 150, so dragging 15
    // changes the value by 0.1.
    const float travel = l.rect.size()[axis] * std::abs(l.scale[axis]) * (1 - Clamp01(size));
    if (travel <= 0) return;
    const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float d = e.delta[axis] / travel;
    SetValue(value_ + (reversed ? -d : d));
}

}  // namespace engine
