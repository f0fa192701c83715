#pragma once
// The base of everything drawn in the scene: a material (shared, by resource path) and a property block
// of per-renderer overrides. A renderer draws while it is enabled and its object is active.
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/Component.h"

namespace engine {

class Renderer : public Component {
public:
    ~Renderer() override;

    // The material asset this renderer draws with; null means the renderer's built-in default.
    std::shared_ptr<Material> sharedMaterial;
    // Draw order among blended renderers at the same depth (higher draws later, on top).
    int sortingOrder = 0;

    // This renderer's own material: a copy of the shared one (or of the default) that it alone uses;
    // sharedMaterial then points at the copy. Made again whenever sharedMaterial was replaced since.
    std::shared_ptr<Material> material();
    // What is drawn: sharedMaterial, or the default.
    const Material& drawnMaterial() const;

    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }

    // Every renderer that exists, in creation order (the backend filters the ones that draw).
    static const std::vector<Renderer*>& All();

protected:
    Renderer();
    virtual std::shared_ptr<Material> DefaultMaterial() const { return Material::defaultLit(); }

private:
    MaterialPropertyBlock block_;
    std::weak_ptr<Material> own_;
    size_t listIndex_ = 0;
    static void CloseGaps();  // where in All() this renderer stands (a scene's teardown ends hundreds)
};

}  // namespace engine
