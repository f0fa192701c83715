#pragma once
// A view that moves its content by dragging, horizontally and / or vertically, clamped to the
// content's edges, with optional inertia. Its normalised position (0..1 per axis; y 0 at the bottom)
// is bound both ways to scroll bars.
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's rectangle unless set
    bool horizontal = true;
    bool vertical = true;
    bool inertia = false;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    // The bars show only while the content is shown and larger than the view along their axis.
    bool autoHideScrollbars = false;
    UiEvent<Vector2> onValueChanged;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);
    Vector2 velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }

    void Start() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

private:
    RectTransform* ViewRect() const;
    // Moves the content by a screen-pixel offset, then back inside the view; returns the offset kept.
    Vector2 MoveContent(Vector2 screenDelta);
    Vector2 ClampCorrection() const;
    void SyncScrollbars();
    void AutoHideScrollbars();
    void Bind();

    bool dragging_ = false;
    bool syncing_ = false;
    Vector2 velocity_{0, 0};  // screen pixels per second
    Vector2 frameMove_{0, 0};
    uint64_t hListener_ = 0, vListener_ = 0;
    Ref<Scrollbar> boundH_, boundV_;
};

}  // namespace engine
