/*
 * Loads materials from JSON, shares them by path and maps property names to fields or to per-type
 * maps. LoadAsset tries the built-in names, then the cache, and only then resolves and parses a
 * file through FromJson. A material enters the cache after it has parsed completely, so a failed
 * load leaves no entry and is tried again next time. The cache has no lock of its own.
 */
#include "engine/render/Material.h"

#include "engine/base/Log.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"

namespace engine {
namespace {
// Built on first use, so a load during another file's static initialisation still finds a
// constructed map.
std::map<std::string, std::shared_ptr<Material>>& Cache() {
    static std::map<std::string, std::shared_ptr<Material>> cache;
    return cache;
}
}  // namespace

// Copies every field and extra property, but the texture pointer still refers to the same
// Texture2D object.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>();
    *m = *this;
    // The path names the shared asset; a copy that kept it would pass for that asset.
    m->assetPath.clear();
    return m;
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& file, std::string& error) {
    ReadContext ctx;
    ctx.file = file;
    // A message recorded in the context wins over `what`, which is why callers that have already
    // called ctx.Fail pass an empty string.
    auto fail = [&](const std::string& what) {
        error = file + ": " + (ctx.error.empty() ? what : ctx.error);
        return nullptr;
    };
    if (!j.is_object()) {
        ctx.path = "/";
        ctx.Fail("expected an object");
        return fail("");
    }
    auto m = std::make_shared<Material>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Set before the value is read, so an error names the key at fault, such as "/tiling".
        ctx.path = "/" + it.key();
        const nlohmann::json& v = it.value();
        bool ok = true;
        if (it.key() == "color") {
            ok = FieldTraits<Color>::Read(v, m->color, ctx);
        } else if (it.key() == "lit") {
            ok = FieldTraits<bool>::Read(v, m->lit, ctx);
        } else if (it.key() == "tiling") {
            ok = FieldTraits<Vector2>::Read(v, m->mainTextureScale, ctx);
        } else if (it.key() == "offset") {
            ok = FieldTraits<Vector2>::Read(v, m->mainTextureOffset, ctx);
        } else if (it.key() == "texture") {
            // Null is a valid way to say "no texture": mainTexture keeps its empty default.
            if (v.is_null()) continue;
            if (!v.is_string()) {
                ok = ctx.Fail("expected a texture path or null");
            } else {
                std::string texError;
                m->mainTexture = Texture2D::LoadAsset(v.get<std::string>(), texError);
                if (!m->mainTexture) ok = ctx.Fail(texError);
            }
        } else {
            ok = ctx.Fail("unknown field");
        }
        // The first bad key ends the parse and the half-filled material is dropped.
        if (!ok) return fail("");
    }
    return m;
}

std::shared_ptr<Material> Material::LoadAsset(const std::string& path, std::string& error) {
    if (path == "Builtin/Lit") return defaultLit();
    if (path == "Builtin/Unlit") return defaultUnlit();
    if (auto it = Cache().find(path); it != Cache().end()) return it->second;
    if (!Resources::IsSafePath(path)) {
        error = "material " + path + ": not a resource path";
        return nullptr;
    }
    auto j = Resources::LoadJson(path, error);
    if (!j) {
        // A loader that returns nothing and leaves no message is reported as a missing file.
        if (error.empty()) error = "material " + path + ": not found";
        return nullptr;
    }
    auto m = FromJson(*j, Resources::Resolve(path, ".json"), error);
    if (!m) return nullptr;
    const auto slash = path.find_last_of('/');
    // The name is the last path segment: "Materials/Beam" gives "Beam", and a path without a slash
    // is used whole.
    m->name = slash == std::string::npos ? path : path.substr(slash + 1);
    m->assetPath = path;
    Cache()[path] = m;
    return m;
}

std::shared_ptr<Material> Material::defaultLit() {
    static std::shared_ptr<Material> m = [] {
        auto x = std::make_shared<Material>("Default-Lit");
        x->assetPath = "Builtin/Lit";
        return x;
    }();
    return m;
}

std::shared_ptr<Material> Material::defaultUnlit() {
    static std::shared_ptr<Material> m = [] {
        auto x = std::make_shared<Material>("Default-Unlit");
        x->assetPath = "Builtin/Unlit";
        x->lit = false;
        return x;
    }();
    return m;
}

// Held materials stay alive through their shared_ptr, but a later load of the same path makes a
// separate object.
void Material::ClearCache() { Cache().clear(); }

void Material::SetColor(const std::string& prop, const Color& c) {
    if (prop == "_Color") color = c;
    else colors_[prop] = c;
}
Color Material::GetColor(const std::string& prop) const {
    if (prop == "_Color") return color;
    auto it = colors_.find(prop);
    // An unset name reads as a default, here the clear colour and zero in the other getters;
    // HasProperty tells unset from a stored default.
    return it == colors_.end() ? Color::clear() : it->second;
}
void Material::SetVector(const std::string& prop, const Vector4& v) {
    if (prop == "_MainTex_ST") {
        // For example (2, 3, 0.5, 0) sets tiling to (2, 3) and offset to (0.5, 0); GetVector packs
        // them in the same order.
        mainTextureScale = {v.x, v.y};
        mainTextureOffset = {v.z, v.w};
    } else {
        vectors_[prop] = v;
    }
}
Vector4 Material::GetVector(const std::string& prop) const {
    if (prop == "_MainTex_ST") return {mainTextureScale.x, mainTextureScale.y, mainTextureOffset.x, mainTextureOffset.y};
    auto it = vectors_.find(prop);
    return it == vectors_.end() ? Vector4(0) : it->second;
}
float Material::GetFloat(const std::string& prop) const {
    auto it = floats_.find(prop);
    return it == floats_.end() ? 0.0f : it->second;
}
int Material::GetInt(const std::string& prop) const {
    auto it = ints_.find(prop);
    return it == ints_.end() ? 0 : it->second;
}
// The two names backed by fields always count as present, since those fields always hold a value.
bool Material::HasProperty(const std::string& prop) const {
    return prop == "_Color" || prop == "_MainTex_ST" || colors_.count(prop) || vectors_.count(prop) || floats_.count(prop) ||
           ints_.count(prop);
}

}  // namespace engine
