/*
 * Supplies UI sprites of two kinds: shapes drawn pixel by pixel from signed distances, and regions
 * of a texture described in JSON. LoadAsset picks the kind by path, and MakeProcedural fills in
 * rectangle and border for a shape. Pixels are made late, on the first call of texture(), which
 * uv() also goes through to learn the size. Sprites of one shape share a single texture.
 */
#include "engine/ui/UiSprite.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/scene/Resources.h"

namespace engine {

namespace {
constexpr int kShapeSize = 128;
// The rounded rectangle's corner radius and shadow depth, in texture pixels; the border keeps corners
// and shadow unstretched when the sprite is 9-sliced onto a button of any size.
constexpr float kCorner = 28.0f;
constexpr float kShadow = 10.0f;

// Negative distances lie inside. The one-pixel ramp across the edge gives smooth outlines: -0.5 or
// less is 1, 0 is 0.5, and 0.5 or more is 0.
float Coverage(float signedDistance) { return std::clamp(0.5f - signedDistance, 0.0f, 1.0f); }

// Signed distance to a rounded box centred at c with half extents h and radius r.
float RoundedBox(Vector2 p, Vector2 c, Vector2 h, float r) {
    // q is measured from the centre of the nearest corner's arc. With h = (50, 30) and r = 10, a
    // point 50 to the right of c has q = (10, -20) and distance 10 + 0 - 10 = 0; c itself has q =
    // (-40, -20) and distance 0 - 20 - 10 = -30.
    Vector2 q = glm::abs(p - c) - h + Vector2(r);
    return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float StarDistance(Vector2 p, Vector2 c, float outer, float inner) {
    // Inside test against the ten-vertex polygon, then distance to its edges.
    const float pi = 3.14159265f;
    Vector2 v[10];
    for (int i = 0; i < 10; ++i) {
        // Vertices lie 36 degrees apart starting at 90; with y growing downwards, the negated sine
        // below makes the first one point up.
        float a = pi / 2 + i * pi / 5;
        float r = (i % 2 == 0) ? outer : inner;
        v[i] = c + Vector2(std::cos(a) * r, -std::sin(a) * r);
    }
    float d = 1e9f;
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        Vector2 e = v[i] - v[j], w = p - v[j];
        float t = std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::length(w - e * t));
        // Counts the edges crossed to the right of p; an odd number means inside. The first
        // condition also rules out horizontal edges, so the division has a non-zero divisor.
        if (((v[i].y > p.y) != (v[j].y > p.y)) && (p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x))
            inside = !inside;
    }
    return inside ? -d : d;
}

void Put(UiTexture& t, int x, int y, Color c, float a) {
    uint8_t* px = &t.pixels[(static_cast<size_t>(y) * t.width + x) * 4];
    // Over-composite onto what is there, so shadow and face stack.
    float da = px[3] / 255.0f, sa = c.a * a, oa = sa + da * (1 - sa);
    // Colours are stored unmultiplied, hence the division by oa, guarded for a fully transparent
    // result. White at coverage 0.5 over the shadow's alpha of 89 gives oa of about 0.675, so
    // colour 189 and alpha 172.
    auto mix = [&](int i, float s) {
        float d = px[i] / 255.0f;
        float o = oa > 0 ? (s * sa + d * da * (1 - sa)) / oa : 0;
        px[i] = static_cast<uint8_t>(std::lround(std::clamp(o, 0.0f, 1.0f) * 255));
    };
    mix(0, c.r);
    mix(1, c.g);
    mix(2, c.b);
    px[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255));
}
}  // namespace

std::shared_ptr<UiTexture> MakeShapeTexture(SpriteShape shape, int size) {
    auto t = std::make_shared<UiTexture>();
    t->width = t->height = size;
    t->channels = 4;
    t->pixels.assign(static_cast<size_t>(size) * size * 4, 0);
    t->version = 1;
    const float s = static_cast<float>(size);
    const Vector2 c(s / 2, s / 2);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vector2 p(x + 0.5f, y + 0.5f);
            switch (shape) {
                case SpriteShape::RoundedRect: {
                    // The face is white (tinted by the image colour); the shadow is a dark band below it.
                    Vector2 h(s / 2 - 1, (s - kShadow) / 2 - 1);
                    // At size 128 the half height is 58: the shadow spans 11 to 127 and the face 1
                    // to 117, leaving 10 rows of shadow below. The face must be put second to
                    // cover the rest.
                    float shadow = RoundedBox(p, Vector2(c.x, c.y + kShadow / 2), h, kCorner);
                    Put(*t, x, y, Color(0, 0, 0, 0.35f), Coverage(shadow));
                    float face = RoundedBox(p, Vector2(c.x, c.y - kShadow / 2), h, kCorner);
                    Put(*t, x, y, Color::white(), Coverage(face));
                    break;
                }
                case SpriteShape::RoundedRectPressed: {
                    // The same outline as the released one, its face sunk most of the way into the shadow.
                    Vector2 h(s / 2 - 1, (s - kShadow) / 2 - 1);
                    float shadow = RoundedBox(p, Vector2(c.x, c.y + kShadow / 2), h, kCorner);
                    Put(*t, x, y, Color(0, 0, 0, 0.35f), Coverage(shadow));
                    // At size 128 the face spans 9 to 125, so 2 rows of shadow remain.
                    float face = RoundedBox(p, Vector2(c.x, c.y + kShadow / 2 - 2), h, kCorner);
                    Put(*t, x, y, Color(0.9f, 0.9f, 0.9f, 1), Coverage(face));
                    break;
                }
                case SpriteShape::Circle:
                    Put(*t, x, y, Color::white(), Coverage(glm::length(p - c) - (s / 2 - 1)));
                    break;
                case SpriteShape::Star:
                    Put(*t, x, y, Color::white(), Coverage(StarDistance(p, c, s / 2 - 1, s * 0.2f)));
                    break;
                case SpriteShape::Coin: {
                    float r = glm::length(p - c);
                    // Painted from the back: at size 128 a rim of radius 63, a face of radius
                    // 51.2, then a star reaching 32.
                    Put(*t, x, y, Color(0.85f, 0.6f, 0.1f, 1), Coverage(r - (s / 2 - 1)));
                    Put(*t, x, y, Color(1.0f, 0.82f, 0.2f, 1), Coverage(r - (s / 2 - s * 0.1f)));
                    Put(*t, x, y, Color(0.95f, 0.7f, 0.12f, 1), Coverage(StarDistance(p, c, s * 0.25f, s * 0.1f)));
                    break;
                }
                case SpriteShape::None:
                    Put(*t, x, y, Color::white(), 1);
                    break;
            }
        }
    return t;
}

