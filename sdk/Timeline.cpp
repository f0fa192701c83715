/*
 * Keeps delayed jobs sorted by due time and runs them when RunDue is called.
 */
#include "sdk/Timeline.h"

#include <utility>
#include <vector>

#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"

namespace sdk {

void Timeline::After(double seconds, std::function<void()> fn) {
    if (seconds < 0) seconds = 0;
    // A multimap keeps jobs with equal times, in insertion order.
    jobs_.emplace(engine::Time::realtimeSinceStartup() + seconds, std::move(fn));
}

void Timeline::RunDue() {
    const double now = engine::Time::realtimeSinceStartup();
    // Due jobs leave the map before any runs, so a job may call After freely.
    std::vector<std::function<void()>> due;
    while (!jobs_.empty() && jobs_.begin()->first <= now) {
        due.push_back(std::move(jobs_.begin()->second));
        jobs_.erase(jobs_.begin());
    }
    for (auto& fn : due) fn();
}

void Timeline::Post(std::function<void()> fn) const {
    // Held weakly, or the queued call itself would keep the token alive.
    std::weak_ptr<const int> alive = alive_;
    engine::MainThreadQueue::Post([alive, fn = std::move(fn)] {
        if (alive.expired()) return;
        fn();
    });
}

}  // namespace sdk
