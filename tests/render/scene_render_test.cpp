// A small known scene drawn with GL and read back from the PNG it writes: the sky, lit and unlit
// meshes, depth, a line, particles, property blocks, 2D quads with a stencil mask, and — the point of
// the left-handed world — red on the left, not mirrored. Runs under Xvfb with Mesa (llvmpipe).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Render.h"
#include "engine/render/Render2D.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Window.h"
#include "engine/scene/GameObject.h"
#include "support/Frames.h"

using namespace engine;

namespace {

std::shared_ptr<Material> MakeMaterial(Color c, bool lit) {
    auto m = std::make_shared<Material>();
    m->color = c;
    m->lit = lit;
    return m;
}

MeshRenderer* AddMesh(const char* primitive, const Vector3& pos, float scale, std::shared_ptr<Material> m) {
    GameObject* g = GameObject::Create(primitive);
    g->transform->SetPosition(pos);
    g->transform->SetLocalScale(Vector3(scale));
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = PrimitiveMesh::Get(primitive);
    r->sharedMaterial = std::move(m);
    return r;
}

struct SceneRenderTest : testing_support::WorldTest {
    std::string dir;
    Camera* camera = nullptr;
    HookId overlay = 0;

    void SetUp() override {
        WorldTest::SetUp();
        RegisterRenderComponents();
        RenderSettings::Reset();
        Screen::SetSize(540, 960);
        dir = ::testing::TempDir() + "/render_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (overlay) RemoveFrameHook(overlay);
        Render::Shutdown();
        std::filesystem::remove_all(dir);
        WorldTest::TearDown();
    }

    void BuildScene() {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform->SetPosition({0, 0, -10});
        camera = cam->AddComponent<Camera>();
        camera->orthographicSize = 7;
        camera->skyTop = Color(0.2f, 0.4f, 0.9f);
        camera->skyBottom = Color(0.9f, 0.9f, 0.6f);

        AddMesh("Box", {-2, 0, 0}, 2, MakeMaterial(Color(1, 0, 0), true));
        AddMesh("Sphere", {2, 0, 0}, 2.5f, MakeMaterial(Color(0, 0, 1), true));
        // Depth: a yellow box in front of the red one shows; a green one behind the sphere does not.
        AddMesh("Box", {-2, 0, -2}, 0.6f, MakeMaterial(Color(1, 1, 0), false));
        AddMesh("Box", {2, 0, 3}, 1.0f, MakeMaterial(Color(0, 1, 0), false));
        // Two boxes share one material; a property block recolours one of them.
        auto grey = MakeMaterial(Color(0.5f, 0.5f, 0.5f), false);
        AddMesh("Box", {-2, 4.5f, 0}, 1, grey);
        MeshRenderer* tinted = AddMesh("Box", {2, 4.5f, 0}, 1, grey);
        MaterialPropertyBlock block;
        block.SetColor("_Color", Color(1, 0, 1));
        tinted->SetPropertyBlock(block);

        auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
        line->SetPositionCount(2);
        line->SetPosition(0, {-3, -5, 0});
        line->SetPosition(1, {3, -5, 0});
        line->SetWidth(0.4f);
        line->SetColor(Color(0, 1, 0));

        GameObject* fx = GameObject::Create("Fx");
        fx->transform->SetPosition({0, -2.5f, 0});
        auto* ps = fx->AddComponent<ParticleSystem>();
        ps->burstCount = 20;
        ps->startSpeed = 0;
        ps->shapeRadius = 0;
        ps->startSize = 1.0f;
        ps->startLifetime = 100;
        ps->gravityModifier = 0;
        ps->startColor = Color(1, 0.5f, 0);
        ps->Play();

        // A sprite of a two-pixel texture drawn by code: red on the left, blue on the right.
        auto pair = std::make_shared<Texture2D>(2, 1);
        pair->SetPixels({Color(1, 0, 0), Color(0, 0, 1)});
        pair->filterMode = FilterMode::Point;
        pair->Apply();
        GameObject* sign = GameObject::Create("Sign");
        sign->transform->SetPosition({0, 2.5f, 0});
        sign->AddComponent<SpriteRenderer>()->sprite = Sprite::Create(pair, {0, 0, 2, 1}, {0.5f, 0.5f}, 1.0f);

        overlay = AddFrameHook(FrameStage::Render, [] {
            Render2D::DrawQuad({10, 10, 50, 50}, Color(1, 0.5f, 0));
            StencilState mask;
            mask.writeReference = true;
            mask.reference = 1;
            mask.colorWrite = false;
            Render2D::SetStencil(mask);
            Render2D::DrawQuad({100, 10, 40, 40}, Color::white());
            StencilState inside;
            inside.compare = StencilCompare::Equal;
            inside.reference = 1;
            Render2D::SetStencil(inside);
            Render2D::DrawQuad({80, 0, 100, 80}, Color(0, 1, 1));
            Render2D::ResetStencil();
        }, Render::kOverlayOrder);
    }

