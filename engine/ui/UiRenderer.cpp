/*
 * Gives backends text for free: the layout becomes one tinted atlas rectangle per glyph, sent
 * through DrawRect.
 */
#include "engine/ui/UiRenderer.h"

#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

namespace engine {

void UiRenderer::DrawText(const TextDraw& t) {
    Font* font = Font::Default(t.bold);
    if (!font || t.text.empty()) return;
    // Glyphs are rasterised at whole pixel sizes so they stay crisp.
    const int px = std::max(1, static_cast<int>(std::lround(t.pixelSize)));
    // Layout gets the rounded size too, so its line widths agree with the advances below.
    TextLayoutResult layout = LayoutText(*font, t.text, static_cast<float>(px), t.rect, t.anchor, t.wrap);
    for (const TextLine& line : layout.lines) {
        float pen = line.x;
        for (size_t i = 0; i < line.text.size(); ++i) {
            const Font::Glyph& g = font->GetGlyph(line.text[i], px);
            // Blank glyphs draw nothing but still move the pen. Only the rectangle is rounded,
            // never the pen, so rounding errors do not add up along a line.
            if (!g.empty)
                DrawRect(Rect(std::round(pen + g.offset.x), std::round(line.baseline + g.offset.y), g.size.x, g.size.y), t.color,
                         font->atlas().get(), g.uv, t.stencil);
            pen += font->Advance(line.text[i], static_cast<float>(px));
            if (i + 1 < line.text.size()) pen += font->Kerning(line.text[i], line.text[i + 1], static_cast<float>(px));
        }
    }
}

}  // namespace engine
