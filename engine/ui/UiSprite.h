#pragma once
// A UI sprite: a rectangle of a texture, with an optional 9-slice border, or a shape drawn by code
// (rounded rectangle with a shadow, circle, star, coin) so the interface ships no outside images.
#include <memory>
#include <string>

#include "engine/ui/UiTypes.h"

namespace engine {

// RoundedRectPressed: the rounded rectangle pushed down onto its shadow, for a pressed button.
enum class SpriteShape { None = 0, RoundedRect, Circle, Star, Coin, RoundedRectPressed };

class UiSprite {
public:
    std::string assetPath;    // how files name it
    std::string texturePath;  // file texture; empty for a procedural sprite
    Rect rect;                // pixels of the texture, y-down from its upper left corner
    Vector4 border{0, 0, 0, 0};  // 9-slice margins in pixels: left, bottom, right, top
    SpriteShape shape = SpriteShape::None;

    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
    // The texture to draw with (made on first use for procedural shapes, shared by all sprites of a shape).
    std::shared_ptr<UiTexture> texture() const;
    // The sprite's rectangle in texture coordinates 0..1 (y-down).
    Rect uv() const;

    static std::shared_ptr<UiSprite> MakeProcedural(SpriteShape shape);
    // "Procedural/RoundedRect", "Procedural/Circle", "Procedural/Star", "Procedural/Coin", or a sprite
    // description file (JSON: texture, rect [x, y, w, h], border [l, b, r, t]) through Resources.
    static std::shared_ptr<UiSprite> LoadAsset(const std::string& path, std::string& error);

private:
    mutable std::shared_ptr<UiTexture> texture_;
};

// Pixels of a procedural shape (RGBA, size × size); exposed for tests and tools.
std::shared_ptr<UiTexture> MakeShapeTexture(SpriteShape shape, int size);

}  // namespace engine
