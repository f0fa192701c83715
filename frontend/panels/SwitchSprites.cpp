/*
 * Paints the switch's on and off textures pixel by pixel from signed distances: Capsule gives a
 * distance in pixels, Coverage turns it into an edge weight, and Over lays the colour on what is
 * already there. Register hands the texture store deferred textures that call Draw later.
 */
#include "frontend/panels/SwitchSprites.h"

#include <algorithm>

#include "engine/base/MathEx.h"

namespace Ui {

namespace {
// Gives a one-pixel soft edge: distance -0.5 or less is 1, 0 is 0.5, and 0.5 or more is 0.
float Coverage(float signedDistance) { return std::clamp(0.5f - signedDistance, 0.0f, 1.0f); }

// Colours are not premultiplied, hence the division by oa; the early return avoids dividing by
// zero where both layers are clear.
engine::Color Over(const engine::Color& dst, const engine::Color& src, float a) {
    const float sa = src.a * a, oa = sa + dst.a * (1 - sa);
    if (oa <= 0) return {0, 0, 0, 0};
    auto mix = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / oa; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), oa};
}

// Distance to a horizontal capsule from (x0, y) to (x1, y) of radius r.
float Capsule(engine::Vector2 p, float x0, float x1, float y, float r) {
    const float x = std::clamp(p.x, x0, x1);
    return glm::length(p - engine::Vector2(x, y)) - r;
}
}  // namespace

std::shared_ptr<engine::Texture2D> SwitchSprites::Draw(bool on) {
    auto tex = std::make_shared<engine::Texture2D>(kWidth, kHeight, engine::Color(0, 0, 0, 0));
    tex->name = on ? "SwitchOn" : "SwitchOff";
    const engine::Color track = on ? engine::Color(0.24f, 0.62f, 0.35f, 1) : engine::Color(0.42f, 0.44f, 0.52f, 1);
    // With height 128, r is 56, the knob centre is x = 192 (on) or 64 (off), and the knob radius r
    // - 10 is 46, leaving a 10-pixel rim of track.
    const float h = kHeight, r = h / 2 - 8;
    const float knobX = on ? kWidth - h / 2 : h / 2;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const engine::Vector2 p(x + 0.5f, y + 0.5f);
            engine::Color c(0, 0, 0, 0);
            // Layers go bottom to top: shadow, track, knob. The shadow's centre line is 7 pixels
            // below the track's in y, so a strip of it shows.
            c = Over(c, engine::Color(0, 0, 0, 0.3f), Coverage(Capsule(p, h / 2, kWidth - h / 2, h / 2 - 5, r)));
            c = Over(c, track, Coverage(Capsule(p, h / 2, kWidth - h / 2, h / 2 + 2, r)));
            c = Over(c, engine::Color(1, 1, 1, 1), Coverage(glm::length(p - engine::Vector2(knobX, h / 2 + 2)) - (r - 10)));
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

void SwitchSprites::Register() {
    // Drawn when first shown (or read): headless runs never draw them.
    for (bool on : {true, false}) {
        // `on` is captured by value because the drawing runs after this loop has ended.
        auto tex = engine::Texture2D::Deferred(kWidth, kHeight, [on] { return Draw(on); });
        tex->name = on ? "SwitchOn" : "SwitchOff";
        engine::Texture2D::Register(on ? "Sprites/Ui/Generated/SwitchOn" : "Sprites/Ui/Generated/SwitchOff", tex);
    }
}

}  // namespace Ui
