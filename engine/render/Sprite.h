#pragma once
// A sprite: a rectangle of a texture (in pixels, from the bottom left), its pivot (0..1 of the rect)
// and how many of its pixels make one world unit.
//
// By resource path: <root>/<path>.json {"texture": "Textures/Star", "rect": [x, y, w, h],
// "pivot": [0.5, 0.5], "pixelsPerUnit": 100} (rect defaults to the whole texture), or, with no such file,
// the whole of <root>/<path>.png.
#include <memory>
#include <string>

#include "engine/base/MathEx.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Sprite {
public:
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const Vector4& rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);
    static std::shared_ptr<Sprite> LoadAsset(const std::string& path, std::string& error);

    std::string name;
    std::string assetPath;
    std::shared_ptr<Texture2D> texture;
    Vector4 rect{0, 0, 1, 1};  // x, y, width, height in pixels
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;

    // World size at scale 1.
    Vector2 size() const;
    // The rect in uv units: x, y, width, height.
    Vector4 uvRect() const;
};

}  // namespace engine
