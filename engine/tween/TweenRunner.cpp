#include "engine/tween/TweenRunner.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/async/Time.h"
#include "engine/base/Log.h"

namespace engine::tween_detail {
namespace {
// Frame times summed in floating point fall a hair short of round durations (3 × 0.1 < 0.3); a
// tween that is this close to its end has ended.
constexpr double kEndTolerance = 1e-5;

float Fraction(const Record& r, double progress, bool forward) {
    const float p = static_cast<float>(forward ? progress : 1.0 - progress);
    return r.curve ? r.curve->Evaluate(p) : EaseValue(r.ease, p);
}

bool PlaysForward(const Record& r, long long playIndex) { return r.loopType == LoopType::Restart || playIndex % 2 == 0; }
}  // namespace

Runner& Runner::Get() {
    static Runner runner;
    return runner;
}

Record* Runner::Find(uint64_t id) {
    auto it = byId_.find(id);
    if (it == byId_.end() || it->second->dead) return nullptr;
    return it->second;
}

Record& Runner::Add(std::unique_ptr<Record> r) {
    r->id = ++nextId_;
    r->createdFrame = Time::frameCount();
    Record& ref = *r;
    byId_[ref.id] = &ref;
    records_.push_back(std::move(r));
    return ref;
}

void Runner::MarkDead(Record& r) {
    r.dead = true;
    needsCompact_ = true;
    if (!updating_) Compact();
}

void Runner::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    auto keep = std::stable_partition(records_.begin(), records_.end(), [](const auto& r) { return !r->dead; });
    for (auto it = keep; it != records_.end(); ++it) byId_.erase((*it)->id);
    records_.erase(keep, records_.end());
}

void Runner::Update(float deltaTime, float unscaledDeltaTime) {
    const int frame = Time::frameCount();
    updating_ = true;
    // Tweens made while this runs (by a completion callback) are appended and wait for the next frame.
    for (size_t i = 0; i < records_.size(); ++i) {
        Record& r = *records_[i];
        if (r.dead || r.createdFrame == frame) continue;
        if (!r.target.Get()) {
            // The target is gone: the tween ends with it, silently.
            r.dead = true;
            needsCompact_ = true;
            continue;
        }
        try {
            Advance(r, r.unscaled ? unscaledDeltaTime : deltaTime);
        } catch (const std::exception& e) {
            LogError("tween on " + r.targetName + ": " + e.what());
            r.dead = true;
            needsCompact_ = true;
        } catch (...) {
            LogError("tween on " + r.targetName + ": unknown exception");
            r.dead = true;
            needsCompact_ = true;
        }
    }
    updating_ = false;
    Compact();
}

void Runner::Advance(Record& r, double dt) {
    if (r.delayLeft > 0) {
        r.delayLeft -= dt;
        if (r.delayLeft > 0) return;
        dt = -r.delayLeft;  // the rest of this frame counts as movement
        r.delayLeft = 0;
    }
    r.elapsed += dt;
    const double d = r.duration;
    if (r.elapsed + kEndTolerance >= d) {
        // One or more plays ended in this frame (several when a long frame spans short loops).
        const long long ended = d > 0 ? std::max(1LL, static_cast<long long>(std::floor((r.elapsed + kEndTolerance) / d))) : 1;
        if (r.loops >= 0 && r.playsDone + ended >= r.loops) {
            const long long last = r.loops - 1;
            r.playsDone = r.loops;
            r.apply(Fraction(r, 1.0, PlaysForward(r, last)));
            r.dead = true;
            needsCompact_ = true;
            if (r.onComplete) {
                auto callback = std::move(r.onComplete);
                callback();
            }
            return;
        }
        r.playsDone += ended;
        r.elapsed = d > 0 ? std::max(0.0, r.elapsed - static_cast<double>(ended) * d) : 0.0;
        if (d <= 0) {
            r.apply(Fraction(r, 1.0, PlaysForward(r, r.playsDone - 1)));
            return;
        }
    }
    r.apply(Fraction(r, r.elapsed / d, PlaysForward(r, r.playsDone)));
}

void Runner::Clear() {
    records_.clear();
    byId_.clear();
    needsCompact_ = false;
}

size_t Runner::ActiveCount() const {
    return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->dead; }));
}

}  // namespace engine::tween_detail
