#pragma once
// Drawing 2D quads over the 3D scene in the same frame (the UI toolkit, overlays, the test advertisement).
//
// How to use: add a frame hook at FrameStage::Render with an order between Render::kSceneOrder and
// Render::kPresentOrder (Render::kOverlayOrder is a good default; a higher order draws on top), and call
// DrawQuad from it. Quads are drawn in call order, blended, without depth, in screen pixels: the origin is
// the bottom-left corner of the screen, x right, y up (the same space as Camera screen points), the
// screen being Screen::width() × Screen::height(). Outside that window, or when nothing is drawn
// (headless without a screenshot), calls do nothing, so callers need not check.
//
// Masks: SetStencil with writeReference makes the following quads write `reference` into the stencil
// buffer where they are drawn (colourWrite false hides the mask's own quad); a compare other than
// Always or Disabled makes the following quads draw only where `reference` compares true against the
// stored value (Equal for inside a mask, NotEqual for outside it). ResetStencil goes back to plain
// drawing; the stencil is cleared to 0 at the start of every frame, and ClearStencil clears it again.
#include <cstdint>

#include "engine/base/MathEx.h"

namespace engine {

class Texture2D;

// The numbers of the UI's integer "_StencilComp" property.
enum class StencilCompare { Disabled = 0, Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8 };

struct StencilState {
    StencilCompare compare = StencilCompare::Always;
    int reference = 0;
    int readMask = 255;
    bool writeReference = false;
    bool colorWrite = true;
};

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class Render2D {
public:
    // An axis-aligned quad. A null texture draws plain colour; uv is x, y, width, height in 0..1 of the
    // texture, (0, 0) its bottom left.
    static void DrawQuad(const PixelRect& rect, const Color& color, const Texture2D* texture = nullptr,
                         const PixelRect& uv = {0, 0, 1, 1});
    // Any quad (rotated, scaled): corners bottom-left, bottom-right, top-right, top-left, in pixels,
    // with their uv and one colour per corner.
    static void DrawQuad(const Vector2 corners[4], const Vector2 uvs[4], const Color colors[4], const Texture2D* texture);

    static void SetStencil(const StencilState& state);
    static void ResetStencil() { SetStencil(StencilState{}); }
    static void ClearStencil(int value = 0);

    // True inside a drawn frame's render stage, when quads reach the screen.
    static bool active();
    // Quads accepted in this frame (drawn or not), for overlays' tests.
    static int quadsThisFrame();
};

}  // namespace engine