    // The picture, bottom row first, so pixel (x, y) is the screen point (x, y).
    std::shared_ptr<Texture2D> Read(const std::string& file) {
        std::string error;
        auto t = Texture2D::LoadPng(file, error);
        EXPECT_TRUE(t) << error;
        return t;
    }
    Color At(const Texture2D& t, const Vector3& world) {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return t.GetPixel(static_cast<int>(s.x), static_cast<int>(s.y));
    }
};

void ExpectColor(const Color& got, const Color& want, float eps, const char* what) {
    EXPECT_NEAR(got.r, want.r, eps) << what;
    EXPECT_NEAR(got.g, want.g, eps) << what;
    EXPECT_NEAR(got.b, want.b, eps) << what;
}

// Checks shared by the offscreen and the windowed picture.
void CheckPicture(SceneRenderTest& t, const Texture2D& img) {
    ASSERT_EQ(img.width(), 540);
    ASSERT_EQ(img.height(), 960);

    // Sky: the top and the bottom of the gradient.
    ExpectColor(img.GetPixel(270, 957), Color(0.2f, 0.4f, 0.9f), 0.03f, "sky top");
    ExpectColor(img.GetPixel(400, 2), Color(0.9f, 0.9f, 0.6f), 0.03f, "sky bottom");

    // Red is on the left and blue on the right: the picture is not mirrored.
    double redX = 0, blueX = 0;
    int reds = 0, blues = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const Color c = img.GetPixel(x, y);
            if (c.r > 0.4f && c.g < 0.1f && c.b < 0.1f) redX += x, ++reds;
            if (c.b > 0.3f && c.r < 0.1f && c.g < 0.1f) blueX += x, ++blues;
        }
    ASSERT_GT(reds, 1000);
    ASSERT_GT(blues, 1000);
    EXPECT_LT(redX / reds, 200.0);
    EXPECT_GT(blueX / blues, 340.0);

    // The lit red face: darker than the full colour, brighter than ambient alone.
    const Color face = t.At(img, {-2.7f, 0, 0});
    EXPECT_GT(face.r, 0.55f);
    EXPECT_LT(face.r, 0.95f);
    EXPECT_LT(face.g, 0.05f);
    // Light from the upper left: the sphere's upper left is brighter than its lower right.
    EXPECT_GT(t.At(img, {2 - 0.6f, 0.6f, 0}).b, t.At(img, {2 + 0.6f, -0.6f, 0}).b + 0.2f);

    // Depth: nearer wins, whatever the draw order.
    ExpectColor(t.At(img, {-2, 0, 0}), Color(1, 1, 0), 0.02f, "yellow box in front of the red box");
    EXPECT_GT(t.At(img, {2, 0, 0}).b, 0.3f) << "the green box behind the sphere stays hidden";
    EXPECT_LT(t.At(img, {2, 0, 0}).g, 0.1f);

    // One shared material, one renderer recoloured by its property block.
    ExpectColor(t.At(img, {-2, 4.5f, 0}), Color(0.5f, 0.5f, 0.5f), 0.02f, "shared material");
    ExpectColor(t.At(img, {2, 4.5f, 0}), Color(1, 0, 1), 0.02f, "property block");

    // The line and the particles' centre.
    ExpectColor(t.At(img, {0, -5, 0}), Color(0, 1, 0), 0.02f, "line");
    EXPECT_GT(t.At(img, {0, -5.35f, 0}).b, 0.5f) << "the line is only 0.4 wide";
    const Color spark = t.At(img, {0, -2.5f, 0});
    EXPECT_GT(spark.r, 0.9f);
    EXPECT_NEAR(spark.g, 0.5f, 0.1f);
    EXPECT_LT(spark.b, 0.1f);

    // The sprite keeps its texture's left on the left.
    ExpectColor(t.At(img, {-0.5f, 2.5f, 0}), Color(1, 0, 0), 0.02f, "sprite left");
    ExpectColor(t.At(img, {0.5f, 2.5f, 0}), Color(0, 0, 1), 0.02f, "sprite right");

