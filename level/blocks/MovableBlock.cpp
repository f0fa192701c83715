/*
 * Each frame either steps towards the current waypoint or, once there, picks the next one,
 * wrapping from the last to the first.
 */
#include "level/blocks/MovableBlock.h"

#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace Blocks {

namespace {
// Two points closer than this (squared, 1e-5 squared in single precision) count as one.
constexpr float kArrivedSqr = 9.9999994e-11f;
}  // namespace

void MovableBlock::Start() {
    _nextPosIndex = 0;
    if (positions.empty()) {
        engine::LogWarning("MovableBlock: " + gameObject->PathName() + " has no waypoints; it stays where it is");
        return;
    }
    _nextPos = positions[0];
}

void MovableBlock::Update() { Move(); }

void MovableBlock::Move() {
    engine::Transform* next = _nextPos.Get();
    // A waypoint that is gone stops the block here, because the index advances only on arrival.
    if (!next) return;
    const engine::Vector3 here = transform->position();
    const engine::Vector3 there = next->position();
    if (engine::SqrMagnitude(here - there) >= kArrivedSqr) {
        transform->SetPosition(engine::MoveTowards(here, there, speed * engine::Time::deltaTime()));
        return;
    }
    // With three waypoints the index runs 0, 1, 2, then 3 is wrapped to 0.
    _nextPosIndex += 1;
    if (_nextPosIndex >= static_cast<int>(positions.size())) _nextPosIndex = 0;
    _nextPos = positions[_nextPosIndex];
}

}  // namespace Blocks
