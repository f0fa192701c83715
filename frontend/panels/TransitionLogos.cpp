/*
 * Paints one round badge per hero and skin by layering shadow, ring, face and mark, each a signed
 * distance turned into coverage. Shapes are measured in badge units, -1 to 1 across the texture,
 * and divided by the pixel size just before Coverage. Register walks the heroes and SkinCount and
 * registers a deferred texture for each pair under TexturePath, so Draw runs later with the same
 * pair.
 */
#include "frontend/panels/TransitionLogos.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/MathEx.h"

namespace Ui {

namespace {
struct Palette {
    engine::Color ring, face, mark;
};

// Skin colours: the hero's costume in each skin, as its badge shows it.
constexpr int kSkins = 4;
// The row number is the skin id, so the order matters, and PaletteOf relies on both tables having
// kSkins rows.
const std::array<Palette, kSkins> kDuskhand{{
    {{0.16f, 0.10f, 0.30f, 1}, {0.38f, 0.22f, 0.62f, 1}, {0.98f, 0.80f, 0.25f, 1}},
    {{0.05f, 0.18f, 0.22f, 1}, {0.12f, 0.48f, 0.52f, 1}, {0.90f, 0.95f, 0.98f, 1}},
    {{0.30f, 0.06f, 0.08f, 1}, {0.72f, 0.16f, 0.18f, 1}, {1.00f, 0.88f, 0.70f, 1}},
    {{0.10f, 0.10f, 0.12f, 1}, {0.25f, 0.26f, 0.30f, 1}, {0.55f, 0.95f, 0.40f, 1}},
}};
const std::array<Palette, kSkins> kVoltclad{{
    {{0.05f, 0.14f, 0.32f, 1}, {0.14f, 0.40f, 0.85f, 1}, {1.00f, 0.92f, 0.20f, 1}},
    {{0.25f, 0.16f, 0.02f, 1}, {0.85f, 0.55f, 0.08f, 1}, {0.98f, 0.98f, 1.00f, 1}},
    {{0.08f, 0.22f, 0.10f, 1}, {0.20f, 0.62f, 0.30f, 1}, {0.85f, 1.00f, 0.30f, 1}},
    {{0.22f, 0.05f, 0.25f, 1}, {0.62f, 0.18f, 0.68f, 1}, {0.45f, 0.95f, 1.00f, 1}},
}};

// Expects pixels, not badge units; a distance passed undivided would blur the edge over half the
// badge.
float Coverage(float signedDistance) { return std::clamp(0.5f - signedDistance, 0.0f, 1.0f); }

engine::Color Over(const engine::Color& dst, const engine::Color& src, float a) {
    const float sa = src.a * a, oa = sa + dst.a * (1 - sa);
    if (oa <= 0) return {0, 0, 0, 0};
    auto mix = [&](float s, float d) { return (s * sa + d * dst.a * (1 - sa)) / oa; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), oa};
}

// h is how far along a-b the nearest point lies, clamped to the ends. For a = (0,0), b = (2,0), p
// = (3,1) it is 6/4, cut to 1, so the distance is taken to b: about 1.41. The two ends must
// differ, or the division is 0/0.
float Segment(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b) {
    const engine::Vector2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}

// Signed distance to a convex polygon given counter-clockwise (negative inside).
template <size_t N> float Polygon(engine::Vector2 p, const std::array<engine::Vector2, N>& v) {
    float d = 1e9f, inside = -1;
    for (size_t i = 0; i < N; ++i) {
        const engine::Vector2 a = v[i], b = v[(i + 1) % N];
        d = std::min(d, Segment(p, a, b));
        const engine::Vector2 e = b - a, w = p - a;
        // A negative cross product puts p to the right of this edge, and one such edge is enough
        // to be outside. Points listed clockwise would turn the sign around.
        if (e.x * w.y - e.y * w.x < 0) inside = 1;
    }
    return inside * d;
}

// The disc mark: a ring with three hooked blades.
float DiscMark(engine::Vector2 p) {
    const float r = glm::length(p);
    // A band from radius 0.23 to 0.37. Taking the minimum with each later shape joins it to the
    // mark.
    float d = std::abs(r - 0.30f) - 0.07f;
    const float pi = 3.14159265f;
    for (int k = 0; k < 3; ++k) {
        const float a = k * 2 * pi / 3 + 0.4f;
        const engine::Vector2 base(std::cos(a) * 0.30f, std::sin(a) * 0.30f);
        // The tip is turned 0.6 radians past the base, which gives the hook. With its 0.06 half
        // width a blade reaches radius 0.64, inside the face's 0.80.
        const engine::Vector2 tip(std::cos(a + 0.6f) * 0.58f, std::sin(a + 0.6f) * 0.58f);
        d = std::min(d, Segment(p, base, tip) - 0.06f);
    }
    return std::min(d, r - 0.09f);
}

// The bolt mark: two slanted quads meeting in the middle.
float BoltMark(engine::Vector2 p) {
    // The quads overlap between y = -0.04 and 0.06, so their union shows no gap in the middle.
    const std::array<engine::Vector2, 4> upper{{{0.05f, 0.58f}, {-0.30f, -0.04f}, {0.02f, -0.04f}, {0.28f, 0.58f}}};
    const std::array<engine::Vector2, 4> lower{{{-0.02f, 0.06f}, {-0.26f, -0.60f}, {0.32f, 0.06f}, {0.0f, 0.06f}}};
    return std::min(Polygon(p, upper), Polygon(p, lower));
}

// Out-of-range skins take the nearest row (-1 gives 0, 7 gives 3), and a hero other than Voltclad
// gets Duskhand's table, so the index stays within the array.
const Palette& PaletteOf(::Hero hero, int skin) {
    const auto& table = hero == ::Hero::Voltclad ? kVoltclad : kDuskhand;
    return table[static_cast<size_t>(std::clamp(skin, 0, kSkins - 1))];
}
}  // namespace

