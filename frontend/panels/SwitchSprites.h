#pragma once
// The switch's two looks, drawn by code: a pill with its knob on the right (green, on) or on the left
// (grey, off). Registered as "Sprites/Ui/Generated/SwitchOn" and "...SwitchOff", named by the sprite
// files assets/Sprites/Ui/SwitchOn.json and SwitchOff.json.
#include <memory>

#include "engine/render/Texture2D.h"

namespace Ui {

class SwitchSprites {
public:
    SwitchSprites() = delete;

    static constexpr int kWidth = 256;
    static constexpr int kHeight = 128;
    static std::shared_ptr<engine::Texture2D> Draw(bool on);
    static void Register();
};

}  // namespace Ui
