#pragma once
// A diagnostic overlay: the frame rate measured over intervals of about one second, drawn outlined at
// the top centre of the screen with the immediate-mode GUI. Works wherever a scene holds it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/ui/Gui.h"

namespace Utils {

class ShowFPS : public engine::Component {
public:
    float counter = 0;   // game seconds summed since the interval began
    int32_t frames = 0;  // frames counted since the interval began
    float fps = 0;       // the rate over the last complete interval

    // The white text and the black outline copies; made on first draw.
    static std::unique_ptr<engine::GuiStyle> whiteStyle;
    static std::unique_ptr<engine::GuiStyle> blackStyle;

    void Update() override;
    void OnGUI() override;

    // "FPS: " and the rate rounded to a whole number.
    std::string Label() const;

private:
    static void DrawText(const std::string& text, engine::TextAnchor anchor, int offsetX, int offsetY);
};

}  // namespace Utils
