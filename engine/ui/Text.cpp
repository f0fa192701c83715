/*
 * Turns a label into one TextDraw: font size scaled by the layout, rectangle flipped to y-down
 * pixels. Line breaking and glyph placement are left to the renderer.
 */
#include "engine/ui/Text.h"

#include <cmath>

namespace engine {

void Text::Draw(UiRenderer& renderer, const UiStencil& stencil, float screenHeight) {
    if (text.empty()) return;
    auto* rt = rectTransform();
    if (!rt) return;
    const UiLayout layout = rt->ComputeLayout();
    // The absolute value keeps a vertically mirrored label from getting a negative size.
    const float px = fontSize * std::abs(layout.scale.y);
    if (px < 0.5f) return;  // scaled away (a panel tweening up from 0)
    TextDraw d;
    d.text = text;
    d.rect = ToRendererRect(layout.ScreenRect(), screenHeight);
    d.pixelSize = px;
    d.bold = bold;
    d.wrap = wrap;
    d.anchor = alignment;
    d.color = drawColor();
    d.stencil = stencil;
    renderer.DrawText(d);
}

}  // namespace engine
