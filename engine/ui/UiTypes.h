#pragma once
// Small value types shared by the UI toolkit: rectangles, text anchors, stencil state and the
// textures the UI hands to whatever draws it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/MathEx.h"

namespace engine {

// x, y is the minimum corner. Canvas space is y-up from the screen's lower left corner; the
// immediate-mode GUI and the UiRenderer use y-down from the upper left corner (as a 2D batch does).
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    // Edges included on the minimum side, excluded on the maximum side, so neighbours never share a point.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Nine-way alignment of text inside its rectangle.
enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle { Normal = 0, Bold = 1 };

// Stencil comparison functions, by the numbers image materials carry in "_StencilComp".
namespace stencil {
inline constexpr int kEqual = 3;     // draw only inside the enclosing mask
inline constexpr int kNotEqual = 6;  // draw only outside it (the inverted mask)
inline constexpr int kAlways = 8;    // no mask
}  // namespace stencil

enum class StencilOp {
    Keep,       // an ordinary draw: test only
    Increment,  // a mask's shape: where the test passes, stencil += 1
    Decrement,  // the same shape again once the mask's children are drawn: stencil -= 1
};

struct UiStencil {
    int comp = stencil::kAlways;  // compared as: ref <comp> stencil value
    int ref = 0;
    StencilOp op = StencilOp::Keep;
    bool colorWrite = true;  // false for a mask that hides its own graphic
    friend bool operator==(const UiStencil&, const UiStencil&) = default;
};

// A texture as the UI sees it: either a file the renderer loads, or pixels made at run time (the
// glyph atlas, procedural sprites). `version` changes whenever the pixels do, so a renderer re-uploads.
struct UiTexture {
    std::string path;             // a file (through Resources), when not empty
    int width = 0, height = 0;
    int channels = 4;             // 1: coverage only (glyph atlas), 4: RGBA
    std::vector<uint8_t> pixels;  // row 0 at the top
    uint32_t version = 0;
};

}  // namespace engine