    // 2D: a plain quad, and a quad drawn only inside a stencil mask whose own quad is invisible.
    ExpectColor(img.GetPixel(35, 35), Color(1, 0.5f, 0), 0.02f, "2D quad");
    ExpectColor(img.GetPixel(120, 30), Color(0, 1, 1), 0.02f, "inside the mask");
    EXPECT_LT(img.GetPixel(90, 70).g, 0.95f) << "outside the mask nothing is drawn";
    EXPECT_GT(img.GetPixel(90, 70).b, 0.55f) << "outside the mask the sky shows";
}

TEST_F(SceneRenderTest, HeadlessScreenshotIsDrawnOffscreen) {
    Options o;
    o.headless = true;
    o.screenshot = dir + "/last.png";
    ASSERT_TRUE(Render::Install(o));
    ASSERT_EQ(Render::backend(), RenderBackend::Offscreen);
    BuildScene();
    testing_support::Step(2);
    Render::RequestScreenshot(dir + "/asked.png");
    EXPECT_FALSE(std::filesystem::exists(dir + "/asked.png")) << "written after the next drawn frame";
    testing_support::Step(1);
    EXPECT_TRUE(std::filesystem::exists(dir + "/asked.png"));
    EXPECT_EQ(Render::framesDrawn(), 3);
    RunFrameHooks(FrameStage::Shutdown);  // what App::Shutdown runs: the --screenshot of the last frame
    ASSERT_TRUE(std::filesystem::exists(o.screenshot));
    auto img = Read(o.screenshot);
    ASSERT_TRUE(img);
    CheckPicture(*this, *img);
}

TEST_F(SceneRenderTest, MeshesRebuiltEveryFrameAndDestroyedObjectsAreDrawnAsTheyAreNow) {
    Options o;
    o.headless = true;
    o.screenshot = dir + "/last.png";
    ASSERT_TRUE(Render::Install(o));
    BuildScene();
    // A mesh built by code, changed after it was first drawn (the cut face of a block).
    GameObject* face = GameObject::Create("Face");
    auto* r = face->AddComponent<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>("Face");
    r->mesh->MarkDynamic();
    r->sharedMaterial = MakeMaterial(Color(0, 1, 0), false);
    r->mesh->SetVertices({{-3.5f, -6.5f, -1}, {-3.5f, -5.5f, -1}, {-2.5f, -5.5f, -1}});
    r->mesh->SetTriangles(std::vector<int>{0, 1, 2});
    testing_support::Step(1);
    r->mesh->Clear();
    r->mesh->SetVertices({{2.5f, -6.5f, -1}, {2.5f, -5.5f, -1}, {3.5f, -5.5f, -1}});
    r->mesh->SetTriangles(std::vector<int>{0, 1, 2});
    // And an object destroyed this frame is gone from the picture.
    Destroy(FindObjectOfType<ParticleSystem>()->gameObject);
    testing_support::Step(1);
    Render::Shutdown();
    auto img = Read(o.screenshot);
    ASSERT_TRUE(img);
    ExpectColor(At(*img, {2.75f, -5.75f, 0}), Color(0, 1, 0), 0.02f, "the rebuilt mesh");
    EXPECT_GT(At(*img, {-3.25f, -5.75f, 0}).b, 0.5f) << "its old triangle is gone";
    EXPECT_GT(At(*img, {0, -2.5f, 0}).b, 0.5f) << "the destroyed particles are gone";
}

TEST_F(SceneRenderTest, WindowedRunDrawsTheSamePicture) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Options o;
    o.screenshot = dir + "/window.png";
    ASSERT_TRUE(Render::Install(o));
    ASSERT_EQ(Render::backend(), RenderBackend::Window);
    EXPECT_NE(Window::sdlWindow(), nullptr);
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    int events = 0;
    const int listener = Window::AddEventListener([&](const SDL_Event&) { ++events; });
    BuildScene();
    testing_support::Step(3);
    Window::RemoveEventListener(listener);
    EXPECT_GT(events, 0) << "a new window's own events (shown, exposed) reach the listeners";
    Render::Shutdown();
    EXPECT_EQ(Window::sdlWindow(), nullptr);
    auto img = Read(o.screenshot);
    ASSERT_TRUE(img);
    CheckPicture(*this, *img);
}

}  // namespace
