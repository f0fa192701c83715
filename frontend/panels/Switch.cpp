/*
 * Keeps an on/off state and shows it as one of two sprites. A click on the object's button enters
 * ChangeStatus, which flips the state, then notifies the subscribers, then asks for the click
 * sound.
 */
#include "frontend/panels/Switch.h"

#include "core/SoundManager.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace Ui {

void Switch::Awake() {
    _image = GetComponent<engine::Image>();
    _button = GetComponent<engine::Button>();
    if (!_image) engine::LogError(name() + ": a switch needs an image on its object");
    if (!_button) {
        engine::LogError(name() + ": a switch needs a button on its object");
        return;
    }
    engine::Ref<Switch> self(this);
    _button->onClick.AddListener([self] {
        if (self) self->ChangeStatus();
    });
}

// Needs Awake to have run for the picture to change: before that the image handle is empty and
// only the state is stored.
void Switch::SetActive(bool value) {
    _active = value;
    if (engine::Image* image = _image.Get()) image->SetSprite(value ? onImage : offImage);
}

void Switch::ChangeStatus() {
    SetActive(!_active);
    if (OnStatusChange.HasSubscribers()) OnStatusChange.Invoke(_active);
    // After the subscribers: turning the sound off plays no click, turning it on plays one.
    if (auto* sound = Manager::SoundManager::Instance.Get()) sound->PlayClickSound();
}

}  // namespace Ui
