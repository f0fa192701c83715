#pragma once
// The points of the frame where engine services plug in (the loop in engine/app calls them in order),
// and the main-thread queue through which outside callbacks (SDK completions) reach the game.
#include <functional>
#include <string>

namespace engine {

enum class FrameStage {
    Input,         // 1: poll events, pointer state, pause / resume
    Callbacks,     // 2: queued outside callbacks are delivered (the main-thread queue drains here first)
    Physics,       // 3: fixed steps and their contact events
    UiEvents,      // 4: UI event system, pointer over colliders
    Animate,       // 9: tweens, animators, aim IK
    Render,        // 12: draw (nothing when headless)
    Shutdown,      // at a clean exit
};

using HookId = int;
// Hooks run in the order they were added within a stage; `order` sorts stages' hooks (lower first).
HookId AddFrameHook(FrameStage stage, std::function<void()> fn, int order = 0);
void RemoveFrameHook(HookId id);
void RunFrameHooks(FrameStage stage);
void ClearFrameHooks();

// Outside callbacks are never delivered inside the caller's own call: they wait here and are run, in
// arrival order, at the callbacks stage of the next frame.
class MainThreadQueue {
public:
    static void Post(std::function<void()> fn);
    static void Drain();
    static size_t Pending();
    static void Clear();
};

}  // namespace engine
