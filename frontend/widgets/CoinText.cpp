#include "frontend/widgets/CoinText.h"

#include <string>

#include "core/GlobalEvent.h"
#include "core/GlobalVariable.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace Ui {

void CoinText::Awake() {
    _text = GetComponent<engine::Text>();
    if (!_text) engine::LogError(name() + ": a coin label needs a text on its object");
    SetValue();
    // Tied to this component: the event drops the handler once it is destroyed, so `this` is live
    // whenever it runs.
    GlobalEvent::OnCoinsChange.Subscribe(this, [this] { SetValue(); });
}

void CoinText::SetValue() {
    if (engine::Text* text = _text.Get()) text->SetText(std::to_string(GlobalVariable::GameData.Coins));
}

}  // namespace Ui
