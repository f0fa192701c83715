#include "level/cubes/CubeFaceTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Clipper {

namespace {

// A small integer hash for the stones' shades and the grain (the same picture every run).
float Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

}  // namespace

std::shared_ptr<engine::Texture2D> CubeFaceTexture::Draw() {
    auto tex = std::make_shared<engine::Texture2D>(kSize, kSize);
    tex->name = "CubeFace";
    tex->wrapMode = engine::TextureWrapMode::Repeat;
    const engine::Color stone(0.84f, 0.70f, 0.52f, 1);
    const engine::Color mortar(0.62f, 0.55f, 0.48f, 1);
    constexpr int course = kSize / 2;  // two courses per repeat
    constexpr int joint = 2;           // mortar half-width in pixels
    for (int y = 0; y < kSize; ++y) {
        const int row = y / course;
        const int yIn = y % course;
        for (int x = 0; x < kSize; ++x) {
            // The upper course is shifted by half a stone, so the joints alternate.
            const int shifted = (x + row * (kSize / 2)) % kSize;
            const int stoneIndex = (x + row * (kSize / 2)) / kSize;
            const bool inMortar = yIn < joint || yIn >= course - joint || shifted < joint || shifted >= kSize - joint;
            engine::Color c = mortar;
            if (!inMortar) {
                const float shade = 0.92f + 0.12f * Hash(static_cast<uint32_t>(stoneIndex + 7 * row), static_cast<uint32_t>(row));
                // A lighter top edge and a darker bottom edge give each stone a little depth.
                const float bevel = yIn >= course - joint - 3 ? 1.06f : (yIn < joint + 3 ? 0.9f : 1.0f);
                const float grain = 0.96f + 0.08f * Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                const float k = shade * bevel * grain;
                c = engine::Color(std::min(1.0f, stone.r * k), std::min(1.0f, stone.g * k), std::min(1.0f, stone.b * k), 1);
            }
            tex->SetPixel(x, y, c);
        }
    }
    tex->Apply();
    return tex;
}

void CubeFaceTexture::Register() { engine::Texture2D::Register("Textures/Cubes/Face", Draw()); }

}  // namespace Clipper
