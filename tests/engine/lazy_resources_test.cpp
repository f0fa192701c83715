// What a run holds only once it needs it: pictures drawn by code, large templates, Bullet's world.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Template.h"
#include "support/Frames.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct LazyTest : testing_support::WorldTest {};

// The counter is captured by reference and must still read 0 after registering, loading, making a
// sprite and asking the width; only GetPixel may raise it. It ends at 1 because later reads use
// the same drawn picture.
TEST_F(LazyTest, ADeferredTextureIsDrawnWhenItsPixelsAreFirstReadOrWritten) {
    int draws = 0;
    auto tex = Texture2D::Deferred(4, 2, [&draws] {
        ++draws;
        auto t = std::make_shared<Texture2D>(4, 2, Color(1, 0, 0, 1));
        t->SetPixel(3, 1, Color(0, 0, 1, 1));
        return t;
    });
    Texture2D::Register("Test/Lazy/Drawn", tex);
    std::string error;
    auto loaded = Texture2D::LoadAsset("Test/Lazy/Drawn", error);
    ASSERT_EQ(loaded, tex) << error;
    // A sprite needs only the size.
    auto sprite = Sprite::Create(loaded, {0, 0, 4, 2});
    // The rect covers the full 4 x 2 size, so the uv rect runs from 0 to 1 without a pixel being
    // looked at.
    EXPECT_EQ(sprite->uvRect(), Vector4(0, 0, 1, 1));
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(draws, 0);
    EXPECT_FALSE(tex->pixelsMade());
    EXPECT_EQ(tex->GetPixel(3, 1), Color(0, 0, 1, 1));
    EXPECT_EQ(tex->GetPixel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(tex->rgba().size(), 4u * 2u * 4u);
    EXPECT_EQ(draws, 1);

    // A write first draws too, so it is not lost under the drawing.
    auto written = Texture2D::Deferred(2, 2, [] { return std::make_shared<Texture2D>(2, 2, Color(0, 1, 0, 1)); });
    // White at (0, 0) shows the write landed on top of the drawing, and green at (1, 1) shows the
    // drawing was made at all.
    written->SetPixel(0, 0, Color(1, 1, 1, 1));
    EXPECT_EQ(written->GetPixel(0, 0), Color(1, 1, 1, 1));
    EXPECT_EQ(written->GetPixel(1, 1), Color(0, 1, 0, 1));

    // A drawing of the wrong size is an error line and a clear picture of the promised size.
    LogCapture log;
    auto wrong = Texture2D::Deferred(3, 3, [] { return std::make_shared<Texture2D>(1, 1); });
    // The name is set before the first read because the drawing, and with it the error line that
    // quotes the name, comes only then.
    wrong->name = "Wrong";
    EXPECT_EQ(wrong->GetPixel(2, 2), Color::clear());
    EXPECT_EQ(log.Count(LogLevel::Error, "Texture2D Wrong: its drawing did not give a 3 x 3 picture"), 1);
}

TEST_F(LazyTest, ALargeTemplateIsKeptOnlyWhileHeldASmallOneForTheRun) {
    // The process id keeps runs going on at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("io-lazy-templates-" + std::to_string(::getpid()));
    fs::create_directories(root / "Prefabs");
    std::string children;
    // A comma goes before every child but the first, to keep the JSON valid. At a little over 50
    // bytes each, 3000 children make roughly 160 KB.
    for (int i = 0; i < 3000; ++i) children += std::string(i ? "," : "") + R"({"name":"Child)" + std::to_string(i) + R"(_with_a_long_name_to_fill_the_file"})";
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // its size is read below.
    std::ofstream(root / "Prefabs" / "Large.json") << R"({"name":"Large","children":[)" << children << "]}";
    std::ofstream(root / "Prefabs" / "Small.json") << R"({"name":"Small"})";
    ASSERT_GT(fs::file_size(root / "Prefabs" / "Large.json"), Resources::kKeepParsedUpTo);
    const auto roots = Resources::Roots();
    Resources::SetRoots({root.string()});

    // Weak pointers watch the templates without keeping them alive; held is the test's one strong
    // reference to the large one.
    std::weak_ptr<Template> large, small;
    {
        auto held = Resources::LoadTemplate("Prefabs/Large");
        ASSERT_TRUE(held);
        EXPECT_EQ(Resources::Load<Template>("Prefabs/Large"), held);  // one copy while held
        GameObject* made = Instantiate(held);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->transform->childCount(), 3000);
        large = held;
        small = Resources::LoadTemplate("Prefabs/Small");
    }
    // The instance made from it is still in the scene, so an instance does not keep its template.
    EXPECT_TRUE(large.expired());
    EXPECT_FALSE(small.expired());
    // Read again when next needed.
    auto again = Resources::LoadTemplate("Prefabs/Large");
    ASSERT_TRUE(again);
    EXPECT_EQ(Instantiate(again)->transform->childCount(), 3000);

    Resources::SetRoots(roots);
    fs::remove_all(root);
}

TEST_F(LazyTest, BulletsWorldIsMadeOnlyWhenTheFirstColliderComesOn) {
    RegisterPhysicsComponents();
    Physics::Install();
    Physics::Reset();
    ASSERT_FALSE(PhysicsWorld::Get().hasWorld());
    // Steps and queries must cope with there being no world: they answer "nothing" and do not make
    // one.
    testing_support::Step(5);
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), 10));
    EXPECT_TRUE(Physics::OverlapSphere(Vector3(0, 0, 0), 3).empty());
    EXPECT_FALSE(PhysicsWorld::Get().hasWorld());
    GameObject* box = GameObject::Create("Box");
    box->AddComponent<BoxCollider>();
    EXPECT_TRUE(PhysicsWorld::Get().hasWorld());
    // No step lies between adding the collider and this ray, so the new world answers at once.
    EXPECT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), 10));
    engine::SceneManager::ResetAll();
    Physics::Reset();
}

}  // namespace
