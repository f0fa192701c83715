#pragma once
// A bar with a value from 0 to 1 and a handle that shows it; dragging the bar moves the value.
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Scrollbar : public Component, public IBeginDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float size = 0.2f;  // the handle's share of the bar, 0..1
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to 0..1; listeners hear of a change.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    bool horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }

    void Awake() override { UpdateHandle(); }
    void LateUpdate() override { UpdateHandle(); }
    void OnBeginDrag(PointerEventData& e) override { OnDrag(e); }
    void OnDrag(PointerEventData& e) override;

private:
    void UpdateHandle();
    float value_ = 0;

    friend void RegisterUiComponents();
};

}  // namespace engine
