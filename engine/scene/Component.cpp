/*
 * Turns a component's enabled flag into paired OnEnable and OnDisable calls and builds the names
 * shown for it. Callbacks go through World::Call, while World also holds the start queue and the
 * registration that the destructor ends. Type names come from ComponentRegistry first, then from
 * C++ type information.
 */
#include "engine/scene/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/World.h"

namespace engine {

Component::Component() = default;
Component::~Component() { World::Unregister(this); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, so a change made before Awake or on an inactive object is kept
    // without any callback.
    if (!gameObject || !gameObject->activeInHierarchy() || !awoken_ || destroyRequested_) return;
    if (on && !onEnableCalled_) {
        // Set before the call, so an OnEnable that disables its own component still gets its
        // OnDisable.
        onEnableCalled_ = true;
        World::Call(this, "OnEnable", [this] { OnEnable(); });
        if (!started_) World::QueueStart(this);
    } else if (on && !started_) {
        World::QueueStart(this);
    } else if (!on && onEnableCalled_) {
        onEnableCalled_ = false;
        World::Call(this, "OnDisable", [this] { OnDisable(); });
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject && gameObject->activeInHierarchy(); }

const std::string& Component::name() const {
    static const std::string none;
    return gameObject ? gameObject->name : none;
}

bool Component::CompareTag(const std::string& tag) const { return gameObject && gameObject->tag == tag; }

std::string ShortTypeName(const std::type_info& type) {
    if (const TypeInfo* t = ComponentRegistry::Of(std::type_index(type))) return t->name;
    int status = 0;
    // The demangled text is allocated with malloc, hence std::free as the deleter. "engine::Level"
    // then becomes "Level".
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string n = status == 0 && d ? d.get() : type.name();
    if (auto colon = n.rfind("::"); colon != std::string::npos) n = n.substr(colon + 2);
    return n;
}

std::string Component::TypeName() const { return ShortTypeName(typeid(*this)); }

std::string Component::DebugName() const { return TypeName() + " on " + (gameObject ? gameObject->PathName() : std::string("?")); }

}  // namespace engine
