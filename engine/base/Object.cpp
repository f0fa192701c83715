#include "engine/base/Object.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so index 0 always reads as none
    std::vector<uint32_t> free;
    uint64_t live = 0;
    uint64_t nextId = 1;
};
// Never destroyed: an object that outlives main (a program that never tears its scenes down) still
// gives its slot back safely from the static destructors.
Table& T() {
    static Table* table = new Table;
    return *table;
}
}  // namespace

Object::Object() {
    Table& t = T();
    if (!t.free.empty()) {
        index_ = t.free.back();
        t.free.pop_back();
    } else {
        index_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    Slot& s = t.slots[index_];
    s.object = this;
    generation_ = s.generation;
    id_ = t.nextId++;
    ++t.live;
}

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle() {
    if (index_ == 0) return;
    Table& t = T();
    Slot& s = t.slots[index_];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;  // generation 0 is reserved for "none"
    t.free.push_back(index_);
    --t.live;
    index_ = 0;
}

Object* Object::Resolve(uint32_t index, uint32_t generation) {
    Table& t = T();
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.object : nullptr;
}

uint64_t Object::LiveCount() { return T().live; }

}  // namespace engine
