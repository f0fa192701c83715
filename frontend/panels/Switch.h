#pragma once
// An on/off toggle: a button whose image shows one of two sprites; each click flips it, tells the
// subscribers the new state, then plays the click sound (so turning the sound off plays no click).
#include <functional>
#include <memory>

#include "engine/async/Behaviour.h"
#include "engine/base/Event.h"
#include "engine/base/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSprite.h"

namespace Ui {

class Switch : public engine::Behaviour {
public:
    using OnChange = std::function<void(bool value)>;

    std::shared_ptr<engine::UiSprite> onImage;
    std::shared_ptr<engine::UiSprite> offImage;
    // Raised with the new state after each click.
    engine::Event<bool> OnStatusChange;

    void Awake() override;

    // Sets the state and its sprite without raising anything.
    void SetActive(bool value);
    bool active() const { return _active; }

private:
    void ChangeStatus();

    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Image> _image;
    bool _active = true;
};

}  // namespace Ui
