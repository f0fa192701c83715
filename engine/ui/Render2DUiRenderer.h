#pragma once
// Draws the UI through the renderer's 2D quad batch: flips rectangles to its bottom-left origin, keeps
// one Texture2D per UI texture (re-uploaded when the UI texture's pixels change), maps stencil states.
#include <map>
#include <memory>

#include "engine/ui/UiRenderer.h"

namespace engine {

class Texture2D;

class Render2DUiRenderer : public UiRenderer {
public:
    bool active() const override;
    void BeginFrame(int screenWidth, int screenHeight) override;
    void EndFrame() override;
    void DrawRect(const Rect& rect, const Color& color, const UiTexture* texture, const Rect& uv, const UiStencil& stencil) override;

private:
    const Texture2D* TextureFor(const UiTexture& t);
    struct Cached {
        std::shared_ptr<Texture2D> texture;
        uint32_t version = 0;
    };
    std::map<const UiTexture*, Cached> cache_;
    float screenHeight_ = 0;
};

}  // namespace engine
