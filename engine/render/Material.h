#pragma once
// A material: colour, main texture with tiling and offset ("_MainTex_ST" = tiling x, y, offset z, w),
// lit (one directional light + ambient) or unlit, and named extra properties other modules use (the UI's
// integer "_StencilComp"). Materials loaded by resource path are shared: every load of
// "Materials/Beam" returns the same object, so changing it changes every renderer that uses it.
//
// File <root>/Materials/Name.json:
//   {"color": [r, g, b(, a)] or "#rrggbb(aa)", "texture": "Textures/Beam" or null, "lit": true,
//    "tiling": [x, y], "offset": [x, y]}      every key optional; an unknown key is an error.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/MathEx.h"
#include "engine/render/Texture2D.h"

namespace engine {

class Material {
public:
    Material() = default;
    explicit Material(std::string name) : name(std::move(name)) {}
    // A copy with its own identity (not shared with the original).
    std::shared_ptr<Material> Clone() const;

    static std::shared_ptr<Material> LoadAsset(const std::string& path, std::string& error);
    // Parses a material file's JSON; null with `error` ("<file>: <path>: <what>") on a fault.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& j, const std::string& file, std::string& error);
    // The built-in fallbacks ("Builtin/Lit", "Builtin/Unlit"), white; shared like any loaded material.
    static std::shared_ptr<Material> defaultLit();
    static std::shared_ptr<Material> defaultUnlit();
    // Forgets loaded materials (tests, content-root changes); renderers keep the ones they hold.
    static void ClearCache();

    std::string name;
    std::string assetPath;
    Color color = Color::white();
    std::shared_ptr<Texture2D> mainTexture;
    Vector2 mainTextureScale{1, 1};
    Vector2 mainTextureOffset{0, 0};
    bool lit = true;

    // "_Color" and "_MainTex_ST" reach the fields above; other names are kept as extra properties.
    void SetColor(const std::string& prop, const Color& c);
    Color GetColor(const std::string& prop) const;
    void SetVector(const std::string& prop, const Vector4& v);
    Vector4 GetVector(const std::string& prop) const;
    void SetFloat(const std::string& prop, float v) { floats_[prop] = v; }
    float GetFloat(const std::string& prop) const;
    void SetInt(const std::string& prop, int v) { ints_[prop] = v; }
    int GetInt(const std::string& prop) const;
    bool HasProperty(const std::string& prop) const;

private:
    std::map<std::string, Color> colors_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
};

}  // namespace engine
