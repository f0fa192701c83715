#pragma once
// The stand-ins' clock of pending work: jobs due at a moment of real time, run by the stand-in's Tick,
// and guarded posts to the main-thread queue that are dropped once the owner is gone.
#include <functional>
#include <map>
#include <memory>

namespace sdk {

class Timeline {
public:
    // Runs fn at the first Tick at or after `seconds` of real time from now (0: the next Tick).
    void After(double seconds, std::function<void()> fn);
    // Runs every job due by now, earliest first (ties in the order they were added). Jobs added while
    // running wait for the next call.
    void RunDue();

    // Hands fn to the main-thread queue; it is skipped if this timeline is destroyed first.
    void Post(std::function<void()> fn) const;

private:
    std::multimap<double, std::function<void()>> jobs_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace sdk
