#pragma once
// A text label in a layout rectangle: size in canvas units, colour, nine-way alignment, bold, wrap.
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }  // labels let presses through to what lies under them

    std::string text;
    int fontSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = true;  // the interface's face is DejaVu Sans Bold
    bool wrap = true;

    const std::string& GetText() const { return text; }
    void SetText(const std::string& t) { text = t; }

    void Draw(UiRenderer& renderer, const UiStencil& stencil, float screenHeight) override;
};

}  // namespace engine
