#include "frontend/home/UnlockSkinByCoins.h"

#include "core/Constants.h"
#include "core/GlobalEvent.h"
#include "core/GlobalVariable.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace Ui {

void UnlockSkinByCoins::Awake() {
    _button = GetComponent<engine::Button>();
    if (!_button) engine::LogError(name() + ": UnlockSkinByCoins needs a button on its object");
    UpdateButtonStatus();
    // Tied to this component: dropped when it is destroyed, so `this` is live whenever it runs.
    GlobalEvent::OnCoinsChange.Subscribe(this, [this] { UpdateButtonStatus(); });
}

void UnlockSkinByCoins::UpdateButtonStatus() {
    if (engine::Button* b = _button.Get()) b->SetInteractable(GlobalVariable::GameData.Coins >= Constants::DefaultSkinCost);
}

}  // namespace Ui
