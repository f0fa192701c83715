#pragma once
// Draws a sprite as a quad facing the camera, in its object's xy plane, tinted by `color`. Unlit and
// blended.
#include <memory>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() = default;
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

protected:
    std::shared_ptr<Material> DefaultMaterial() const override { return Material::defaultUnlit(); }
};

}  // namespace engine
