#pragma once
// An image that draws only outside the shape of an enclosing mask (the transition's cover around its
// growing hole).
#include "engine/ui/Image.h"

namespace Ui {

class InvertedMaskImage : public engine::Image {
public:
    engine::UiMaterial GetMaterialForRendering() const override;
};

}  // namespace Ui
