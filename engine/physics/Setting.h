#pragma once
// An editor-set field of a physics component (a body's mass, a collider's size, a joint's limits). It
// reads as its value; a write that changes the value tells the component, which queues itself for the
// next sync with Bullet, so the physics layer's per-step work follows what changed instead of reading
// every field of every component each step. Write the whole value (`box->size = {1, 2, 1}`); parts of
// a vector read through `->` (`box->size->y`).
#include <utility>

#include "engine/base/Object.h"

namespace engine {

template <class F, class Enable> struct FieldTraits;

// The component a setting belongs to.
class SettingOwner {
public:
    virtual void OnSettingChanged() = 0;

protected:
    ~SettingOwner() = default;
};

template <class T> class Setting {
public:
    Setting(SettingOwner* owner, T value) : owner_(owner), value_(std::move(value)) {}
    // A setting belongs to its component: copies take the value only.
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting& other) { return *this = other.value_; }
    Setting& operator=(const T& value) {
        if (!(value_ == value)) {
            value_ = value;
            owner_->OnSettingChanged();
        }
        return *this;
    }

    const T& get() const { return value_; }
    operator const T&() const { return value_; }  // NOLINT: reads like the field it stands for
    const T* operator->() const { return &value_; }

private:
    template <class F, class Enable> friend struct FieldTraits;
    SettingOwner* owner_;
    T value_;
};

// A reference setting reads like the reference itself (`joint->connectedBody.Get()`).
template <class T> class Setting<Ref<T>> {
public:
    Setting(SettingOwner* owner, Ref<T> value) : owner_(owner), value_(value) {}
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting& other) { return *this = other.value_; }
    Setting& operator=(const Ref<T>& value) {
        if (!(value_ == value)) {
            value_ = value;
            owner_->OnSettingChanged();
        }
        return *this;
    }

    const Ref<T>& get() const { return value_; }
    T* Get() const { return value_.Get(); }
    T* operator->() const { return value_.Get(); }
    operator T*() const { return value_.Get(); }  // NOLINT: reads like the pointer it stands for

private:
    template <class F, class Enable> friend struct FieldTraits;
    SettingOwner* owner_;
    Ref<T> value_;
};

}  // namespace engine
