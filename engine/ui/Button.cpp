/*
 * Keeps a pressed flag from pointer down and up, derives the tint from it, and passes clicks on to
 * the listeners.
 */
#include "engine/ui/Button.h"

#include "engine/scene/GameObject.h"

namespace engine {

void Button::Awake() {
    if (!targetGraphic) targetGraphic = gameObject->GetComponent<Graphic>();
    ApplyTint();
}

void Button::OnDisable() { pressed_ = false; }

void Button::ApplyTint() {
    if (Graphic* g = targetGraphic.Get()) g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::OnPointerDown(PointerEventData&) {
    pressed_ = true;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    // Checked at the click itself, so a button switched off between press and release stays
    // silent.
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace engine
