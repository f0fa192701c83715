#pragma once
// Anything the UI draws in a layout rectangle: a colour, a tint a button lays over it, and whether the
// pointer can hit it.
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Multiplied into the colour when drawn; a Button sets it from its state.
    Color tint = Color::white();

    // Through getter and setter, so tweens can drive it.
    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
    Color drawColor() const { return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a}; }

    // The layout rectangle on this object; null (with an error line) when there is none.
    RectTransform* rectTransform() const;
    // The stencil test this graphic draws with inside `maskDepth` enclosing masks.
    virtual UiStencil RenderStencil(int maskDepth) const;
    // Draws with the given stencil state; screenHeight turns canvas space (y-up) into renderer space.
    virtual void Draw(UiRenderer& renderer, const UiStencil& stencil, float screenHeight) = 0;
    virtual bool Raycast(Vector2 screenPoint) const;

    // A canvas-space (y-up) screen rectangle as the renderer takes it (y-down).
    static Rect ToRendererRect(const Rect& screenRect, float screenHeight) {
        return Rect(screenRect.x, screenHeight - screenRect.yMax(), screenRect.width, screenRect.height);
    }
};

}  // namespace engine
