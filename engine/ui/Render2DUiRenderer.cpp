#include "engine/ui/Render2DUiRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Render2D.h"
#include "engine/render/Texture2D.h"

namespace engine {

bool Render2DUiRenderer::active() const { return Render2D::active(); }

void Render2DUiRenderer::BeginFrame(int, int screenHeight) {
    screenHeight_ = static_cast<float>(screenHeight);
    Render2D::ClearStencil(0);
}

void Render2DUiRenderer::EndFrame() { Render2D::ResetStencil(); }

const Texture2D* Render2DUiRenderer::TextureFor(const UiTexture& t) {
    Cached& c = cache_[&t];
    if (!t.path.empty()) {
        if (!c.texture) {
            std::string error;
            c.texture = Texture2D::LoadAsset(t.path, error);
            if (!c.texture) {
                LogError("ui: " + (error.empty() ? "cannot load the texture " + t.path : error));
                c.texture = Texture2D::white();
            }
        }
        return c.texture.get();
    }
    if (!c.texture || c.version != t.version) {
        if (!c.texture) c.texture = std::make_shared<Texture2D>(t.width, t.height);
        if (c.texture->width() != t.width || c.texture->height() != t.height) c.texture->Reinitialize(t.width, t.height);
        // UI pixels run from the top row; the renderer's from the bottom. A coverage texture becomes
        // white with that coverage as alpha, so the draw colour tints it.
        std::vector<uint8_t>& dst = c.texture->mutableRgba();
        dst.resize(static_cast<size_t>(t.width) * t.height * 4);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                const size_t s = static_cast<size_t>(y) * t.width + x;
                uint8_t* d = &dst[(static_cast<size_t>(t.height - 1 - y) * t.width + x) * 4];
                if (t.channels == 1) {
                    d[0] = d[1] = d[2] = 255;
                    d[3] = t.pixels[s];
                } else {
                    for (int k = 0; k < 4; ++k) d[k] = t.pixels[s * 4 + k];
                }
            }
        c.texture->Apply();
        c.version = t.version;
    }
    return c.texture.get();
}

void Render2DUiRenderer::DrawRect(const Rect& rect, const Color& color, const UiTexture* texture, const Rect& uv,
                                  const UiStencil& stencil) {
    // The batch compares and writes with one reference, so the UI's increment and decrement become:
    // write depth + 1 where the reference is greater than the stored value (exact for a mask at the
    // top level; a nested mask may also mark beyond its outer mask), and write depth back where it is
    // less (the mask's children have been undone to depth + 1 by then).
    StencilState s;
    s.colorWrite = stencil.colorWrite;
    switch (stencil.op) {
        case StencilOp::Keep:
            s.compare = static_cast<StencilCompare>(stencil.comp);
            s.reference = stencil.ref;
            break;
        case StencilOp::Increment:
            s.compare = StencilCompare::Greater;
            s.reference = stencil.ref + 1;
            s.writeReference = true;
            break;
        case StencilOp::Decrement:
            s.compare = StencilCompare::Less;
            s.reference = stencil.ref - 1;
            s.writeReference = true;
            break;
    }
    Render2D::SetStencil(s);
    const PixelRect r{rect.x, screenHeight_ - rect.yMax(), rect.width, rect.height};
    const PixelRect u{uv.x, 1 - uv.yMax(), uv.width, uv.height};
    Render2D::DrawQuad(r, color, texture ? TextureFor(*texture) : nullptr, u);
}

}  // namespace engine
