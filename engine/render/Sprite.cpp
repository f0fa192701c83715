/*
 * Builds sprites from a texture and a pixel rect, and loads them by path through a cache.
 * LoadAsset prefers a JSON description and otherwise uses the texture at the same path. Either way
 * it starts from a sprite covering the whole texture, which JSON fields then override. A sprite is
 * cached only once everything has succeeded, so a failed load is tried again on the next call.
 */
#include "engine/render/Sprite.h"

#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const Vector4& rect, Vector2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    // size() divides by this, so zero and negative values fall back to 100.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return s;
}

Vector2 Sprite::size() const { return Vector2(rect.z, rect.w) / pixelsPerUnit; }

Vector4 Sprite::uvRect() const {
    // Without a texture there is nothing to divide by. With a 256 x 128 texture, rect (64, 32,
    // 128, 64) becomes (0.25, 0.25, 0.5, 0.5).
    if (!texture) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {rect.x / w, rect.y / h, rect.z / w, rect.w / h};
}

std::shared_ptr<Sprite> Sprite::LoadAsset(const std::string& path, std::string& error) {
    // Holds each loaded sprite, and through it the texture, for the rest of the run;
    // Texture2D::ClearCache does not empty it.
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<Sprite> s;
    // A path that fails the check takes the same branch as a missing JSON file, and
    // Texture2D::LoadAsset then decides whether it names a registered texture or is refused.
    const std::string file = Resources::IsSafePath(path) ? Resources::Resolve(path, ".json") : "";
    if (file.empty()) {
        auto tex = Texture2D::LoadAsset(path, error);
        if (!tex) return nullptr;
        s = Create(tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())});
    } else {
        auto j = Resources::ReadJsonFile(file, error);
        if (!j) return nullptr;
        ReadContext ctx;
        ctx.file = file;
        if (!j->is_object() || !j->contains("texture") || !(*j)["texture"].is_string()) {
            error = file + ": /texture: expected a texture path";
            return nullptr;
        }
        auto tex = Texture2D::LoadAsset((*j)["texture"].get<std::string>(), error);
        if (!tex) return nullptr;
        s = Create(tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())});
        for (auto it = j->begin(); it != j->end(); ++it) {
            ctx.path = "/" + it.key();
            bool ok = true;
            if (it.key() == "texture") continue;
            if (it.key() == "rect") ok = FieldTraits<Vector4>::Read(it.value(), s->rect, ctx);
            else if (it.key() == "pivot") ok = FieldTraits<Vector2>::Read(it.value(), s->pivot, ctx);
            else if (it.key() == "pixelsPerUnit") {
                ok = FieldTraits<float>::Read(it.value(), s->pixelsPerUnit, ctx);
                // Read writes straight into the sprite, past the fallback in Create, so the range
                // is checked again here.
                if (ok && s->pixelsPerUnit <= 0) ok = ctx.Fail("expected a positive number");
            }
            else ok = ctx.Fail("unknown field");
            if (!ok) {
                error = file + ": " + ctx.error;
                return nullptr;
            }
        }
    }
    // "Icons/Star" is named "Star"; a path without a slash is used whole.
    const auto slash = path.find_last_of('/');
    s->name = slash == std::string::npos ? path : path.substr(slash + 1);
    s->assetPath = path;
    cache[path] = s;
    return s;
}

}  // namespace engine
