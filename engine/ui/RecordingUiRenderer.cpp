/*
 * Appends one Command per draw call, so the order of the list is the order of drawing. Texture
 * pointers are stored as given, without ownership.
 */
#include "engine/ui/RecordingUiRenderer.h"

namespace engine {

void RecordingUiRenderer::DrawRect(const engine::Rect& rect, const Color& color, const UiTexture* texture, const engine::Rect& uv,
                                   const UiStencil& stencil) {
    Command c;
    c.kind = Command::Rect;
    c.rect = rect;
    c.color = color;
    c.texture = texture;
    c.uv = uv;
    c.stencil = stencil;
    commands.push_back(c);
}

void RecordingUiRenderer::DrawText(const TextDraw& text) {
    Command c;
    c.kind = Command::Text;
    c.rect = text.rect;
    c.color = text.color;
    c.stencil = text.stencil;
    c.text = text;
    commands.push_back(c);
    // The base class lays the text out after the Text command is stored, so its glyph rectangles
    // follow it.
    if (expandText) UiRenderer::DrawText(text);
}

// The pointers lead into commands, so recording another draw or calling Clear can invalidate them.
std::vector<const RecordingUiRenderer::Command*> RecordingUiRenderer::Texts() const {
    std::vector<const Command*> out;
    for (const Command& c : commands)
        if (c.kind == Command::Text) out.push_back(&c);
    return out;
}

}  // namespace engine
