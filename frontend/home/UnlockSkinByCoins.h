#pragma once
// Keeps the unlock-by-coin button interactable only while the player can pay for a skin; follows every
// coin change for as long as the button's object lives.
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace Ui {

class UnlockSkinByCoins : public engine::Component {
public:
    engine::Ref<engine::Button> _button;  // the button on this object, taken when it wakes

    void Awake() override;
    // Interactable iff the player has at least the skin price in coins.
    void UpdateButtonStatus();
};

}  // namespace Ui
