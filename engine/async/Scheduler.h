#pragma once
// The machinery behind engine routines and async tasks: a control block per coroutine, the waits that
// the frame resumes (tasks at the task head, routines after Update), and the rule that a coroutine whose
// owner is gone is never resumed again.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

class Component;

struct CoState {
    std::coroutine_handle<> handle;
    Ref<Component> owner;
    bool hasOwner = false;
    bool isRoutine = false;  // a routine also ends when its owner's object is switched off
    uint32_t ownerEpoch = 0;
    bool frameAlive = true;
    bool done = false;
    bool killed = false;
    bool detached = false;  // no Task object holds the frame: it frees itself
    bool exceptionObserved = false;
    std::shared_ptr<CoState> parent;  // the coroutine awaiting this one
    std::exception_ptr exception;
    std::string exceptionWhere;

    void SetOwner(Component* c);
    // Owner still alive (and, for routines, its object not switched off since the start).
    bool OwnerAlive() const;
};

enum class WaitKind { Frames, GameTime, RealTime, Until, While };

class Scheduler {
public:
    // Registers a wait begun this frame by the coroutine behind `co`.
    static void AddWait(const std::shared_ptr<CoState>& co, WaitKind kind, double seconds, std::function<bool()> pred);
    // Step 6 of the frame: task waits that are due resume.
    static void RunTasks();
    // Step 8: routine waits that are due resume.
    static void RunRoutines();
    // Ends a coroutine (and any coroutine awaiting it); its frame is freed once nothing holds it.
    static void Kill(const std::shared_ptr<CoState>& co);
    // Resumes a coroutine whose wait is over, unless it or its owner is gone.
    static void Resume(const std::shared_ptr<CoState>& co);
    static void ReportException(const CoState& co);
    static void TrackRoutine(const std::shared_ptr<CoState>& co);
    static void KillRoutinesOf(const Component* owner);
    static size_t WaitCount();
    // Drops every wait and frees every detached frame (tests, shutdown).
    static void Reset();
};

// Shared by every promise type: the control block and the final step.
struct PromiseBase {
    std::shared_ptr<CoState> state = std::make_shared<CoState>();
    PromiseBase() = default;
    ~PromiseBase() { state->frameAlive = false; }
    void unhandled_exception();

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            return Finish(h.promise().state);
        }
        void await_resume() noexcept {}
    };
    // Marks the coroutine done and picks what runs next: the awaiting coroutine, or nothing.
    static std::coroutine_handle<> Finish(std::shared_ptr<CoState> state) noexcept;
};

}  // namespace engine
