#include "engine/scene/World.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
// A call list: components in creation order; null where destroyed, compacted at the end of a frame.
struct CallList {
    std::vector<Component*> items;
    size_t nulls = 0;
};
enum ListId { kAllList, kUpdateList, kLateUpdateList, kGuiList, kListCount };
constexpr uint8_t kListBit[kListCount] = {0, kCallsUpdate, kCallsLateUpdate, kCallsOnGUI};

// The start queue holds the components that may start, in the order they were first queued (their
// `startSeq_`). A component enters it when it wakes and again whenever it becomes able to start
// (its object active again, itself enabled again); it leaves when a Start pass reaches it, started or
// not, so a pass costs what it visits and a switched-off copy costs nothing frame after frame.
struct StartEntry {
    uint64_t seq;
    Ref<Component> component;
};

struct State {
    CallList lists[kListCount];
    uint64_t nextStartSeq = 0;
    std::vector<StartEntry> startQueue;  // sorted by seq
    // While a Start pass goes through the queue: where it is, and what waits for its next round.
    bool inRound = false;
    size_t cursor = 0;
    uint64_t roundLast = 0;  // the last seq handed out before the round began
    std::vector<StartEntry> nextRound;
    std::vector<Ref<Object>> destroyQueue;
    struct Delayed {
        Ref<Object> object;
        float remaining;
    };
    std::vector<Delayed> delayed;
};
// Never destroyed: objects that outlive main (a program that never tears its scenes down) still
// unregister safely from the static destructors.
State& S() {
    static State* s = new State;
    return *s;
}

void CollectPreOrder(GameObject* g, std::vector<Ref<GameObject>>& out) {
    out.push_back(g);
    for (Transform* t : g->transform->children()) CollectPreOrder(t->gameObject, out);
}
void CollectPostOrder(GameObject* g, std::vector<GameObject*>& out) {
    for (Transform* t : g->transform->children()) CollectPostOrder(t->gameObject, out);
    out.push_back(g);
}

bool SeqLess(uint64_t seq, const StartEntry& e) { return seq < e.seq; }

template <class F> void ForEach(CallList& list, F&& f) {
    // Index loop: a callback may add components (they go at the end) or destroy some (their slot goes null).
    for (size_t i = 0; i < list.items.size(); ++i)
        if (Component* c = list.items[i]) f(c);
}

}  // namespace

void World::ReportException(Component* c, const char* what, const char* message) {
    std::string who = c ? c->TypeName() + " on " + (c->gameObject ? c->gameObject->PathName() : std::string("?")) : "?";
    LogError(who + ": exception in " + what + ": " + message);
}

void World::Register(Component* c) {
    auto& s = S();
    for (int l = 0; l < kListCount; ++l) {
        if (l != kAllList && !(c->callbacks_ & kListBit[l])) continue;
        c->listIndex_[l] = static_cast<uint32_t>(s.lists[l].items.size());
        s.lists[l].items.push_back(c);
    }
}

void World::Unregister(Component* c) {
    auto& s = S();
    for (int l = 0; l < kListCount; ++l) {
        CallList& list = s.lists[l];
        const uint32_t i = c->listIndex_[l];
        if (i < list.items.size() && list.items[i] == c) {
            list.items[i] = nullptr;
            ++list.nulls;
        }
        c->listIndex_[l] = UINT32_MAX;
    }
}

void World::QueueStart(Component* c) {
    if (c->started_) return;
    auto& s = S();
    if (c->startSeq_ == 0) c->startSeq_ = ++s.nextStartSeq;
    if (c->inStartQueue_) return;
    c->inStartQueue_ = true;
    const StartEntry e{c->startSeq_, c};
    if (s.inRound) {
        // Queued for the first time during this round, or behind the place the round has reached:
        // the next round. Still ahead of it: this round, in its place.
        if (e.seq > s.roundLast || e.seq < s.startQueue[s.cursor].seq) {
            s.nextRound.push_back(e);
            return;
        }
        const auto from = s.startQueue.begin() + static_cast<std::ptrdiff_t>(s.cursor) + 1;
        s.startQueue.insert(std::upper_bound(from, s.startQueue.end(), e.seq, SeqLess), e);
        return;
    }
    if (s.startQueue.empty() || s.startQueue.back().seq < e.seq) s.startQueue.push_back(e);
    else s.startQueue.insert(std::upper_bound(s.startQueue.begin(), s.startQueue.end(), e.seq, SeqLess), e);
}

