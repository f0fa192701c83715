#pragma once
// Multicast events. Invocation runs over a snapshot of the handlers, so a handler may subscribe or
// unsubscribe (itself or another) while it runs; a handler tied to an owner object stops being called,
// and is dropped, once that object is gone.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler h) { return Add(std::move(h), Ref<Object>(), false); }
    // Tied to an owner: ends when the owner is destroyed.
    SubscriptionId Subscribe(Object* owner, Handler h) { return Add(std::move(h), Ref<Object>(owner), owner != nullptr); }
    SubscriptionId operator+=(Handler h) { return Subscribe(std::move(h)); }

    void Unsubscribe(SubscriptionId id) {
        for (auto& e : entries_)
            if (e->id == id) e->removed = true;
        Compact();
    }
    // Removes every handler tied to this owner.
    void UnsubscribeAll(Object* owner) {
        for (auto& e : entries_)
            if (e->tied && e->owner.Get() == owner) e->removed = true;
        Compact();
    }
    void Clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

    bool HasSubscribers() const {
        return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->Live(); });
    }
    size_t Count() const {
        return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->Live(); }));
    }

    void Invoke(Args... args) {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (!e->Live()) continue;
            e->handler(args...);
        }
        Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Entry {
        SubscriptionId id;
        Handler handler;
        Ref<Object> owner;
        bool tied = false;
        bool removed = false;
        bool Live() const { return !removed && (!tied || owner.Get() != nullptr); }
    };

    SubscriptionId Add(Handler h, Ref<Object> owner, bool tied) {
        auto e = std::make_shared<Entry>();
        e->id = ++nextId_;
        e->handler = std::move(h);
        e->owner = owner;
        e->tied = tied;
        entries_.push_back(std::move(e));
        return nextId_;
    }
    void Compact() {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->Live(); }), entries_.end());
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    SubscriptionId nextId_ = 0;
};

}  // namespace engine
