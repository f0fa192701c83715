#pragma once
// A UiRenderer that keeps what it was asked to draw, in order: for tests and headless checks.
#include <vector>

#include "engine/ui/UiRenderer.h"

namespace engine {

class RecordingUiRenderer : public UiRenderer {
public:
    struct Command {
        enum Kind { Rect, Text } kind = Rect;
        engine::Rect rect;
        Color color;
        const UiTexture* texture = nullptr;
        engine::Rect uv;
        UiStencil stencil;
        TextDraw text;  // Text commands only
    };

    // When true, a text is also laid out into glyph rectangles (recorded as Rect commands after it).
    bool expandText = false;
    std::vector<Command> commands;
    int frames = 0;

    void BeginFrame(int, int) override { ++frames; }
    void DrawRect(const engine::Rect& rect, const Color& color, const UiTexture* texture, const engine::Rect& uv,
                  const UiStencil& stencil) override;
    void DrawText(const TextDraw& text) override;

    std::vector<const Command*> Texts() const;
    void Clear() { commands.clear(); }
};

}  // namespace engine
