/*
 * Builds the object tree and keeps ownership, active state and component wake-up in step. Create
 * and Place both hand a detached object to Transform::Adopt, which gives it a parent or the active
 * scene. Searches go through the loaded scenes root by root and use Visit, so inactive branches
 * are skipped. SetActive and Attach update flags first and then run callbacks through World,
 * because those callbacks may change the same object again.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneAccess.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace engine {

// The transform is made first, so it stays at the front of components_ and every later component
// can be given a valid pointer to it.
GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto t = Component::Make<Transform>();
    transform = t.get();
    t->gameObject = this;
    t->transform = transform;
    World::Register(t.get());
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components (the transform last).
    children_.clear();
    // These are plain pointers to transforms that died with children_ just above, so they are
    // dropped before any component is destroyed.
    transform->children_.clear();
    while (!components_.empty()) {
        components_.back()->ReleaseHandle();
        components_.pop_back();
    }
}

std::unique_ptr<GameObject> GameObject::MakeDetached(std::string name) {
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

GameObject* GameObject::Place(std::unique_ptr<GameObject> detached, Transform* parent) {
    GameObject* g = detached.get();
    if (!g) return nullptr;
    // The scene is passed only for a root; under a parent it is null, since scene() finds it by
    // climbing.
    Transform::Adopt(std::move(detached), parent, parent ? nullptr : SceneManager::GetActiveScene(), false);
    return g;
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    auto owned = MakeDetached(name);
    GameObject* g = owned.get();
    Transform::Adopt(std::move(owned), parent, parent ? nullptr : SceneManager::GetActiveScene(), false);
    return g;
}

GameObject* GameObject::Find(const std::string& name) {
    GameObject* found = nullptr;
    for (Scene* s : SceneManager::LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects()) {
            root->Visit(false, [&](const GameObject* g) {
                if (g->name == name) found = const_cast<GameObject*>(g);
                // Returning false ends the walk of this root at the first match in pre-order.
                return found == nullptr;
            });
            if (found) return found;
        }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& tag) {
    std::vector<GameObject*> out;
    for (Scene* s : SceneManager::LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects())
            root->Visit(false, [&](const GameObject* g) {
                if (g->tag == tag) out.push_back(const_cast<GameObject*>(g));
                return true;
            });
    return out;
}

GameObject* GameObject::parentObject() const { return transform->parent_ ? transform->parent_->gameObject : nullptr; }

Scene* GameObject::scene() const {
    // Reads scene_ from the topmost object, so the value held by a child is not consulted.
    const GameObject* g = this;
    while (g->transform->parent_) g = g->transform->parent_->gameObject;
    return g->scene_;
}

std::string GameObject::PathName() const {
    std::string path = name;
    for (const GameObject* g = parentObject(); g; g = g->parentObject()) path = g->name + "/" + path;
    return path;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy_;
    activeSelf_ = active;
    const Transform* p = transform->parent_;
    // A root takes its scene's activated_ flag in place of a parent's state, so a root in a scene
    // not yet activated stays inactive.
    const bool parentActive = p ? p->gameObject->activeInHierarchy_ : (scene_ && scene_->activated_);
    Transform::PropagateActive(this, parentActive);
    // With an inactive parent, SetActive(true) changes only activeSelf_: the hierarchy state was
    // false and stays false, so no callbacks run.
    if (was == activeInHierarchy_) return;
    if (activeInHierarchy_) World::Activate(this);
    else World::Deactivate(this);
}

Component* GameObject::Attach(std::unique_ptr<Component> c, bool wake) {
    Component* raw = c.get();
    raw->gameObject = this;
    raw->transform = transform;
    World::Register(raw);
    components_.push_back(std::move(c));
    if (wake && activeInHierarchy_ && !raw->awoken_) {
        // Awake is free to destroy this component, so a Ref is tested after the call before raw is
        // touched again.
        Ref<Component> ref = raw;
        raw->awoken_ = true;
        World::Call(raw, "Awake", [raw] { raw->Awake(); });
        if (!ref) return nullptr;
        World::QueueStart(raw);
        // Every condition is read after Awake, which may have disabled the component, deactivated
        // the object or asked for destruction.
        if (raw->enabled_ && !raw->onEnableCalled_ && activeInHierarchy_ && !raw->destroyRequested_) {
            raw->onEnableCalled_ = true;
            World::Call(raw, "OnEnable", [raw] { raw->OnEnable(); });
        }
    }
    return raw;
}

void Destroy(Object* object) { World::RequestDestroy(object); }
void Destroy(Object* object, float seconds) { World::RequestDestroy(object, seconds); }

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Only whole trees move between scenes: for "A/B/C", passing C moves A with everything under
    // it.
    GameObject* root = object;
    while (root->parentObject()) root = root->parentObject();
    Scene* keep = SceneManager::DontDestroyScene();
    if (SceneAccess::RootScene(root) == keep) return;
    SceneAccess::MoveRootToScene(root, keep);
}

}  // namespace engine
