#pragma once
// The destructible cubes' face texture, drawn by code: two courses of sandstone blocks with mortar,
// one texture repeat per half world unit (the face's uv runs at twice the world coordinate).
// Registered as "Textures/Cubes/Face", named by assets/Materials/Cubes_Face.json.
#include <memory>

#include "engine/render/Texture2D.h"

namespace Clipper {

class CubeFaceTexture {
public:
    CubeFaceTexture() = delete;

    static constexpr int kSize = 64;
    static std::shared_ptr<engine::Texture2D> Draw();
    static void Register();
};

}  // namespace Clipper
