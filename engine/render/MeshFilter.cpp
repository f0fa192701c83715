/*
 * Gives callers a mesh they may edit, creating or copying one only when needed.
 */
#include "engine/render/MeshFilter.h"

#include "engine/render/PrimitiveMesh.h"

namespace engine {

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!sharedMesh) {
        sharedMesh = std::make_shared<Mesh>(gameObject ? name() : std::string("Mesh"));
    } else if (!sharedMesh->assetPath.empty() && sharedMesh == PrimitiveMesh::Get(sharedMesh->assetPath)) {
        sharedMesh = PrimitiveMesh::Create(sharedMesh->assetPath);
        sharedMesh->assetPath.clear();
    }
    return sharedMesh;
}

}  // namespace engine
