#pragma once
// The immediate-mode drawing used from OnGUI: a label in a screen rectangle (pixels, y-down from the
// upper left corner), drawn in this frame's UI pass on top of the canvases.
#include <string>

#include "engine/ui/UiTypes.h"

namespace engine {

class UiRenderer;

struct GuiStyleState {
    Color textColor = Color::white();
};

struct GuiStyle {
    GuiStyleState normal;
    int fontSize = 0;  // 0: the default size
    FontStyle fontStyle = FontStyle::Normal;
    bool wordWrap = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
};

class Gui {
public:
    static constexpr int kDefaultFontSize = 14;

    static void Label(const Rect& rect, const std::string& text, const GuiStyle& style);
    static void Label(const Rect& rect, const std::string& text) { Label(rect, text, GuiStyle{}); }

    // The pass's target, set by the UI around the OnGUI calls; a label outside it draws nothing.
    static void SetTarget(UiRenderer* renderer);
};

}  // namespace engine
