/*
 * Looks up overrides by name and returns nullopt for a name that was not set, so a caller can tell
 * "no override" from an override that equals zero.
 */
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

std::optional<Color> MaterialPropertyBlock::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? std::nullopt : std::optional<Color>(it->second);
}
std::optional<Vector4> MaterialPropertyBlock::GetVector(const std::string& name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? std::nullopt : std::optional<Vector4>(it->second);
}
std::optional<float> MaterialPropertyBlock::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? std::nullopt : std::optional<float>(it->second);
}
// All three maps must be emptied for isEmpty() to be true again.
void MaterialPropertyBlock::Clear() {
    colors_.clear();
    vectors_.clear();
    floats_.clear();
}

}  // namespace engine
