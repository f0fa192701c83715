#pragma once
// The base of everything attached to a game object. The engine calls the lifecycle methods at the
// moments the frame defines (engine/app), each wrapped so that an exception ends only that call.
#include <string>
#include <vector>

#include "engine/base/Object.h"

#include <typeinfo>

namespace engine {

// A type's name without its namespaces: the registered name when there is one, else the C++ name.
std::string ShortTypeName(const std::type_info& type);

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    Component();
    ~Component() override;

    // Set when the component is attached; never null for a live component.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    const std::string& name() const;
    bool CompareTag(const std::string& tag) const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // The registered type name ("Level", "Rigidbody"), or the C++ name when not registered.
    std::string TypeName() const;
    std::string DebugName() const override;

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Physics (engine/physics delivers them after a step).
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    // Pointer over this object's collider: press, every frame while held, release (to the pressed object).
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}
    // Immediate-mode drawing pass.
    virtual void OnGUI() {}

    // Bumped whenever the object leaves the hierarchy's active state: routines started before end.
    uint32_t activationEpoch() const { return activationEpoch_; }
    bool started() const { return started_; }
    bool awoken() const { return awoken_; }
    bool destroyRequested() const { return destroyRequested_; }

private:
    friend class GameObject;
    friend class World;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;
    bool destroyRequested_ = false;
    bool inStartQueue_ = false;
    uint32_t activationEpoch_ = 0;
    size_t worldIndex_ = SIZE_MAX;
};

}  // namespace engine
