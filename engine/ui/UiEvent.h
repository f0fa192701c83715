#pragma once
// A listener list for UI callbacks (a button's click, a scroll bar's value): listeners run in the
// order they were added, over a snapshot; one that throws is logged and the rest still run.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    uint64_t AddListener(Listener fn) {
        listeners_.push_back(std::make_shared<Entry>(Entry{++nextId_, std::move(fn), false}));
        return nextId_;
    }
    void RemoveListener(uint64_t id) {
        for (auto& e : listeners_)
            if (e->id == id) e->removed = true;
        std::erase_if(listeners_, [](const auto& e) { return e->removed; });
    }
    void RemoveAllListeners() {
        for (auto& e : listeners_) e->removed = true;
        listeners_.clear();
    }
    size_t Count() const { return listeners_.size(); }

    void Invoke(Args... args) {
        auto snapshot = listeners_;
        for (auto& e : snapshot) {
            if (e->removed) continue;
            try {
                e->fn(args...);
            } catch (const std::exception& ex) {
                LogError(std::string("ui: a listener failed: ") + ex.what());
            } catch (...) {
                LogError("ui: a listener failed");
            }
        }
    }

private:
    struct Entry {
        uint64_t id;
        Listener fn;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> listeners_;
    uint64_t nextId_ = 0;
};

}  // namespace engine
