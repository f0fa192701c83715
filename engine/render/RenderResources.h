#pragma once
// Internal: meshes and textures report their end here so the GL backend can free what it uploaded for
// them at the start of its next frame (they may die anywhere, with or without a context current).
#include <cstdint>
#include <vector>

namespace engine {

class RenderResources {
public:
    static void ReleaseMesh(uint64_t id);
    static void ReleaseTexture(uint64_t id);
    static std::vector<uint64_t> TakeReleasedMeshes();
    static std::vector<uint64_t> TakeReleasedTextures();
    // Only a live GL backend needs the lists; without one nothing is recorded.
    static void SetTracking(bool on);
};

}  // namespace engine
