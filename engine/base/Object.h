#pragma once
// Object identity and generational handles. Everything the engine owns (game objects, components) is an
// Object with a slot in one handle table; a Ref<T> is index + generation and reads as none once its object
// is gone, so a kept reference never dangles.
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }
    // A stable, unique, non-zero id for this object's whole life (never reused in a process).
    uint64_t GetInstanceID() const { return id_; }

    virtual std::string DebugName() const { return "Object"; }

    // Looks a handle up; null when its object is gone.
    static Object* Resolve(uint32_t index, uint32_t generation);
    static uint64_t LiveCount();

    // Handles read as none from now on; the owner calls it just before it deletes the object, so no
    // handle ever resolves to an object whose destruction has begun.
    void ReleaseHandle();

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
    uint64_t id_ = 0;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit, like assigning a pointer
        if (p) {
            const Object* o = static_cast<const Object*>(p);
            index_ = o->handleIndex();
            generation_ = o->handleGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // A live slot of the same generation holds the very object the handle was made from, a T, so
    // the cast needs no run-time type check.
    T* Get() const {
        if (generation_ == 0) return nullptr;
        Object* o = Object::Resolve(index_, generation_);
        if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>) {
            return o;
        } else {
            return static_cast<T*>(o);
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }  // NOLINT: reads like the pointer it stands for

    bool IsNone() const { return Get() == nullptr; }
    void Reset() { index_ = generation_ = 0; }

    // Identity of the handle (two handles to one object compare equal, a stale one equals none).
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

static_assert(std::is_trivially_destructible_v<Ref<Object>>);
static_assert(std::is_trivially_copyable_v<Ref<Object>>);

}  // namespace engine
