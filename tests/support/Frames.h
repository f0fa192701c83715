#pragma once
// Test helpers: a clean world per test and the real frame stepped by hand.
#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/async/Scheduler.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace testing_support {

inline constexpr double kDt = 1.0 / 60.0;

inline void Step(int frames = 1, double dt = kDt) {
    for (int i = 0; i < frames; ++i) engine::App::Frame(dt);
}

// Every test starts from an empty scene, frame 0, no waits.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        engine::SceneManager::ResetAll();
        engine::Scheduler::Reset();
        engine::MainThreadQueue::Clear();
        engine::Time::Reset();
    }
    void TearDown() override {
        engine::SceneManager::ResetAll();
        engine::Scheduler::Reset();
        engine::Time::Reset();
        engine::SetLogToStderr(true);
    }
};

}  // namespace testing_support
