/*
 * Checks that a pointer press on a box collider becomes OnMouseDown, OnMouseDrag and OnMouseUp
 * calls on that object. Each case queues pointer events at screen points worked out through the
 * main camera, steps the frames that deliver them, and reads the names the Pressable components
 * recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ColliderPointer.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

class Pressable : public Component {
public:
    std::vector<std::string> calls;
    void OnMouseDown() override { calls.push_back("down"); }
    void OnMouseDrag() override { calls.push_back("drag"); }
    void OnMouseUp() override { calls.push_back("up"); }
};

// Sets up a portrait screen, physics, input and the collider pointer, then a camera 10 units back
// on z. TearDown resets the last three in reverse order before the world goes.
struct ColliderPointerTest : testing_support::WorldTest {
    Camera* camera = nullptr;
    void SetUp() override {
        WorldTest::SetUp();
        Screen::SetSize(540, 960);
        Physics::Install();
        Input::Install();
        ColliderPointer::Install();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform->SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
    }
    void TearDown() override {
        ColliderPointer::Reset();
        Input::Reset();
        Physics::Reset();
        WorldTest::TearDown();
    }
    Vector2 ScreenOf(Vector3 world) {
        const Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    Pressable* Make(Vector3 at) {
        GameObject* g = GameObject::Create("Target");
        g->transform->SetPosition(at);
        g->AddComponent<BoxCollider>();
        return g->AddComponent<Pressable>();
    }
};

TEST_F(ColliderPointerTest, PressDragEvenOffTheColliderAndReleaseGoToThePressedObject) {
    Pressable* a = Make({1, 1, 0});
    Pressable* b = Make({-2, -3, 0});
    Step();
    Input::QueuePointer(PointerPhase::Down, ScreenOf({1, 1, 0}));
    Step();
    Input::QueuePointer(PointerPhase::Move, ScreenOf({-2, -3, 0}));  // over the other collider now
    // Two held frames, hence two drags; the press frame gives down alone and the release frame
    // gives up alone.
    Step(2);
    Input::QueuePointer(PointerPhase::Up, ScreenOf({-2, -3, 0}));
    Step();
    EXPECT_EQ(a->calls, (std::vector<std::string>{"down", "drag", "drag", "up"}));
    EXPECT_TRUE(b->calls.empty());
}

TEST_F(ColliderPointerTest, APressBesideEveryColliderSendsNothing) {
    Pressable* a = Make({1, 1, 0});
    Step();
    Input::QueuePointer(PointerPhase::Down, ScreenOf({3, 5, 0}));
    Step();
    // The release lies on the collider, but it belongs to a press that hit nothing, so up must not
    // be sent either.
    Input::QueuePointer(PointerPhase::Up, ScreenOf({1, 1, 0}));
    Step();
    EXPECT_TRUE(a->calls.empty());
}

}  // namespace
