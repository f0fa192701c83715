#include "frontend/home/SkinItem.h"

#include "engine/scene/GameObject.h"

namespace Ui {

namespace {
void Show(const engine::Ref<engine::Image>& image, bool on) {
    if (engine::Image* i = image.Get()) i->gameObject->SetActive(on);
}
}  // namespace

void SkinItem::Awake() {
    _button = GetComponent<engine::Button>();
    // The button lives on this object, so the listener never outlives `this`.
    if (engine::Button* b = _button.Get()) b->onClick.AddListener([this] { SetActive(true); });
}

void SkinItem::SetLockStatus(bool value) { Show(lockImage, value); }

void SkinItem::SetActive(bool value) {
    Show(activeContainerImage, value);
    Show(containerImage, !value);
}

}  // namespace Ui
