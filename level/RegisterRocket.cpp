/*
 * Registers the rocket component and paints its sprite pixel by pixel. For each pixel centre
 * DrawRocket works out the signed distance to a shape, Coverage turns it into an opacity, and Over
 * lays the colour on what is already there. The order of the Over calls is therefore the order of
 * the layers.
 */
#include "level/RegisterRocket.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/Texture2D.h"
#include "engine/scene/Registry.h"
#include "level/weapons/Rocket.h"
#include "level/weapons/Weapon.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 128;

float Coverage(float signedDistance) { return std::clamp(0.5f - signedDistance, 0.0f, 1.0f); }

// Blends colours that are not premultiplied, hence the division by the resulting alpha. An opaque
// colour at half coverage over an empty pixel gives alpha 0.5 and keeps its full colour instead of
// darkening.
engine::Color Over(const engine::Color& dst, const engine::Color& src, float a) {
    const float sa = src.a * a, oa = sa + dst.a * (1 - sa);
    // Keeps mix from dividing by zero when both layers are fully transparent.
    if (oa <= 0) return {0, 0, 0, 0};
    auto mix = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / oa; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), oa};
}

// Signed distance to an axis-aligned box of centre c and half size h.
float Box(engine::Vector2 p, engine::Vector2 c, engine::Vector2 h) {
    // Outside the box the length term is the distance to the nearest edge or corner; inside it is
    // 0 and the second term goes negative. At the centre of the {11, 36} body, d is (-11, -36) and
    // the result is -11.
    const engine::Vector2 d = glm::abs(p - c) - h;
    return glm::length(glm::max(d, engine::Vector2(0))) + std::min(std::max(d.x, d.y), 0.0f);
}

// The rocket pointing up (its flight follows the sprite's up axis): a flame at the tail, two fins, a
// white body with a window and a red nose.
std::shared_ptr<engine::Texture2D> DrawRocket() {
    auto tex = std::make_shared<engine::Texture2D>(kWidth, kHeight, engine::Color(0, 0, 0, 0));
    tex->name = "Rocket";
    const engine::Color flameOut(1.0f, 0.55f, 0.1f, 0.9f), flameIn(1.0f, 0.93f, 0.45f, 1);
    const engine::Color fin(0.85f, 0.2f, 0.16f, 1), body(0.93f, 0.94f, 0.96f, 1), shade(0.7f, 0.73f, 0.78f, 1);
    const engine::Color nose(0.9f, 0.22f, 0.18f, 1), window(0.2f, 0.55f, 0.9f, 1), rim(0.25f, 0.27f, 0.32f, 1);
    const float cx = kWidth / 2.0f;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const engine::Vector2 p(x + 0.5f, y + 0.5f);
            engine::Color c(0, 0, 0, 0);
            // Flame: a teardrop below the body.
            const float fy = (p.y - 6) / 26.0f;
            if (fy > 0 && fy < 1) {
                // The root opens the flame quickly from y 6 and the last factor narrows it towards
                // y 32: at fy 0.25 the half width is 11 * 0.5 * 0.85, about 4.7 pixels.
                const float halfW = 11.0f * std::sqrt(fy) * (1.1f - fy);
                c = Over(c, flameOut, Coverage(std::abs(p.x - cx) - halfW));
                c = Over(c, flameIn, Coverage(std::abs(p.x - cx) - halfW * 0.5f));
            }
            // Fins, either side of the tail.
            for (int side : {-1, 1}) {
                const float fx = side * (p.x - cx);
                if (fx > 8 && p.y > 26 && p.y < 58) {
                    // The upper edge slopes down outwards, from y 58 at fx 8 to 37.2 at fx 24. The
                    // fin begins inside the body's half width of 11, so the body painted later
                    // covers the joint.
                    const float top = 58 - (fx - 8) * 1.3f;
                    c = Over(c, fin, Coverage(std::max(p.y - top, std::max(26 - p.y, fx - 24))));
                }
            }
            // Body and nose.
            c = Over(c, body, Coverage(Box(p, {cx, 64}, {11, 36})));
            // Spans 3 to 11 pixels right of the centre, ending flush with the body's edge.
            c = Over(c, shade, Coverage(Box(p, {cx + 7, 64}, {4, 36})));
            const float ny = p.y - 100;
            if (ny > -1) {
                // Starts at the body's half width of 11 at y 100, where the body ends, and reaches
                // a point at y 124.
                const float halfW = 11.0f * std::max(0.0f, 1.0f - ny / 24.0f);
                c = Over(c, nose, Coverage(std::max(std::abs(p.x - cx) - halfW, -ny)));
            }
            // The window drawn next has radius 5, which leaves a ring 2 pixels wide of this disc.
            c = Over(c, rim, Coverage(glm::length(p - engine::Vector2(cx, 78)) - 7));
            c = Over(c, window, Coverage(glm::length(p - engine::Vector2(cx, 78)) - 5));
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

}  // namespace

void RegisterRocketComponents() {
    engine::Reflect<Weapons::Rocket>("Rocket").Base<Weapons::Weapon>().Field("isClone", &Weapons::Rocket::isClone);
    auto tex = DrawRocket();
    // The path also serves as the registration key, so it is set before Register reads it.
    tex->assetPath = "Sprites/Weapons/Generated/Rocket";
    engine::Texture2D::Register(tex->assetPath, tex);
}
