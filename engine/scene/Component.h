#pragma once
// The base of everything attached to a game object. The engine calls the lifecycle methods at the
// moments the frame defines (engine/app), each wrapped so that an exception ends only that call.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

// A type's name without its namespaces: the registered name when there is one, else the C++ name.
std::string ShortTypeName(const std::type_info& type);

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

// The per-frame callbacks the engine keeps a call list for: a component is on a list only when its type
// overrides the method, so a frame never walks components that have nothing to do in it.
enum ComponentCallback : uint8_t {
    kCallsUpdate = 1,
    kCallsLateUpdate = 2,
    kCallsOnGUI = 4,
    kCallsAll = 7,
};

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

    // The per-frame callbacks type T overrides (ComponentCallback bits); every bit when it cannot tell.
    template <class T> static constexpr uint8_t CallbacksOf();
    // A new T that the engine calls only for the per-frame methods T overrides. A component made
    // any other way gets every per-frame call (calling an empty method is only slower).
    template <class T, class... A> static std::unique_ptr<T> Make(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        static_cast<Component*>(c.get())->callbacks_ = CallbacksOf<T>();
        return c;
    }
    uint8_t callbacks() const { return callbacks_; }

private:
    friend class GameObject;
    friend class World;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;
    bool destroyRequested_ = false;
    bool inStartQueue_ = false;
    uint8_t callbacks_ = kCallsAll;
    uint32_t activationEpoch_ = 0;
    // Its place in the start queue's order: when it was first queued (0: never).
    uint64_t startSeq_ = 0;
    // Its slots in the engine's call lists (all components, Update, LateUpdate, OnGUI).
    uint32_t listIndex_[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
};

namespace detail {
// Whether T overrides a per-frame method: &T::M names Component's own method unless T or a base
// between overrides it. When &T::M cannot be formed (an override that is not public, an overload
// set), the answer is "overrides", the safe side.
#define ENGINE_OVERRIDES_TRAIT(M)                                                                          \
    template <class T, class = void> struct Overrides##M : std::true_type {};                             \
    template <class T>                                                                                     \
    struct Overrides##M<T, std::void_t<decltype(&T::M)>>                                                   \
        : std::bool_constant<!std::is_same_v<decltype(&T::M), void (Component::*)()>> {};
ENGINE_OVERRIDES_TRAIT(Update)
ENGINE_OVERRIDES_TRAIT(LateUpdate)
ENGINE_OVERRIDES_TRAIT(OnGUI)
#undef ENGINE_OVERRIDES_TRAIT
}  // namespace detail

template <class T> constexpr uint8_t Component::CallbacksOf() {
    return static_cast<uint8_t>((detail::OverridesUpdate<T>::value ? kCallsUpdate : 0) |
                                (detail::OverridesLateUpdate<T>::value ? kCallsLateUpdate : 0) |
                                (detail::OverridesOnGUI<T>::value ? kCallsOnGUI : 0));
}

}  // namespace engine
