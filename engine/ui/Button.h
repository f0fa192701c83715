#pragma once
// A clickable control: click listeners in the order added, an interactable switch, and a tint on its
// target graphic for the normal, pressed and disabled looks.
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    UiEvent<> onClick;
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // the graphic on this object unless set
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    void SetInteractable(bool on) {
        interactable = on;
        ApplyTint();
    }
    bool pressed() const { return pressed_; }
    // Sets the target graphic's tint from the state (the draw pass does this every frame too).
    void ApplyTint();

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

private:
    bool pressed_ = false;
};

}  // namespace engine
