#pragma once
// Per-renderer overrides of a material's colour ("_Color") and texture tiling / offset ("_MainTex_ST":
// x, y tiling and z, w offset), so renderers can differ without copying a shared material. A renderer
// keeps its own copy: read it with GetPropertyBlock, change it, write it back with SetPropertyBlock.
#include <map>
#include <optional>
#include <string>

#include "engine/base/MathEx.h"

namespace engine {

class MaterialPropertyBlock {
public:
    void SetColor(const std::string& name, const Color& c) { colors_[name] = c; }
    void SetVector(const std::string& name, const Vector4& v) { vectors_[name] = v; }
    void SetFloat(const std::string& name, float f) { floats_[name] = f; }
    std::optional<Color> GetColor(const std::string& name) const;
    std::optional<Vector4> GetVector(const std::string& name) const;
    std::optional<float> GetFloat(const std::string& name) const;
    bool isEmpty() const { return colors_.empty() && vectors_.empty() && floats_.empty(); }
    void Clear();

private:
    std::map<std::string, Color> colors_;
    std::map<std::string, Vector4> vectors_;
    std::map<std::string, float> floats_;
};

}  // namespace engine
