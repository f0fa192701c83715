#pragma once
// Holds the mesh its object's MeshRenderer draws (and a mesh collider may use).
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshFilter : public Component {
public:
    // In files: a primitive name ("Box", "Sphere", "Capsule", "Cylinder", "Quad").
    std::shared_ptr<Mesh> sharedMesh;
    // The mesh to build into: sharedMesh, or a fresh empty one made and kept when there is none.
    // A shared primitive is replaced by a fresh copy first, so editing it never changes other objects.
    std::shared_ptr<Mesh> mesh();
};

}  // namespace engine
