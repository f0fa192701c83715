#pragma once
// A sprite (or a flat colour) in a layout rectangle; 9-sliced when its sprite has a border.
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/UiSprite.h"
#include "engine/ui/UiMaterial.h"

namespace engine {

class Image : public Graphic {
public:
    std::shared_ptr<UiSprite> sprite;  // null: a flat colour
    bool sliced = true;              // stretch only the middle of a bordered sprite

    std::shared_ptr<UiSprite> GetSprite() const { return sprite; }
    void SetSprite(std::shared_ptr<UiSprite> s) { sprite = std::move(s); }

    // What the toolkit renders this image with; a subclass may change the stencil comparison
    // (an inverted mask sets "_StencilComp" to 6). Inside masks the base sets 3 (equal), else 8 (always).
    virtual UiMaterial GetMaterialForRendering() const;

    UiStencil RenderStencil(int maskDepth) const override;
    void Draw(UiRenderer& renderer, const UiStencil& stencil, float screenHeight) override;

private:
    mutable int maskDepth_ = 0;  // of the draw being prepared, for GetMaterialForRendering
};

}  // namespace engine
