/*
 * Collects the ids of ended meshes and textures in two lists behind one mutex. Ids are kept while
 * tracking is on and dropped otherwise. A Take call hands over a whole list and leaves it empty,
 * so a recorded id is delivered at most once.
 */
#include "engine/render/RenderResources.h"

#include <mutex>
#include <utility>

namespace engine {
namespace {
struct Lists {
    std::mutex mutex;
    bool tracking = false;
    std::vector<uint64_t> meshes, textures;
};
// Never destroyed: meshes held by other statics may die after this file's statics would.
Lists& L() {
    static Lists* lists = new Lists();
    return *lists;
}
}  // namespace

void RenderResources::ReleaseMesh(uint64_t id) {
    Lists& l = L();
    std::lock_guard lock(l.mutex);
    if (l.tracking) l.meshes.push_back(id);
}
void RenderResources::ReleaseTexture(uint64_t id) {
    Lists& l = L();
    std::lock_guard lock(l.mutex);
    if (l.tracking) l.textures.push_back(id);
}
std::vector<uint64_t> RenderResources::TakeReleasedMeshes() {
    Lists& l = L();
    std::lock_guard lock(l.mutex);
    return std::exchange(l.meshes, {});
}
std::vector<uint64_t> RenderResources::TakeReleasedTextures() {
    Lists& l = L();
    std::lock_guard lock(l.mutex);
    return std::exchange(l.textures, {});
}
void RenderResources::SetTracking(bool on) {
    Lists& l = L();
    std::lock_guard lock(l.mutex);
    l.tracking = on;
    // Ids not yet taken are dropped too, so the next tracking period starts with empty lists.
    if (!on) {
        l.meshes.clear();
        l.textures.clear();
    }
}

}  // namespace engine
