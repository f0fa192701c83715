/*
 * Draws an image as a flat rectangle, one textured quad or up to nine quads, after working out
 * which stencil test it draws with. RenderStencil stores the mask depth and reads the comparison
 * back from the virtual GetMaterialForRendering, so an override can change it. Draw takes the
 * finished stencil state as an argument and computes the layout afresh on each call.
 */
#include "engine/ui/Image.h"

#include <algorithm>

namespace engine {

UiMaterial Image::GetMaterialForRendering() const {
    UiMaterial m;
    m.SetInt("_StencilComp", maskDepth_ > 0 ? stencil::kEqual : stencil::kAlways);
    m.SetInt("_Stencil", maskDepth_);
    return m;
}

UiStencil Image::RenderStencil(int maskDepth) const {
    // Stored before the virtual call, since GetMaterialForRendering takes no argument and reads
    // the depth from this member.
    maskDepth_ = maskDepth;
    const UiMaterial m = GetMaterialForRendering();
    UiStencil s;
    s.comp = m.GetInt("_StencilComp", stencil::kAlways);
    s.ref = m.GetInt("_Stencil", maskDepth);
    return s;
}

void Image::Draw(UiRenderer& renderer, const UiStencil& stencil, float screenHeight) {
    auto* rt = rectTransform();
    if (!rt) return;
    const UiLayout layout = rt->ComputeLayout();
    const Rect screen = layout.ScreenRect();
    if (screen.width <= 0 || screen.height <= 0) return;
    const Color c = drawColor();
    if (!sprite) {
        renderer.DrawRect(ToRendererRect(screen, screenHeight), c, nullptr, Rect(0, 0, 1, 1), stencil);
        return;
    }
    auto tex = sprite->texture();
    const Rect uv = sprite->uv();
    if (!sliced || !sprite->hasBorder() || sprite->rect.width <= 0 || sprite->rect.height <= 0) {
        renderer.DrawRect(ToRendererRect(screen, screenHeight), c, tex.get(), uv, stencil);
        return;
    }
    // 9-slice in renderer space (y-down): one sprite pixel is one canvas unit. Borders shrink evenly
    // when the rectangle is smaller than both borders together.
    const Rect r = ToRendererRect(screen, screenHeight);
    // Absolute, because ScreenRect has already put the corners in order and a negative scale would
    // give negative border widths.
    const Vector2 s = glm::abs(layout.scale);
    float l = sprite->border.x * s.x, b = sprite->border.y * s.y, rr = sprite->border.z * s.x, t = sprite->border.w * s.y;
    if (l + rr > r.width) {
        // Both borders share one factor: 30 and 30 in a width of 40 give k = 40/60, so each
        // becomes 20 and no middle column is left.
        const float k = r.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (t + b > r.height) {
        const float k = r.height / (t + b);
        t *= k;
        b *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.xMax() - rr, r.xMax()};
    const float ys[4] = {r.y, r.y + t, r.yMax() - b, r.yMax()};
    const float uw = uv.width / sprite->rect.width, vh = uv.height / sprite->rect.height;
    // Texture cuts use the unshrunk borders, so a squeezed corner still shows its whole piece of
    // the sprite. With uv.width 0.5 over 64 sprite pixels, a 16 pixel border spans 0.125.
    const float us[4] = {uv.x, uv.x + sprite->border.x * uw, uv.xMax() - sprite->border.z * uw, uv.xMax()};
    // Rows run from the top, so the top border (w) comes before the bottom one (y), matching ys.
    const float vs[4] = {uv.y, uv.y + sprite->border.w * vh, uv.yMax() - sprite->border.y * vh, uv.yMax()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Rect cell(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
            if (cell.width <= 0 || cell.height <= 0) continue;
            renderer.DrawRect(cell, c, tex.get(), Rect(us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]), stencil);
        }
}

}  // namespace engine
