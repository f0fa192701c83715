/*
 * Lists renderers from construction to destruction and, on request, gives a renderer its own clone
 * of the material it shares.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<Renderer*>& List() {
    static std::vector<Renderer*> list;
    return list;
}
}  // namespace

Renderer::Renderer() { List().push_back(this); }

Renderer::~Renderer() {
    auto& l = List();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<Renderer*>& Renderer::All() { return List(); }

std::shared_ptr<Material> Renderer::material() {
    // own_ weakly remembers the last clone made here. If sharedMaterial is null or differs from
    // it, a new clone is made; otherwise repeated calls return the same one.
    if (!sharedMaterial || sharedMaterial != own_.lock()) {
        sharedMaterial = (sharedMaterial ? sharedMaterial : DefaultMaterial())->Clone();
        sharedMaterial->name += " (Instance)";
        own_ = sharedMaterial;
    }
    return sharedMaterial;
}

const Material& Renderer::drawnMaterial() const {
    if (sharedMaterial) return *sharedMaterial;
    return *DefaultMaterial();
}

}  // namespace engine
