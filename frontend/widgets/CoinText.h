#pragma once
// A label that always shows the player's coins: set when it wakes and again on every coin change,
// also while hidden. The subscription lasts as long as the label's object.
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace Ui {

class CoinText : public engine::Component {
public:
    engine::Ref<engine::Text> _text;  // the label on this object, taken when it wakes

    void Awake() override;
    // Shows GlobalVariable::GameData.Coins in decimal.
    void SetValue();
};

}  // namespace Ui
