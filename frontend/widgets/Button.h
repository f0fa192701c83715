#pragma once
// Swaps the image on its object between a pressed and a released sprite as the pointer goes down and
// up on it. The click itself is the toolkit button's business; this only changes the look.
#include <memory>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiSprite.h"

namespace Ui {

class Button : public engine::Component, public engine::IPointerUpHandler, public engine::IPointerDownHandler {
public:
    std::shared_ptr<engine::UiSprite> on;   // shown while pressed
    std::shared_ptr<engine::UiSprite> off;  // shown while released
    engine::Ref<engine::Image> _image;      // the image on this object, taken when it wakes

    void Awake() override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerDown(engine::PointerEventData& e) override;

private:
    void Show(const std::shared_ptr<engine::UiSprite>& sprite);
};

}  // namespace Ui
