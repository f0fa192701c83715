#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {
namespace {
// Every renderer in creation order; an ended one leaves a gap, closed (in order) before the list is
// next read or once gaps are half of it, so ending a renderer never walks the whole list.
struct List {
    std::vector<Renderer*> items;
    size_t gaps = 0;
};
List& TheList() {
    static List list;
    return list;
}
}  // namespace

void Renderer::CloseGaps() {
    List& l = TheList();
    size_t kept = 0;
    for (Renderer* r : l.items)
        if (r) {
            r->listIndex_ = kept;
            l.items[kept++] = r;
        }
    l.items.resize(kept);
    l.gaps = 0;
}

Renderer::Renderer() {
    List& l = TheList();
    listIndex_ = l.items.size();
    l.items.push_back(this);
}

Renderer::~Renderer() {
    List& l = TheList();
    if (listIndex_ < l.items.size() && l.items[listIndex_] == this) {
        l.items[listIndex_] = nullptr;
        if (++l.gaps * 2 > l.items.size()) CloseGaps();
    }
}

const std::vector<Renderer*>& Renderer::All() {
    if (TheList().gaps) CloseGaps();
    return TheList().items;
}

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
