/*
 * Keeps the list of components and runs their lifecycle callbacks. Activate wakes a subtree and
 * queues its components for StartPass, and the update passes then call those that are started,
 * enabled and active. Destroy requests only mark and queue; ProcessDestroys later runs the
 * callbacks and deletes, so timed requests must first be moved over by AdvanceDelayedDestroys.
 * Callbacks can create, disable or destroy objects, which is why state flags are set before a
 * call, queues are swapped out before they are walked, and many loops hold Refs and look them up
 * again. The passes share one static State with no locking.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {
struct State {
    std::vector<Component*> all;  // creation order; null where destroyed, compacted at end of frame
    // Number of null slots in all; ProcessDestroys uses it to decide when compacting is
    // worthwhile.
    size_t nulls = 0;
    // Refs turn null when their component is deleted, so queued entries need no removal.
    std::vector<Ref<Component>> startQueue;
    std::vector<Ref<Object>> destroyQueue;
    struct Delayed {
        Ref<Object> object;
        float remaining;
    };
    std::vector<Delayed> delayed;
};
State& S() {
    static State s;
    return s;
}

// Parents come before children. Refs are collected because callbacks may delete objects later in
// the list.
void CollectPreOrder(GameObject* g, std::vector<Ref<GameObject>>& out) {
    out.push_back(g);
    for (Transform* t : g->transform->children()) CollectPreOrder(t->gameObject, out);
}
// Children come before parents, so a subtree's OnDestroy runs from the leaves up.
void CollectPostOrder(GameObject* g, std::vector<GameObject*>& out) {
    for (Transform* t : g->transform->children()) CollectPostOrder(t->gameObject, out);
    out.push_back(g);
}
}  // namespace

void World::ReportException(Component* c, const char* what, const char* message) {
    std::string who = c ? c->TypeName() + " on " + (c->gameObject ? c->gameObject->PathName() : std::string("?")) : "?";
    LogError(who + ": exception in " + what + ": " + message);
}

// worldIndex_ records the slot, so Unregister needs no search.
void World::Register(Component* c) {
    c->worldIndex_ = S().all.size();
    S().all.push_back(c);
}

void World::Unregister(Component* c) {
    auto& s = S();
    if (c->worldIndex_ < s.all.size() && s.all[c->worldIndex_] == c) {
        // The slot is emptied, not erased: erasing would shift later components, break their
        // worldIndex_ and make a running pass skip one.
        s.all[c->worldIndex_] = nullptr;
        ++s.nulls;
    }
    // SIZE_MAX is never below the list size, so a second Unregister does nothing.
    c->worldIndex_ = SIZE_MAX;
}

// inStartQueue_ stays set while a component waits through several passes, so it is queued only
// once.
void World::QueueStart(Component* c) {
    if (c->inStartQueue_ || c->started_) return;
    c->inStartQueue_ = true;
    S().startQueue.push_back(c);
}

// Works in rounds. If A's Start queues B, the first round starts A, the second starts B and the
// third finds the queue empty.
void World::StartPass() {
    auto& s = S();
    for (;;) {
        if (s.startQueue.empty()) return;
        auto batch = std::move(s.startQueue);
        s.startQueue.clear();
        bool startedAny = false;
        std::vector<Ref<Component>> keep;
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c || c->started_) continue;
            if (c->destroyRequested_ || !c->enabled_ || !c->gameObject->activeInHierarchy()) {
                keep.push_back(ref);  // starts when it is next active
                continue;
            }
            // Set before the call, so a Start that throws is not run again.
            c->started_ = true;
            c->inStartQueue_ = false;
            startedAny = true;
            Call(c, "Start", [c] { c->Start(); });
        }
        // Components queued while starting go after the ones still waiting.
        keep.insert(keep.end(), s.startQueue.begin(), s.startQueue.end());
        s.startQueue = std::move(keep);
        // What is left can't start now; without this exit, waiting inactive components would keep
        // the loop running forever.
        if (!startedAny) return;
    }
}

void World::UpdatePass() {
    auto& s = S();
    // Goes by index and rereads the size, because an Update may register components and reallocate
    // the list. Those newcomers are reached in this pass but skipped until StartPass has started
    // them.
    for (size_t i = 0; i < s.all.size(); ++i) {
        Component* c = s.all[i];
        if (c && c->started_ && c->enabled_ && c->gameObject->activeInHierarchy()) Call(c, "Update", [c] { c->Update(); });
    }
}

void World::LateUpdatePass() {
    auto& s = S();
    for (size_t i = 0; i < s.all.size(); ++i) {
        Component* c = s.all[i];
        if (c && c->started_ && c->enabled_ && c->gameObject->activeInHierarchy()) Call(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
}

void World::GuiPass() {
    auto& s = S();
    for (size_t i = 0; i < s.all.size(); ++i) {
        Component* c = s.all[i];
        if (c && c->started_ && c->enabled_ && c->gameObject->activeInHierarchy()) Call(c, "OnGUI", [c] { c->OnGUI(); });
    }
}

void World::BroadcastApplicationPause(bool paused) {
    auto& s = S();
    for (size_t i = 0; i < s.all.size(); ++i) {
        Component* c = s.all[i];
        // Tests awoken_, not started_, so a component still waiting for its Start is told as well.
        if (c && c->awoken_ && c->enabled_ && c->gameObject->activeInHierarchy())
            Call(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
}

// PropagateActive must have set the flags first. Each component gets Awake and then OnEnable
// before the next one is touched.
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
            // Awake runs once, even on a disabled component, which then waits in the start queue
            // until it is enabled.
            if (!c->awoken_) {
                c->awoken_ = true;
                Call(c, "Awake", [c] { c->Awake(); });
                c = cref.Get();
                if (!c) continue;
                QueueStart(c);
            }
            // Awake may have destroyed or deactivated the object, so it is looked up again; the
            // rest of its components are then left alone.
            g = ref.Get();
            if (!g || !g->activeInHierarchy()) break;
            // onEnableCalled_ pairs the callbacks: no second OnEnable without an OnDisable
            // between, and no OnDisable without an earlier OnEnable.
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
    // Each callback may itself delete the component, so the Ref is tested before c is used again.
    if (!ref) return;
    if (c->awoken_) Call(c, "OnDestroy", [c] { c->OnDestroy(); });
    if (!ref) return;
    GameObject* g = c->gameObject;
    auto& comps = g->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
    if (it != comps.end()) {
        // Taken out of the list first, so the destructor runs when the object's component list no
        // longer contains it.
        std::unique_ptr<Component> doomed = std::move(*it);
        comps.erase(it);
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
        // Moving the batch out lets handlers queue more without disturbing this loop; those go
        // into the next round. After 64 rounds the remainder waits for the next call, so handlers
        // that keep queuing can't hang the frame.
        auto batch = std::move(s.destroyQueue);
        s.destroyQueue.clear();
        for (auto& ref : batch) {
            Object* o = ref.Get();
            // Deleted earlier, for instance along with its parent in the same batch.
            if (!o) continue;
            if (auto* g = dynamic_cast<GameObject*>(o)) DestroyNow(g);
            else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
        }
    }
    // Compacts when more than 256 slots and over a quarter are null: 257 nulls among 1000 slots
    // qualify (1028 > 1000), among 1200 they don't.
    if (s.nulls > 256 && s.nulls * 4 > s.all.size()) {
        std::vector<Component*> compact;
        compact.reserve(s.all.size() - s.nulls);
        for (Component* c : s.all)
            if (c) {
                // Order is kept, so passes still follow creation order. The index must follow the
                // move, or Unregister would miss the slot and leave a dangling pointer.
                c->worldIndex_ = compact.size();
                compact.push_back(c);
            }
        s.all = std::move(compact);
        s.nulls = 0;
    }
}

size_t World::ComponentCount() { return S().all.size() - S().nulls; }
// Timed requests are not counted until they fall due.
size_t World::PendingDestroyCount() { return S().destroyQueue.size(); }

}  // namespace engine
