/*
 * Picks the mesh to draw; a MeshFilter without a mesh also falls back to the renderer's own.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"

namespace engine {

Mesh* MeshRenderer::drawnMesh() const {
    if (gameObject)
        if (auto* f = gameObject->GetComponent<MeshFilter>(); f && f->sharedMesh) return f->sharedMesh.get();
    return mesh.get();
}

}  // namespace engine
