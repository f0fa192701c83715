// A program that embeds the engine and ends without tearing its scenes down (a test program, a bench,
// a tool) still ends cleanly: what is left in the scenes ends (OnDestroy) before any static object,
// so nothing is freed twice or used after it is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/scene/GameObject.h"
#include "support/Frames.h"

using namespace engine;

namespace {

// A static made only after the scenes exist, so it would go before them among the static destructors.
std::vector<Component*>& LateRegistry() {
    static std::vector<Component*> live;
    return live;
}

struct UsesLateStatic : Component {
    void Awake() override { LateRegistry().push_back(this); }
    void OnDestroy() override { std::fprintf(stderr, "torn down: %s with %zu live\n", name().c_str(), LateRegistry().size()); }
    ~UsesLateStatic() override {
        auto& live = LateRegistry();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
};

TEST(ShutdownDeathTest, ObjectsLeftInTheScenesEndBeforeTheStaticsTheyUse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetLogToStderr(false);
            GameObject* g = GameObject::Create("Left");
            g->AddComponent<UsesLateStatic>();
            GameObject::Create("Child", g->transform)->AddComponent<UsesLateStatic>();
            DontDestroyOnLoad(GameObject::Create("Kept"));
            testing_support::Step(2);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "torn down: Child with 2 live\ntorn down: Left with 2 live");
}

}  // namespace