std::shared_ptr<UiTexture> UiSprite::texture() const {
    // The first call settles the texture; later changes to shape or texturePath have no effect on
    // it. Since shapes share theirs, writing to its pixels alters other sprites of that shape.
    if (texture_) return texture_;
    if (shape != SpriteShape::None) {
        static std::map<SpriteShape, std::shared_ptr<UiTexture>> shared;
        auto& t = shared[shape];
        if (!t) t = MakeShapeTexture(shape, kShapeSize);
        texture_ = t;
    } else {
        texture_ = std::make_shared<UiTexture>();
        texture_->path = texturePath;
    }
    return texture_;
}

Rect UiSprite::uv() const {
    auto t = texture();
    // An unknown texture size or an empty rectangle selects the whole texture. Otherwise a rect of
    // (32, 0, 64, 128) on 128 by 128 gives (0.25, 0, 0.5, 1).
    if (t->width <= 0 || t->height <= 0 || rect.width <= 0 || rect.height <= 0) return Rect(0, 0, 1, 1);
    return Rect(rect.x / t->width, rect.y / t->height, rect.width / t->width, rect.height / t->height);
}

std::shared_ptr<UiSprite> UiSprite::MakeProcedural(SpriteShape shape) {
    auto s = std::make_shared<UiSprite>();
    s->shape = shape;
    s->rect = Rect(0, 0, kShapeSize, kShapeSize);
    // The outline starts 1 pixel inside the texture, so a 28-pixel corner ends at 29 and a border
    // of 30 holds it; the second component, 38, adds the shadow's depth to the corner.
    if (shape == SpriteShape::RoundedRect || shape == SpriteShape::RoundedRectPressed) s->border = Vector4(kCorner + 2, kCorner + kShadow, kCorner + 2, kCorner + 2);
    // Indexed by the enum's numeric value, so the order must match SpriteShape. A new shape also
    // needs an entry in LoadAsset's table, or its assetPath will not load back.
    static const char* names[] = {"", "RoundedRect", "Circle", "Star", "Coin", "RoundedRectPressed"};
    s->assetPath = std::string("Procedural/") + names[static_cast<int>(shape)];
    return s;
}

std::shared_ptr<UiSprite> UiSprite::LoadAsset(const std::string& path, std::string& error) {
    static const std::pair<const char*, SpriteShape> shapes[] = {
        {"Procedural/RoundedRect", SpriteShape::RoundedRect},
        {"Procedural/Circle", SpriteShape::Circle},
        {"Procedural/Star", SpriteShape::Star},
        {"Procedural/Coin", SpriteShape::Coin},
        {"Procedural/RoundedRectPressed", SpriteShape::RoundedRectPressed},
    };
    // Shape names are matched before Resources is asked, so a file under one of these paths is not
    // read.
    for (auto& [name, shape] : shapes)
        if (path == name) return MakeProcedural(shape);
    auto json = Resources::LoadJson(path, error);
    if (!json) return nullptr;
    auto s = std::make_shared<UiSprite>();
    s->assetPath = path;
    try {
        s->texturePath = json->at("texture").get<std::string>();
        if (json->contains("rect")) {
            auto r = json->at("rect").get<std::vector<float>>();
            // A list of any other length is ignored and the default rectangle stays, whereas a
            // missing "texture" or a wrong type throws and fails the load.
            if (r.size() == 4) s->rect = Rect(r[0], r[1], r[2], r[3]);
        }
        if (json->contains("border")) {
            auto b = json->at("border").get<std::vector<float>>();
            if (b.size() == 4) s->border = Vector4(b[0], b[1], b[2], b[3]);
        }
    } catch (const std::exception& e) {
        error = path + ": not a sprite description (" + e.what() + ")";
        return nullptr;
    }
    return s;
}

}  // namespace engine