void World::StartPass() {
    auto& s = S();
    // Rounds: every component queued before a round and able when the round reaches it starts in that
    // round; what its Start calls queue waits for the next round, until a round has nothing left.
    while (!s.startQueue.empty()) {
        s.inRound = true;
        s.roundLast = s.nextStartSeq;
        for (s.cursor = 0; s.cursor < s.startQueue.size(); ++s.cursor) {
            Component* c = s.startQueue[s.cursor].component.Get();
            if (!c) continue;
            c->inStartQueue_ = false;
            // One that cannot start now comes back into the queue when it can.
            if (c->started_ || c->destroyRequested_ || !c->enabled_ || !c->gameObject->activeInHierarchy()) continue;
            c->started_ = true;
            Call(c, "Start", [c] { c->Start(); });
        }
        s.inRound = false;
        std::sort(s.nextRound.begin(), s.nextRound.end(), [](const StartEntry& a, const StartEntry& b) { return a.seq < b.seq; });
        s.startQueue.swap(s.nextRound);
        s.nextRound.clear();
    }
}

void World::UpdatePass() {
    ForEach(S().lists[kUpdateList], [](Component* c) {
        if (c->started_ && c->enabled_ && c->gameObject->activeInHierarchy()) Call(c, "Update", [c] { c->Update(); });
    });
}

void World::LateUpdatePass() {
    ForEach(S().lists[kLateUpdateList], [](Component* c) {
        if (c->started_ && c->enabled_ && c->gameObject->activeInHierarchy()) Call(c, "LateUpdate", [c] { c->LateUpdate(); });
    });
}

void World::GuiPass() {
    ForEach(S().lists[kGuiList], [](Component* c) {
        if (c->started_ && c->enabled_ && c->gameObject->activeInHierarchy()) Call(c, "OnGUI", [c] { c->OnGUI(); });
    });
}

void World::BroadcastApplicationPause(bool paused) {
    ForEach(S().lists[kAllList], [paused](Component* c) {
        if (c->awoken_ && c->enabled_ && c->gameObject->activeInHierarchy())
            Call(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    });
}

void World::Activate(GameObject* root) {
    std::vector<Ref<GameObject>> order;
    CollectPreOrder(root, order);
    for (auto& ref : order) {
        GameObject* g = ref.Get();
        if (!g || !g->activeInHierarchy()) continue;
        // Index loop: a callback may add components to this object.
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Ref<Component> cref = g->components_[i].get();
            Component* c = cref.Get();
            if (!c || c->destroyRequested_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                Call(c, "Awake", [c] { c->Awake(); });
                c = cref.Get();
                if (!c) continue;
                QueueStart(c);
            } else if (!c->started_ && c->enabled_) {
                QueueStart(c);  // woken before, switched off before it started: it may start now
            }
            g = ref.Get();
            if (!g || !g->activeInHierarchy()) break;
            if (c->enabled_ && !c->onEnableCalled_ && !c->destroyRequested_) {
                c->onEnableCalled_ = true;
                Call(c, "OnEnable", [c] { c->OnEnable(); });
            }
            g = ref.Get();
            if (!g || !g->activeInHierarchy()) break;
        }
    }
}

void World::Deactivate(GameObject* root) {
    std::vector<Ref<GameObject>> order;
    CollectPreOrder(root, order);
    for (auto& ref : order) {
        GameObject* g = ref.Get();
        // Skips an object that an earlier callback deleted or made active again.
        if (!g || g->activeInHierarchy()) continue;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            // Advances on every deactivation, including for components that never had OnEnable.
            ++c->activationEpoch_;
            if (c->onEnableCalled_) {
                c->onEnableCalled_ = false;
                Call(c, "OnDisable", [c] { c->OnDisable(); });
            }
        }
    }
}

