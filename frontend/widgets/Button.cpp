/*
 * Pointer events choose a sprite and Show puts it on the image found in Awake. Without an image,
 * presses change nothing, and no sprite is set until the first event.
 */
#include "frontend/widgets/Button.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace Ui {

void Button::Awake() {
    _image = GetComponent<engine::Image>();
    if (!_image) engine::LogError(name() + ": a pressed-sprite button needs an image on its object");
}

void Button::OnPointerUp(engine::PointerEventData&) { Show(off); }

void Button::OnPointerDown(engine::PointerEventData&) { Show(on); }

void Button::Show(const std::shared_ptr<engine::UiSprite>& sprite) {
    if (engine::Image* image = _image.Get()) image->SetSprite(sprite);
}

}  // namespace Ui
