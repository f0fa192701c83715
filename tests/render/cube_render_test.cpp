// The destructible-cube demo scene drawn offscreen at 540 × 960, before and after the space key's blast:
// two walls side by side and a lintel above; the blast bites a round hole across the walls' joint, with
// a dark line along its edge, and leaves the lintel whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/device/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Render.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "game/Registration.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

struct CubeRenderTest : testing_support::WorldTest {
    std::string dir;
    void SetUp() override {
        WorldTest::SetUp();
        RegisterGameTypes();
        Resources::SetRoots({GAME_ASSETS_DIR, GAME_GENERATED_DIR});
        Resources::ClearCache();
        Material::ClearCache();
        Screen::SetSize(540, 960);
        Physics::Install();
        Physics::Reset();
        Input::Reset();
        Input::Install();
        dir = ::testing::TempDir() + "/cube_render_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        Render::Shutdown();
        Input::Reset();
        Physics::Reset();
        if (!std::getenv("KEEP_SHOTS")) std::filesystem::remove_all(dir);
        WorldTest::TearDown();
    }
    std::shared_ptr<Texture2D> Shot(const std::string& name) {
        const std::string file = dir + "/" + name + ".png";
        Render::RequestScreenshot(file);
        Step();
        std::string error;
        auto t = Texture2D::LoadPng(file, error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    static Color At(const Texture2D& t, Vector2 world) {
        const Vector3 s = Camera::main()->WorldToScreenPoint(Vector3(world.x, world.y, 0));
        return t.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

// The face's sandstone or its mortar: warm, red over blue.
bool Stone(Color c) { return c.r > 0.35f && c.r > c.b + 0.08f; }
// The sky behind: blue over red.
bool Sky(Color c) { return c.b > c.r + 0.1f && c.b > 0.7f; }
bool Dark(Color c) { return c.r < 0.3f && c.g < 0.25f && c.b < 0.2f; }

TEST_F(CubeRenderTest, ABlastBitesARoundHoleAcrossTwoWallsWithADarkEdge) {
    Options o;
    o.headless = true;
    o.screenshot = dir + "/last.png";  // drawn offscreen
    ASSERT_TRUE(Render::Install(o));
    ASSERT_EQ(Render::backend(), RenderBackend::Offscreen);
    ASSERT_TRUE(SceneManager::LoadSceneNow(std::string(TEST_FIXTURES_DIR) + "/scenes/CubeDemo.json"));
    Step(2);
    auto before = Shot("before");
    ASSERT_TRUE(before);
    ASSERT_EQ(before->width(), 540);
    ASSERT_EQ(before->height(), 960);

    // The blast circle is centred at (0, −1.5) with radius 1.25; the walls stand side by side on x = 0.
    const Vector2 centre(0, -1.5f);
    const Vector2 inside[] = {centre, centre + Vector2(-0.8f, 0.3f), centre + Vector2(0.7f, -0.6f), centre + Vector2(0, 1.0f)};
    const Vector2 solid[] = {{-1.5f, -4.5f}, {1.5f, 0.5f}, {-0.5f, 0.6f}, {0, 2.5f}, {-1.6f, 2.2f}};
    for (Vector2 p : inside) EXPECT_TRUE(Stone(At(*before, p))) << "whole before: " << p.x << ", " << p.y;
    for (Vector2 p : solid) EXPECT_TRUE(Stone(At(*before, p))) << p.x << ", " << p.y;
    EXPECT_TRUE(Sky(At(*before, {0, 1.5f}))) << "the gap under the lintel";
    EXPECT_TRUE(Sky(At(*before, {-3, 0}))) << "beside the walls";

    Input::QueueKey(KeyCode::Space, true);
    Step(2);
    auto after = Shot("after");
    ASSERT_TRUE(after);
    for (Vector2 p : inside) EXPECT_TRUE(Sky(At(*after, p))) << "the sky shows through the hole at " << p.x << ", " << p.y;
    for (Vector2 p : solid) EXPECT_TRUE(Stone(At(*after, p))) << "still whole at " << p.x << ", " << p.y;

    // A dark edge runs round the hole: along each of eight rays from the centre, a dark pixel lies
    // between the hole and the stone.
    const Vector3 c = Camera::main()->WorldToScreenPoint(Vector3(centre.x, centre.y, 0));
    const float pixelsPerUnit = 960.0f / 14.0f;
    for (int ray = 0; ray < 8; ++ray) {
        const float a = 6.2831853f * static_cast<float>(ray) / 8;
        bool dark = false;
        for (float r = 1.1f; r <= 1.35f && !dark; r += 0.01f) {
            const int x = static_cast<int>(c.x + std::cos(a) * r * pixelsPerUnit);
            const int y = static_cast<int>(c.y + std::sin(a) * r * pixelsPerUnit);
            dark = Dark(after->GetPixel(x, y));
        }
        EXPECT_TRUE(dark) << "an edge line on ray " << ray;
    }
    // Nothing dark anywhere on the untouched lintel.
    for (float x = -1.9f; x <= 1.9f; x += 0.1f) EXPECT_FALSE(Dark(At(*after, {x, 2.5f}))) << x;
}

}  // namespace