// The 0 for other heroes makes a loop over their skins do nothing.
int TransitionLogos::SkinCount(::Hero hero) { return hero == ::Hero::Duskhand || hero == ::Hero::Voltclad ? kSkins : 0; }

std::string TransitionLogos::TexturePath(::Hero hero, int skin) {
    return "Sprites/Ui/Generated/Logo" + EnumNames::Name(EnumNames::kHero, hero) + std::to_string(skin);
}

std::shared_ptr<engine::Texture2D> TransitionLogos::Draw(::Hero hero, int skin) {
    auto tex = std::make_shared<engine::Texture2D>(kSize, kSize, engine::Color(0, 0, 0, 0));
    tex->name = "Logo" + EnumNames::Name(EnumNames::kHero, hero) + std::to_string(skin);
    const Palette& pal = PaletteOf(hero, skin);
    const float px = 2.0f / kSize;  // one pixel in badge units (the badge spans -1..1)
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Samples at pixel centres: with px = 2/256, x runs from about -0.996 to 0.996,
            // symmetric around the badge's middle.
            const engine::Vector2 p((x + 0.5f) * px - 1, (y + 0.5f) * px - 1);
            const float r = glm::length(p);
            engine::Color c(0, 0, 0, 0);
            c = Over(c, engine::Color(0, 0, 0, 0.35f), Coverage((glm::length(p + engine::Vector2(0, 0.05f)) - 0.97f) / px));
            // The face, drawn next, covers this disc up to radius 0.80, leaving a ring from there
            // to 0.94.
            c = Over(c, pal.ring, Coverage((r - 0.94f) / px));
            c = Over(c, pal.face, Coverage((r - 0.80f) / px));
            const float mark = hero == ::Hero::Voltclad ? BoltMark(p) : DiscMark(p);
            c = Over(c, pal.mark, Coverage(mark / px));
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    return tex;
}

void TransitionLogos::Register() {
    // Drawn when first shown (or read): headless runs never draw them.
    for (::Hero hero : {::Hero::Duskhand, ::Hero::Voltclad})
        for (int skin = 0; skin < SkinCount(hero); ++skin) {
            // Hero and skin are captured by value, as the loop variables are gone when the drawing
            // runs.
            auto tex = engine::Texture2D::Deferred(kSize, kSize, [hero, skin] { return Draw(hero, skin); });
            tex->name = "Logo" + EnumNames::Name(EnumNames::kHero, hero) + std::to_string(skin);
            engine::Texture2D::Register(TexturePath(hero, skin), tex);
        }
}

}  // namespace Ui
