/*
 * Keeps suspended coroutines in two wait lists, one for tasks and one for routines, and resumes
 * those whose wait is over. A coroutine enters through AddWait, and a later frame pass resumes,
 * kills or keeps it. Killing marks the control block and queues it; Reap destroys detached frames
 * at either end of a pass or in Reset. When a coroutine ends, Finish passes control to the one
 * awaiting it, or reports an exception that a detached coroutine has nobody to hand to.
 */
#include "engine/async/Scheduler.h"

#include <algorithm>

#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/scene/Component.h"

namespace engine {
namespace {
struct Wait {
    std::shared_ptr<CoState> co;
    WaitKind kind;
    double remaining;
    std::function<bool()> pred;
    int beganFrame;
};
struct State {
    std::vector<Wait> taskWaits;
    std::vector<Wait> routineWaits;
    std::vector<std::shared_ptr<CoState>> reap;  // killed frames to free at a safe point
    std::vector<std::weak_ptr<CoState>> routines;
};
State& S() {
    static State s;
    return s;
}

// A killed coroutine may be the one running right now, so frames are freed only from the frame loop.
void Reap() {
    // Destroying a frame runs destructors that may kill further coroutines; those land in the
    // emptied list and wait for the next Reap, so the vector being walked does not grow. A block
    // queued twice is destroyed once, because ~PromiseBase clears frameAlive.
    auto batch = std::move(S().reap);
    S().reap.clear();
    for (auto& co : batch)
        if (co->frameAlive && co->detached) co->handle.destroy();
}

constexpr double kDueEpsilon = 1e-6;  // a wait of 2 s over 120 frames of 1/60 s is due at the 120th

void RunWaits(std::vector<Wait>& list) {
    Reap();
    // Resumed code may call AddWait, which appends to this same list; walking a moved-out vector
    // keeps the loop's iterators valid.
    auto waits = std::move(list);
    list.clear();
    std::vector<Wait> keep;
    keep.reserve(waits.size());  // most waits go on waiting: one allocation, not a doubling series
    const int frame = Time::frameCount();
    for (auto& w : waits) {
        auto& co = w.co;
        if (!co->frameAlive || co->killed || co->done) continue;
        if (!co->OwnerAlive()) {
            Scheduler::Kill(co);
            continue;
        }
        // A wait begun in frame 10 first counts in frame 11, so a Frames wait lasts until the next
        // frame and a timed wait is not charged for the frame it began in.
        if (w.beganFrame >= frame) {
            keep.push_back(std::move(w));
            continue;
        }
        bool due = false;
        switch (w.kind) {
            case WaitKind::Frames: due = true; break;
            case WaitKind::GameTime:
                w.remaining -= Time::deltaTime();
                due = w.remaining <= kDueEpsilon;
                break;
            case WaitKind::RealTime:
                w.remaining -= Time::unscaledDeltaTime();
                due = w.remaining <= kDueEpsilon;
                break;
            case WaitKind::Until:
            case WaitKind::While:
                try {
                    // A missing predicate counts as true: Until is due at once, While goes on
                    // waiting.
                    const bool v = w.pred ? w.pred() : true;
                    due = w.kind == WaitKind::Until ? v : !v;
                } catch (const std::exception& e) {
                    LogError(std::string("WaitUntil: exception in the condition: ") + e.what());
                    Scheduler::Kill(co);
                    // Continues the for loop, not the switch, so the killed coroutine's wait is
                    // dropped instead of kept.
                    continue;
                }
                break;
        }
        if (due) Scheduler::Resume(co);
        else keep.push_back(std::move(w));
    }
    // Waits begun while resuming come after the ones still waiting from before.
    for (auto& w : list) keep.push_back(std::move(w));
    list = std::move(keep);
    Reap();
}
}  // namespace

void CoState::SetOwner(Component* c) {
    owner = c;
    hasOwner = c != nullptr;
    ownerEpoch = c ? c->activationEpoch() : 0;
}

bool CoState::OwnerAlive() const {
    if (!hasOwner) return true;
    Component* c = owner.Get();
    if (!c) return false;
    // A changed activation epoch ends a routine even though its owner still exists; a task ignores
    // the epoch.
    return !isRoutine || c->activationEpoch() == ownerEpoch;
}

void Scheduler::AddWait(const std::shared_ptr<CoState>& co, WaitKind kind, double seconds, std::function<bool()> pred) {
    // A coroutine killed while running arrives here at its next await; with no wait recorded, no
    // pass resumes it.
    if (co->killed) {
        S().reap.push_back(co);
        return;
    }
    Wait w{co, kind, seconds, std::move(pred), Time::frameCount()};
    (co->isRoutine ? S().routineWaits : S().taskWaits).push_back(std::move(w));
}

void Scheduler::RunTasks() { RunWaits(S().taskWaits); }
void Scheduler::RunRoutines() { RunWaits(S().routineWaits); }

void Scheduler::Kill(const std::shared_ptr<CoState>& co) {
    if (!co || co->killed || co->done) return;
    co->killed = true;
    // Killing climbs the chain of awaiters: if A awaits B and B awaits C, killing C also kills B
    // and A, which would otherwise wait for a result that cannot come.
    auto parent = std::move(co->parent);
    co->parent.reset();
    S().reap.push_back(co);
    if (parent) Kill(parent);
}

void Scheduler::Resume(const std::shared_ptr<CoState>& co) {
    if (!co->frameAlive || co->killed || co->done) return;
    if (!co->OwnerAlive()) {
        Kill(co);
        return;
    }
    co->handle.resume();
}

void Scheduler::ReportException(const CoState& co) {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(co.exception);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    LogError((co.exceptionWhere.empty() ? std::string("task") : co.exceptionWhere) + ": exception in " +
             (co.isRoutine ? "a routine: " : "a task: ") + what);
}

void Scheduler::TrackRoutine(const std::shared_ptr<CoState>& co) {
    auto& r = S().routines;
    if (r.size() > 64) r.erase(std::remove_if(r.begin(), r.end(), [](const auto& w) { return w.expired(); }), r.end());
    r.push_back(co);
}

void Scheduler::KillRoutinesOf(const Component* owner) {
    // Kill leaves the routines list untouched, so calling it inside this walk does not disturb the
    // iteration.
    for (auto& w : S().routines)
        if (auto co = w.lock(); co && co->owner.Get() == owner) Kill(co);
}

size_t Scheduler::WaitCount() { return S().taskWaits.size() + S().routineWaits.size(); }

void Scheduler::Reset() {
    State& s = S();
    auto all = std::move(s.taskWaits);
    for (auto& w : s.routineWaits) all.push_back(std::move(w));
    s.taskWaits.clear();
    s.routineWaits.clear();
    for (auto& w : all) Kill(w.co);
    Reap();
    s.routines.clear();
}

void PromiseBase::unhandled_exception() {
    state->exception = std::current_exception();
    // The owner's name is taken now, since the owner may be gone by the time the exception is
    // reported.
    if (Component* c = state->owner.Get()) state->exceptionWhere = c->DebugName();
}

// Taking state by value keeps the control block alive past handle.destroy() below, which destroys
// the promise along with its own reference. The returned handle is what runs next; the no-op
// handle gives control back to whoever resumed this coroutine.
std::coroutine_handle<> PromiseBase::Finish(std::shared_ptr<CoState> state) noexcept {
    state->done = true;
    auto parent = std::move(state->parent);
    state->parent.reset();
    std::coroutine_handle<> next = std::noop_coroutine();
    if (parent) {
        if (state->exception && parent->exceptionWhere.empty()) parent->exceptionWhere = state->exceptionWhere;
        if (parent->frameAlive && !parent->killed && !parent->done) {
            if (parent->OwnerAlive()) next = parent->handle;
            else Scheduler::Kill(parent);
        }
    } else if (state->exception && state->detached) {
        state->exceptionObserved = true;
        Scheduler::ReportException(*state);
    }
    if (state->detached && state->frameAlive) state->handle.destroy();
    return next;
}

}  // namespace engine