void World::RequestDestroy(Object* o) {
    if (!o) return;
    if (auto* g = dynamic_cast<GameObject*>(o)) {
        // The flag makes repeated requests harmless: the object is queued once and lives on until
        // ProcessDestroys.
        if (g->destroyRequested_) return;
        g->destroyRequested_ = true;
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (c->destroyRequested_) return;
        if (dynamic_cast<Transform*>(c)) {
            LogError("Destroy: a Transform cannot be destroyed on its own; destroy its object instead");
            return;
        }
        c->destroyRequested_ = true;
    }
    S().destroyQueue.push_back(o);
}

void World::RequestDestroy(Object* o, float seconds) {
    if (!o) return;
    if (seconds <= 0) return RequestDestroy(o);
    S().delayed.push_back({o, seconds});
}

// Only moves due objects to the destroy queue. With 0.5 s left and steps of 0.2 s, the third call
// queues the object.
void World::AdvanceDelayedDestroys(float deltaTime) {
    auto& s = S();
    std::vector<Ref<Object>> due;
    for (auto& d : s.delayed) {
        d.remaining -= deltaTime;
        if (d.remaining <= 0) due.push_back(d.object);
    }
    // Also drops entries whose object was deleted some other way in the meantime.
    s.delayed.erase(std::remove_if(s.delayed.begin(), s.delayed.end(),
                                   [](const State::Delayed& d) { return d.remaining <= 0 || !d.object; }),
                    s.delayed.end());
    for (auto& r : due)
        if (Object* o = r.Get()) RequestDestroy(o);
}

void World::DestroyComponentNow(Component* c) {
    Ref<Component> ref = c;
    if (c->onEnableCalled_) {
        c->onEnableCalled_ = false;
        Call(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (!ref) return;
    if (c->awoken_) Call(c, "OnDestroy", [c] { c->OnDestroy(); });
    if (!ref) return;
    GameObject* g = c->gameObject;
    auto& comps = g->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
    if (it != comps.end()) {
        std::unique_ptr<Component> doomed = std::move(*it);
        comps.erase(it);
        doomed->ReleaseHandle();
    }
}

// All callbacks in the subtree run before anything is deleted, so an OnDestroy can still reach its
// parent.
void World::DestroyNow(GameObject* go) {
    Ref<GameObject> rootRef = go;
    std::vector<GameObject*> post;
    CollectPostOrder(go, post);
    std::vector<Ref<GameObject>> order(post.begin(), post.end());
    for (auto& ref : order) {
        GameObject* g = ref.Get();
        if (!g) continue;
        g->destroyRequested_ = true;
        // Every component of the object gets OnDisable before the first one gets OnDestroy.
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            c->destroyRequested_ = true;
            if (c->onEnableCalled_) {
                c->onEnableCalled_ = false;
                Call(c, "OnDisable", [c] { c->OnDisable(); });
            }
        }
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->awoken_) {
                c->awoken_ = false;  // OnDestroy once
                Call(c, "OnDestroy", [c] { c->OnDestroy(); });
            }
        }
    }
    // A callback may already have deleted the root.
    GameObject* root = rootRef.Get();
    if (!root) return;
    // Detach from the parent or the scene, then let ownership end the subtree.
    std::unique_ptr<GameObject> owned = Transform::Release(root);
    owned.reset();
}

void World::ProcessDestroys() {
    auto& s = S();
    // Destroy handlers may destroy more: keep going until the queue is empty.
    for (int guard = 0; guard < 64 && !s.destroyQueue.empty(); ++guard) {
        auto batch = std::move(s.destroyQueue);
        s.destroyQueue.clear();
        for (auto& ref : batch) {
            Object* o = ref.Get();
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o)) DestroyNow(g);
            else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
        }
    }
    for (int l = 0; l < kListCount; ++l) {
        CallList& list = s.lists[l];
        if (list.nulls <= 256 || list.nulls * 4 <= list.items.size()) continue;
        std::vector<Component*> compact;
        compact.reserve(list.items.size() - list.nulls);
        for (Component* c : list.items)
            if (c) {
                c->listIndex_[l] = static_cast<uint32_t>(compact.size());
                compact.push_back(c);
            }
        list.items = std::move(compact);
        list.nulls = 0;
    }
}

size_t World::ComponentCount() { return S().lists[kAllList].items.size() - S().lists[kAllList].nulls; }
size_t World::PendingStartCount() { return S().startQueue.size(); }
size_t World::PendingDestroyCount() { return S().destroyQueue.size(); }

}  // namespace engine
