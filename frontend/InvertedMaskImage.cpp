/*
 * Takes the base image's material and switches its stencil test to not-equal, so the image draws
 * where the mask's value is absent.
 */
#include "frontend/InvertedMaskImage.h"

namespace Ui {

engine::UiMaterial InvertedMaskImage::GetMaterialForRendering() const {
    engine::UiMaterial material = Image::GetMaterialForRendering();
    material.SetInt("_StencilComp", engine::stencil::kNotEqual);
    return material;
}

}  // namespace Ui
