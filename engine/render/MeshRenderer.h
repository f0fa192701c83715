#pragma once
// Draws a mesh: its object's MeshFilter's, else its own `mesh` (set by a primitive name in files).
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    // Used when the object has no MeshFilter.
    std::shared_ptr<Mesh> mesh;
    // Multiplies the material's colour (or the property block's "_Color"); white leaves it as it is.
    // Lets a scene give primitives their colours without a material file for each.
    Color color = Color::white();

    // The mesh drawn, or null.
    Mesh* drawnMesh() const;
};

}  // namespace engine
