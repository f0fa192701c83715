#pragma once
// Internal: the running tweens, in creation order. Tween (the handle) and Tweens (the factory) share it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Object.h"
#include "engine/tween/Tween.h"

namespace engine::tween_detail {

struct Record {
    uint64_t id = 0;
    Ref<Object> target;
    std::string targetName;  // for error lines once the target is gone
    // Writes start + (end - start) * k through the setter (exactly start at 0, exactly end at 1).
    std::function<void(float k)> apply;
    double duration = 0;
    double delayLeft = 0;
    double elapsed = 0;  // within the current play
    Ease ease = Ease::OutQuad;
    std::optional<AnimationCurve> curve;
    int loops = 1;  // -1: for ever
    long long playsDone = 0;
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    bool dead = false;
    int createdFrame = 0;
    std::function<void()> onComplete;
};

class Runner {
public:
    static Runner& Get();
    Record* Find(uint64_t id);
    Record& Add(std::unique_ptr<Record> r);
    void MarkDead(Record& r);
    void Update(float deltaTime, float unscaledDeltaTime);
    void Clear();
    size_t ActiveCount() const;
    const std::vector<std::unique_ptr<Record>>& records() const { return records_; }

private:
    void Advance(Record& r, double dt);
    void Compact();
    std::vector<std::unique_ptr<Record>> records_;
    std::unordered_map<uint64_t, Record*> byId_;
    uint64_t nextId_ = 0;
    bool updating_ = false;
    bool needsCompact_ = false;
};

}  // namespace engine::tween_detail
