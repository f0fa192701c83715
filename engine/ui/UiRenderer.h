#pragma once
// What the UI draws through: textured, tinted rectangles with a stencil state, and text. Screen
// pixels, y-down from the upper left corner. A backend adapter implements it; tests record it.
#include <string>

#include "engine/ui/UiTypes.h"

namespace engine {

struct TextDraw {
    std::string text;
    Rect rect;          // screen pixels, y-down
    float pixelSize = 14;
    bool bold = false;
    bool wrap = false;
    TextAnchor anchor = TextAnchor::UpperLeft;
    Color color;
    UiStencil stencil;
};

class UiRenderer {
public:
    virtual ~UiRenderer() = default;
    // False when nothing would reach a screen (headless): the frame, its GUI pass included, is skipped.
    virtual bool active() const { return true; }
    // Called before anything of a frame is drawn (the stencil starts at 0) and after the last draw.
    virtual void BeginFrame(int /*screenWidth*/, int /*screenHeight*/) {}
    virtual void EndFrame() {}
    // texture null: a flat colour.
    virtual void DrawRect(const Rect& rect, const Color& color, const UiTexture* texture, const Rect& uv,
                          const UiStencil& stencil) = 0;
    // By default lays the text out with the real font and draws one atlas rectangle per glyph.
    virtual void DrawText(const TextDraw& text);
};

}  // namespace engine
