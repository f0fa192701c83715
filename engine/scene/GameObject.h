#pragma once
// A game object: a name, a tag, an active flag, its transform, its components and its children. A scene
// owns its root objects; an object owns its components and its children. Game code never deletes:
// it calls Destroy, which takes effect at the end of the frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

namespace detail {
// A component seen as a T. A complete object of one dynamic type always holds its T part (or none) at
// the same distance from its Component part, so the answer of a dynamic_cast is kept per dynamic type:
// lookups walk components of a few dozen types all frame long, and a failed dynamic_cast compares type
// names as strings. The table is direct-mapped on the type's address; a clash only costs a cast.
template <class T> T* ComponentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        struct Slot {
            const std::type_info* type;
            std::ptrdiff_t delta;  // the T part's address minus the Component part's; -1: not a T
        };
        constexpr size_t kSlots = 64;
        thread_local Slot slots[kSlots] = {};
        const std::type_info* type = &typeid(*c);
        Slot& slot = slots[(reinterpret_cast<uintptr_t>(type) >> 4) % kSlots];
        if (slot.type != type) {
            T* t = dynamic_cast<T*>(c);
            slot.type = type;
            slot.delta = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : -1;
            return t;
        }
        return slot.delta < 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.delta);
    }
}
}  // namespace detail

class GameObject : public Object {
public:
    // A new active object under parent (or at the root of the active scene).
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // Gives a detached build (TemplateBuilder::BuildOne) its place under parent (or at the root of the
    // active scene), where it wakes as an instantiated template would: a caller that has checked a
    // build need not build the same template again.
    static GameObject* Place(std::unique_ptr<GameObject> detached, Transform* parent);
    // The first object with this name that is active in the hierarchy, across loaded scenes.
    static GameObject* Find(const std::string& name);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    Transform* transform = nullptr;  // set at construction, never changes

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Setting the state it already has does nothing.
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }

    Scene* scene() const;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = Component::Make<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Attaches a component made elsewhere (templates, clones); wakes it when the object is active.
    Component* Attach(std::unique_ptr<Component> c, bool wake = true);

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (T* t = detail::ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents(out);
        return out;
    }
    // Pre-order, this object first; only objects active in the hierarchy unless includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Visit(includeInactive, [&](const GameObject* g) {
            if (found) return false;
            found = g->GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        Visit(includeInactive, [&](const GameObject* g) {
            g->AppendComponents(out);
            return true;
        });
        return out;
    }
    template <class T> T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parentObject())
            if (g->activeInHierarchy_)
                if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    GameObject* parentObject() const;
    std::string DebugName() const override { return name; }
    // "Root/Child/This", for error lines.
    std::string PathName() const;
    bool destroyRequested() const { return destroyRequested_; }

private:
    friend class Transform;
    friend class World;
    friend class Scene;
    friend class SceneManager;
    friend class TemplateBuilder;
    friend struct SceneAccess;
    explicit GameObject(std::string name);
    // Visits this object and its descendants pre-order; the visitor returns false to stop descending
    // further into the whole walk.
    template <class F> bool Visit(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy_) return true;
        if (!f(this)) return false;
        for (Transform* child : transform->children_)
            if (!child->gameObject->Visit(includeInactive, f)) return false;
        return true;
    }
    static std::unique_ptr<GameObject> MakeDetached(std::string name);
    template <class T> void AppendComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->destroyRequested_)
                if (T* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    }

    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    Scene* scene_ = nullptr;  // set on roots and inherited through the parent
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;  // same order as transform->children_
};

template <class T> T* Component::GetComponent() const { return gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject->GetComponentInParent<T>(); }

// Deferred destruction at the end of the frame (children first; OnDisable, then OnDestroy).
void Destroy(Object* object);
// Destruction after a delay in game time.
void Destroy(Object* object, float seconds);
// Marks a root object (or the root above it) to survive single-mode scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
