#pragma once
// Engine routines and async tasks, both C++20 coroutines owned by a component.
//
//  Routine Fade() { co_await WaitForSeconds(0.5f); ... }        started with StartCoroutine(Fade())
//  Task<> Check() { co_await Delay(2.0f); ... }                 runs at once up to its first wait
//
// A task's owner is the component whose member function it is (its `this`); a routine's owner is the
// component it was started on. Only the owner's destruction ends them; switching the owner's object off
// also ends its routines (not its tasks). Waits resume in a later frame, never in the one they began:
// tasks at the task head (before Update), routines after Update.
#include <coroutine>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/async/Scheduler.h"
#include "engine/scene/Component.h"

namespace engine {

template <class T = void> class Task;

namespace detail {
// The owner comes from the coroutine's first parameter when it is a component (a member function's
// implicit object parameter, or an explicit owner passed first).
template <class P> void TakeOwner(P& promise) { (void)promise; }
template <class P, class First, class... Rest> void TakeOwner(P& promise, First& first, Rest&...) {
    using F = std::remove_cvref_t<First>;
    if constexpr (std::is_base_of_v<Component, F>) promise.state->SetOwner(static_cast<Component*>(&first));
}

template <class T> struct TaskPromiseValue : PromiseBase {
    std::optional<T> value;
    template <class U> void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
};
template <> struct TaskPromiseValue<void> : PromiseBase {
    void return_void() {}
};
}  // namespace detail

// ---- awaitables (both kinds of coroutine) ----

// Waits for `seconds` of game time (at least one frame).
struct WaitForSeconds {
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { Scheduler::AddWait(h.promise().state, WaitKind::GameTime, seconds, nullptr); }
    void await_resume() const noexcept {}
};
// Waits for `seconds` of real time, which runs on while game time stands still.
struct WaitForSecondsRealtime {
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { Scheduler::AddWait(h.promise().state, WaitKind::RealTime, seconds, nullptr); }
    void await_resume() const noexcept {}
};
// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { Scheduler::AddWait(h.promise().state, WaitKind::Frames, 0, nullptr); }
    void await_resume() const noexcept {}
};
// Tests the predicate once per frame from the next frame on; resumes when it holds.
struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { Scheduler::AddWait(h.promise().state, WaitKind::Until, 0, predicate); }
    void await_resume() const noexcept {}
};
struct WaitWhile {
    std::function<bool()> predicate;
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    template <class P> void await_suspend(std::coroutine_handle<P> h) { Scheduler::AddWait(h.promise().state, WaitKind::While, 0, predicate); }
    void await_resume() const noexcept {}
};

// The async-task spellings.
inline WaitForSeconds Delay(double seconds) { return WaitForSeconds(seconds); }
inline WaitForSecondsRealtime DelayRealtime(double seconds) { return WaitForSecondsRealtime(seconds); }
inline NextFrame Yield() { return NextFrame{}; }

// ---- Task ----

template <class T> class Task {
public:
    struct promise_type : detail::TaskPromiseValue<T> {
        promise_type() = default;
        template <class First, class... Rest> promise_type(First& first, Rest&... rest) { detail::TakeOwner(*this, first, rest...); }
        Task get_return_object() {
            this->state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            return Task(this->state);
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        PromiseBase::FinalAwaiter final_suspend() noexcept { return {}; }
    };

    Task() = default;
    Task(Task&& o) noexcept : state_(std::move(o.state_)) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Release();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Release(); }

    bool IsDone() const { return !state_ || state_->done; }
    bool IsCanceled() const { return state_ && state_->killed; }
    // Lets it run on its own; a fault it raises is logged, never passed on.
    void Forget() { Release(); }
    // Names the owner of a coroutine that is not a member function (a lambda).
    Task& OwnedBy(Component* owner) {
        if (state_) state_->SetOwner(owner);
        return *this;
    }
    // The result of a finished task that returned a value.
    template <class U = T> std::enable_if_t<!std::is_void_v<U>, const U&> Result() const { return Promise().value.value(); }

    // co_await task: resumes in the frame in which the task finishes.
    struct Awaiter {
        Task* task;
        bool await_ready() const noexcept { return !task->state_ || task->state_->done || task->state_->killed; }
        template <class P> bool await_suspend(std::coroutine_handle<P> h) {
            auto& me = h.promise().state;
            task->state_->parent = me;
            return true;
        }
        T await_resume() {
            auto s = task->state_;
            if (s && s->exception) {
                s->exceptionObserved = true;
                std::rethrow_exception(s->exception);
            }
            if constexpr (!std::is_void_v<T>) return std::move(task->Promise().value.value());
        }
    };
    Awaiter operator co_await() & { return Awaiter{this}; }
    Awaiter operator co_await() && { return Awaiter{this}; }

private:
    explicit Task(std::shared_ptr<CoState> s) : state_(std::move(s)) {}
    promise_type& Promise() const { return std::coroutine_handle<promise_type>::from_address(state_->handle.address()).promise(); }
    void Release() {
        if (!state_) return;
        auto s = std::move(state_);
        state_.reset();
        if (!s->frameAlive) return;
        if (s->done || s->killed) {
            if (s->done && s->exception && !s->exceptionObserved) Scheduler::ReportException(*s);
            s->handle.destroy();
        } else {
            s->detached = true;  // runs on by itself and frees itself at the end
            s->parent.reset();
        }
    }
    std::shared_ptr<CoState> state_;
};

// ---- Routine ----

// Started with Behaviour::StartCoroutine, which runs it at once up to its first wait.
class Routine {
public:
    struct promise_type : PromiseBase {
        Routine get_return_object() {
            state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            state->isRoutine = true;
            return Routine(state);
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        PromiseBase::FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
    };
    Routine(Routine&& o) noexcept : state_(std::move(o.state_)) {}
    Routine(const Routine&) = delete;
    ~Routine() {
        // Never started: nothing else holds the frame.
        if (state_ && state_->frameAlive && !state_->detached) state_->handle.destroy();
    }

    // A routine inside a routine: runs at once with the same owner; the outer resumes when it ends.
    struct Awaiter {
        Routine* routine;
        bool await_ready() const noexcept { return false; }
        template <class P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) {
            auto& me = h.promise().state;
            auto& child = routine->state_;
            child->owner = me->owner;
            child->hasOwner = me->hasOwner;
            child->ownerEpoch = me->ownerEpoch;
            child->isRoutine = true;
            child->parent = me;
            return child->handle;
        }
        void await_resume() {
            auto& s = routine->state_;
            if (s && s->exception) {
                s->exceptionObserved = true;
                std::rethrow_exception(s->exception);
            }
        }
    };
    Awaiter operator co_await() && { return Awaiter{this}; }

private:
    friend class Behaviour;
    explicit Routine(std::shared_ptr<CoState> s) : state_(std::move(s)) {}
    std::shared_ptr<CoState> state_;
};

// A handle to a started routine, for StopCoroutine.
class Coroutine {
public:
    Coroutine() = default;
    bool IsRunning() const { return state_ && state_->frameAlive && !state_->done && !state_->killed; }
    explicit operator bool() const { return state_ != nullptr; }

private:
    friend class Behaviour;
    explicit Coroutine(std::shared_ptr<CoState> s) : state_(std::move(s)) {}
    std::shared_ptr<CoState> state_;
};

}  // namespace engine
