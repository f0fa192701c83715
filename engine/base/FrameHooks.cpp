/*
 * Holds the frame hooks in one list sorted by order across all stages, and posted callbacks in a
 * separate queue. RunFrameHooks and Drain each work through a list of their own, so a running
 * function may add or remove hooks or post again without upsetting the loop. A std::exception from
 * one function is logged and the rest still run.
 */
#include "engine/base/FrameHooks.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {
struct Hook {
    HookId id;
    FrameStage stage;
    int order;
    std::function<void()> fn;
};
std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}
HookId g_nextHook = 0;
std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
}  // namespace

HookId AddFrameHook(FrameStage stage, std::function<void()> fn, int order) {
    auto& h = Hooks();
    Hook hook{++g_nextHook, stage, order, std::move(fn)};
    // upper_bound places a hook after those of equal order: with orders 0, 0, 5 present, another 0
    // goes just before the 5. This keeps the order of adding among equals.
    auto at = std::upper_bound(h.begin(), h.end(), hook, [](const Hook& a, const Hook& b) { return a.order < b.order; });
    h.insert(at, std::move(hook));
    return g_nextHook;
}

// A hook removed while its stage runs is still called in that pass, which holds a copy.
void RemoveFrameHook(HookId id) {
    auto& h = Hooks();
    h.erase(std::remove_if(h.begin(), h.end(), [&](const Hook& x) { return x.id == id; }), h.end());
}

void RunFrameHooks(FrameStage stage) {
    std::vector<std::function<void()>> run;
    for (const Hook& h : Hooks())
        if (h.stage == stage) run.push_back(h.fn);
    for (auto& fn : run) {
        try {
            fn();
        } catch (const std::exception& e) {
            LogError(std::string("frame hook: ") + e.what());
        }
    }
}

// The id counter keeps going, so an id from before the clear cannot match a later hook.
void ClearFrameHooks() { Hooks().clear(); }

void MainThreadQueue::Post(std::function<void()> fn) { Queue().push_back(std::move(fn)); }

void MainThreadQueue::Drain() {
    // Callbacks posted while draining wait for the next frame.
    auto batch = std::move(Queue());
    // A moved-from vector has no guaranteed content; clearing makes it certainly empty.
    Queue().clear();
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            LogError(std::string("callback: ") + e.what());
        }
    }
}

size_t MainThreadQueue::Pending() { return Queue().size(); }
void MainThreadQueue::Clear() { Queue().clear(); }

}  // namespace engine
