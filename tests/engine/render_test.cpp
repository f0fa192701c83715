/*
 * Builds small worlds of game objects, steps frames or calls components directly, and checks the
 * resulting numbers and lists instead of pixels. The tests run on a fixture that registers the
 * render components and sets a 540 by 960 screen, so many expected values follow from an aspect of
 * 0.5625. A second fixture on top of it adds a temporary asset folder and empties the material and
 * texture caches before and after each material test. Screen size, resource roots, caches and the
 * random seed are shared by the whole process, so a test that depends on one sets it before use.
 */
#include <algorithm>
// The renderer's state, headless: camera mapping in portrait, primitive meshes, materials, lines,
// trails and particles. Nothing here needs GL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "engine/base/Random.h"
#include "engine/device/Screen.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/Camera.h"
#include "engine/ui/Ui.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Render.h"
#include "engine/render/Render2D.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Ribbon.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "support/Frames.h"

using namespace engine;

namespace {

// The base set-up runs first, then the render component types are registered, which lets tests
// create them by type name from JSON as well as through AddComponent.
struct RenderTest : testing_support::WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        RegisterRenderComponents();
        // Set again for every test because some tests change the size, and it would otherwise
        // carry over into the next one.
        Screen::SetSize(540, 960);
    }
    // The size is half the visible height in world units: 7 shows y from -7 to 7 around the
    // camera. The default tag matters too, since Camera::main() prefers a camera tagged
    // MainCamera.
    Camera* MakeCamera(const Vector3& position, float size = 7, const std::string& tag = "MainCamera") {
        GameObject* g = GameObject::Create("Camera");
        g->tag = tag;
        g->transform->SetPosition(position);
        auto* c = g->AddComponent<Camera>();
        c->orthographicSize = size;
        return c;
    }
};

// Compares component by component with an absolute tolerance. A failure is reported at these
// lines, not at the caller's, so look at the printed values to tell which case failed.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// ---- camera ----

TEST_F(RenderTest, PortraitCameraMapsScreenEdgesToTheVisibleWorld) {
    Camera* cam = MakeCamera({0, 0, -10});
    // Half the width is half the height times the aspect: 7 * 0.5625.
    const float halfWidth = 7.0f * 540.0f / 960.0f;  // 3.9375
    struct Case {
        // The z of a screen point is its distance in front of the camera, not a world z. From a
        // camera at z = -10, a distance of 10 gives world z 0 and a distance of 1 gives -9, while
        // x and y stay the same because the projection is orthographic.
        Vector3 screen, world;
    };
    const Case cases[] = {
        {{270, 480, 10}, {0, 0, 0}},                     // centre, 10 in front of the camera
        {{270, 960, 10}, {0, 7, 0}},                     // top edge
        {{270, 0, 10}, {0, -7, 0}},                      // bottom edge
        {{540, 480, 10}, {halfWidth, 0, 0}},             // right edge
        {{0, 0, 10}, {-halfWidth, -7, 0}},               // bottom-left corner
        {{540, 960, 1}, {halfWidth, 7, -9}},             // nearer the camera (the aim plane)
    };
    for (const Case& c : cases) {
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
        // The tolerance is wider on the way back because the result is in pixels: one world unit
        // covers 960 / 14, about 68.6 pixels, so rounding errors grow by that factor.
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-3f);
    }
}

TEST_F(RenderTest, CameraFollowsItsTransformAndSize) {
    Camera* cam = MakeCamera({2, 1, -10}, 6);
    // The top edge is the camera's y plus its size, 1 + 6 = 7, and below the right edge is 2 + 6 *
    // 0.5625 = 5.375.
    ExpectNear(cam->ScreenToWorldPoint({270, 960, 10}), {2, 7, 0});
    ExpectNear(cam->ScreenToWorldPoint({540, 480, 10}), {2 + 6 * 540.0f / 960.0f, 1, 0});
    // A wider window shows more width at the same height.
    Screen::SetSize(960, 960);
    // On a square screen the aspect is 1, so the corner lies 6 units from the camera both ways: 2
    // + 6 = 8 and 1 + 6 = 7.
    ExpectNear(cam->ScreenToWorldPoint({960, 960, 10}), {8, 7, 0});
}

TEST_F(RenderTest, ViewportKeepsItsShapeInsideTheLimitsWithBarsOutside) {
    // Portrait frames from 9:19.5 to 9:16; anything else gets bars.
    const float lo = 9.0f / 19.5f, hi = 9.0f / 16.0f;
    struct Case {
        const char* name;
        int w, h;
        // Expected frame in whole pixels, centred in the window, with x and y as the size of the
        // left and bottom-side bars.
        ScreenRect frame;
    };
    const Case cases[] = {
        {"9:16 fills the screen", 1080, 1920, {0, 0, 1080, 1920}},
        {"9:19.5 fills the screen", 720, 1560, {0, 0, 720, 1560}},
        {"3:4 is pillarboxed", 1200, 1600, {150, 0, 900, 1600}},
        {"landscape shows the portrait frame", 1920, 1080, {656, 0, 608, 1080}},
        {"taller than 9:19.5 is letterboxed", 400, 1000, {0, 66, 400, 867}},
        {"a one-pixel screen keeps a frame", 1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        // Too wide a window keeps its height and loses width: 1920x1080 gives 1080 * 0.5625 =
        // 607.5, rounded to 608, and bars of (1920 - 608) / 2 = 656. Too tall a window keeps its
        // width: 400x1000 gives 400 * 19.5 / 9 = 866.7, rounded to 867, and 133 spare pixels put y
        // at 66. Rounding also turns the 0.5625 pixel width of a 1x1 screen into 1.
        const ScreenRect r = Camera::FitViewport(c.w, c.h, lo, hi);
        EXPECT_EQ(r, c.frame) << c.name << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    // No limits: the whole screen, whatever its shape.
    EXPECT_EQ(Camera::FitViewport(1920, 1080, 0, 0), (ScreenRect{0, 0, 1920, 1080}));
}

TEST_F(RenderTest, ScreenPointsMapThroughTheViewportAtEveryShape) {
    Camera* cam = MakeCamera({0, 0, -10});
    cam->minAspect = 9.0f / 19.5f;
    cam->maxAspect = 9.0f / 16.0f;
    // The first two shapes sit exactly on the two aspect limits and have no bars; the other three
    // need them at the sides or at top and bottom.
    for (auto [w, h] : {std::pair{1080, 1920}, {720, 1560}, {1200, 1600}, {1920, 1080}, {400, 1000}}) {
        Screen::SetSize(w, h);
        // Read after SetSize in each round, because the frame depends on the current screen size.
        const ScreenRect f = cam->pixelRect();
        const std::string shape = std::to_string(w) + "x" + std::to_string(h);
        // The frame's edges are the visible world's edges: 14 units high at size 7, at every shape.
        ExpectNear(cam->ScreenToWorldPoint({f.x + f.width * 0.5f, f.y + f.height, 10}), {0, 7, 0});
        ExpectNear(cam->ScreenToWorldPoint({f.x + f.width * 0.5f, f.y, 10}), {0, -7, 0});
        // Taken from the frame and not from the window, since bars show no world.
        const float halfWidth = 7.0f * f.width / f.height;
        ExpectNear(cam->ScreenToWorldPoint({f.x + f.width, f.y + f.height * 0.5f, 10}), {halfWidth, 0, 0});
        // The narrowest frame is 400x867, where the half width is 7 * 400 / 867, about 3.23.
        // Raising the bound above that fails on tall screens.
        EXPECT_GE(halfWidth, 3.2f) << shape << ": the play area is always in view";
        // The aspect is that of the rounded frame, for example 608 / 1080 = 0.56296 in landscape,
        // and not the exact limit of 0.5625. Using the limit would shift points slightly against
        // the drawn picture.
        EXPECT_NEAR(cam->aspect(), f.width / f.height, 1e-6f) << shape;
        // And back: a world point lands on the pixel it is drawn at.
        const Vector3 s = cam->WorldToScreenPoint({3, -2, 0});
        // World z 0 is 10 in front of the camera, so 10 is the distance that leads back to the
        // same point.
        ExpectNear(cam->ScreenToWorldPoint(Vector3(s.x, s.y, 10)), {3, -2, 0}, 1e-3f);
        // The x of 3 is inside even the narrowest half width of 3.23, so the pixel must fall
        // strictly between the frame's side edges. In window coordinates that includes the bar's
        // offset f.x.
        EXPECT_GT(s.x, f.x);
        EXPECT_LT(s.x, f.x + f.width) << shape;
    }
}

TEST_F(RenderTest, ProjectionIsNotMirroredAndDepthGrowsAwayFromTheCamera) {
    Camera* cam = MakeCamera({0, 0, -10});
    // The order matters: vectors are multiplied from the right, so the view matrix applies first
    // and the projection second.
    const Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    // Dropping w without dividing is enough here, because an orthographic projection leaves w at
    // 1.
    auto ndc = [&](const Vector3& p) { return Vector3(vp * Vector4(p, 1)); };
    EXPECT_GT(ndc({1, 0, 0}).x, 0.0f);   // right is right
    EXPECT_GT(ndc({0, 1, 0}).y, 0.0f);   // up is up
    EXPECT_LT(ndc({0, 0, 0}).z, ndc({0, 0, 5}).z);  // farther is deeper
    // Depth runs from -1 at the near plane, 0.3 in front of the camera, and increases with
    // distance.
    EXPECT_NEAR(ndc({0, 0, -10 + 0.3f}).z, -1.0f, 1e-4f);  // the near plane
    EXPECT_NEAR(ndc({7 * 540.0f / 960.0f, 7, 0}).x, 1.0f, 1e-5f);
}

TEST_F(RenderTest, MainCameraIsTheFirstEnabledTaggedOneElseTheFirstEnabled) {
    // The tag is passed explicitly because the helper's default would make this a main camera and
    // leave the fallback untested.
    Camera* plain = MakeCamera({0, 0, -10}, 7, "Untagged");
    EXPECT_EQ(Camera::main(), plain);
    // Created second and still chosen, so the tag outweighs creation order.
    Camera* tagged = MakeCamera({0, 0, -10}, 7, "MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), plain);
    // Switching off the game object rules the camera out just as disabling the component does. The
    // tagged one is still disabled, so no candidate is left and the result is null.
    plain->gameObject->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

// ---- meshes ----

struct MeshCheck {
    // Stays true while every directed edge also has its opposite; an edge without one borders a
    // hole.
    bool closed = true;
    // Stays true while no directed edge occurs twice; two faces running an edge the same way means
    // that one of them is flipped.
    bool consistent = true;
    double volume = 0;
    int inwardFaces = 0;
    int inwardNormals = 0;
};

// Welds corners by position, then checks every edge is shared by exactly two faces that run it in
// opposite directions (closed, consistently wound), and that faces and normals point away from the centre.
MeshCheck Check(const Mesh& m) {
    MeshCheck r;
    // Rounds to steps of 0.0001 units, so vertices that are duplicated at a seam for their own
    // normal or uv count as one corner.
    auto key = [](const Vector3& p) {
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    };
    std::map<std::tuple<long, long, long>, int> weld;
    std::vector<int> id(m.vertices().size());
    // For a new position the map's size before insertion becomes the id, giving 0, 1, 2 and so on.
    // For a known position emplace inserts nothing and returns the earlier entry, so duplicates
    // get the id of the first.
    for (size_t i = 0; i < m.vertices().size(); ++i) id[i] = weld.emplace(key(m.vertices()[i]), static_cast<int>(weld.size())).first->second;
    std::map<std::pair<int, int>, int> directed;
    const auto& t = m.triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        const Vector3 a = m.vertices()[t[i]], b = m.vertices()[t[i + 1]], c = m.vertices()[t[i + 2]];
        const Vector3 face = glm::cross(b - a, c - a);
        // Compares the face normal with the direction from the origin to the face's middle. This
        // holds for solids that bulge around the origin, as the primitives here do; a hollow or
        // off-centre mesh could be reported wrongly.
        if (glm::dot(face, (a + b + c) / 3.0f) <= 0) ++r.inwardFaces;
        // Adds the signed volume of the tetrahedron between the origin and the face. Over a closed
        // mesh wound outward the sum is the enclosed volume, and flipped faces subtract from it.
        r.volume += glm::dot(a, glm::cross(b, c)) / 6.0;
        for (int e = 0; e < 3; ++e) {
            const int p = id[t[i + e]], q = id[t[i + (e + 1) % 3]];
            // Edges whose ends weld to the same corner are skipped, so a face collapsed to a line
            // or a point does not count as an edge without a partner.
            if (p != q) ++directed[{p, q}];
        }
    }
    for (auto& [edge, count] : directed) {
        if (count != 1) r.consistent = false;
        if (!directed.count({edge.second, edge.first})) r.closed = false;
    }
    for (size_t i = 0; i < m.normals().size(); ++i)
        if (glm::dot(m.normals()[i], m.vertices()[i]) <= 0) ++r.inwardNormals;
    return r;
}

TEST_F(RenderTest, PrimitivesAreClosedLowPolyAndFaceOutward) {
    struct Case {
        const char* name;
        double volume;  // of the ideal solid; the low-poly one is a little smaller
    };
    const double pi = 3.141592653589793;
    // These volumes fix the dimensions: a unit box, a sphere of diameter 1, a cylinder of radius
    // 0.5 and height 2, and a capsule made of a cylinder of height 1 plus two half spheres, also 2
    // high in all.
    const Case cases[] = {{"Box", 1.0}, {"Sphere", pi / 6}, {"Capsule", pi * 0.25 + pi / 6}, {"Cylinder", pi * 0.5}};
    for (const Case& c : cases) {
        auto m = PrimitiveMesh::Get(c.name);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(PrimitiveMesh::Get(c.name), m) << "one shared instance per name";
        const MeshCheck r = Check(*m);
        EXPECT_TRUE(r.closed) << c.name;
        EXPECT_TRUE(r.consistent) << c.name;
        EXPECT_EQ(r.inwardFaces, 0) << c.name;
        EXPECT_EQ(r.inwardNormals, 0) << c.name;
        // Flat facets cut inside the curved surface, so up to 10% may be lost. The upper bound
        // leaves a little room for float rounding, which the box needs as its volume equals the
        // ideal.
        EXPECT_GT(r.volume, c.volume * 0.9) << c.name;
        EXPECT_LE(r.volume, c.volume * 1.0001) << c.name;
        EXPECT_LT(m->triangles().size() / 3, 700u) << c.name << " is low-poly";
        EXPECT_EQ(m->uv().size(), m->vertices().size()) << c.name;
    }
    EXPECT_EQ(PrimitiveMesh::Get("Teapot"), nullptr);
}

TEST_F(RenderTest, QuadFacesTheCameraWithUvFromTheBottomLeft) {
    auto q = PrimitiveMesh::Create("Quad");
    ASSERT_EQ(q->triangles().size(), 6u);
    const auto& v = q->vertices();
    const auto& t = q->triangles();
    // A negative z means the front faces -z, towards a camera at z = -10 looking along +z.
    for (size_t i = 0; i < t.size(); i += 3) EXPECT_LT(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]).z, 0.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        // The quad is centred on the origin with sides of 1, so the corner at (-0.5, -0.5) has uv
        // (0, 0) and the one at (0.5, 0.5) has (1, 1).
        EXPECT_FLOAT_EQ(q->uv()[i].x, v[i].x + 0.5f);
        EXPECT_FLOAT_EQ(q->uv()[i].y, v[i].y + 0.5f);
    }
    q->RecalculateNormals();
    // The recalculated normals must agree with the winding tested above.
    for (const Vector3& n : q->normals()) ExpectNear(n, {0, 0, -1});
    EXPECT_EQ(q->bounds().size(), Vector3(1, 1, 0));
}

TEST_F(RenderTest, MeshRefusesBadTrianglesAndKeepsItsOldOnes) {
    Mesh m("Face");
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    m.SetTriangles(std::vector<int>{0, 1, 2});
    // A refused call must leave the version as it was, so that it signals real changes only.
    const uint64_t version = m.version();
    struct Case {
        std::vector<int> tris;
        const char* fragment;
    };
    // With three vertices the valid indices are 0 to 2, so 3 is the first one past the end. The
    // last list has valid indices, but two of them make no triangle.
    const Case cases[] = {{{0, 1, 3}, "out of range"}, {{0, 1, -1}, "out of range"}, {{0, 1}, "whole number of triangles"}};
    for (const Case& c : cases) {
        // Created inside the loop so that each case counts only its own message.
        LogCapture log;
        m.SetTriangles(c.tris);
        EXPECT_EQ(log.Count(LogLevel::Error, c.fragment), 1);
        EXPECT_EQ(m.triangles(), (std::vector<uint32_t>{0, 1, 2}));
        EXPECT_EQ(m.version(), version);
    }
    // Shrinking the vertices under the triangles leaves a mesh that is not drawn (rather than read past the end).
    m.SetVertices({{0, 0, 0}});
    // SetVertices accepts the shorter list and keeps the triangles, so indices 1 and 2 now point
    // past the single vertex. The mismatch is found by IsDrawable and not refused when setting.
    EXPECT_FALSE(m.IsDrawable());
    m.Clear();
    EXPECT_TRUE(m.triangles().empty());
    // An empty mesh still counts as drawable, since it has no index that could be out of range.
    EXPECT_TRUE(m.IsDrawable());
}

TEST_F(RenderTest, EditingAFiltersMeshNeverChangesTheSharedPrimitive) {
    GameObject* g = GameObject::Create("Face");
    auto* f = g->AddComponent<MeshFilter>();
    f->sharedMesh = PrimitiveMesh::Get("Box");
    // Asking for mesh() gives the filter its own copy, whereas sharedMesh refers to the instance
    // that Get hands to everyone.
    auto mine = f->mesh();
    EXPECT_NE(mine, PrimitiveMesh::Get("Box"));
    mine->Clear();
    // Twelve triangles of three indices: the shared box is still whole after the copy was cleared.
    EXPECT_EQ(PrimitiveMesh::Get("Box")->triangles().size(), 36u);
    // A second call returns the same copy; making a new one each time would lose earlier edits.
    EXPECT_EQ(f->mesh(), mine);
}

// ---- materials ----

struct MaterialTest : RenderTest {
    std::string dir;
    void SetUp() override {
        RenderTest::SetUp();
        // The process id and the test's name keep runs that happen at the same time out of each
        // other's folders.
        dir = ::testing::TempDir() + "/mat_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir + "/Materials");
        std::filesystem::create_directories(dir + "/Textures");
        Resources::SetRoots({dir});
        // The caches are keyed by name and outlive a test, so a leftover entry would be returned
        // instead of the file written here.
        Material::ClearCache();
        Texture2D::ClearCache();
        // A 2 × 1 PNG: red on the left, blue on the right (rows top first, as in the file).
        const unsigned char px[] = {255, 0, 0, 255, 0, 0, 255, 255};
        ASSERT_TRUE(Render::WritePng(dir + "/Textures/Pair.png", 2, 1, px));
    }
    // Undoes the set-up before the base class takes down the world: cached assets go first, then
    // the roots return to the assets folder, and only then is the directory deleted.
    void TearDown() override {
        Material::ClearCache();
        Texture2D::ClearCache();
        Resources::SetRoots({"assets"});
        std::filesystem::remove_all(dir);
        RenderTest::TearDown();
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be loaded on the next line. An existing file is overwritten.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir + "/" + rel) << text; }
};

TEST_F(MaterialTest, LoadsFromJsonAndIsSharedByName) {
    // The colour's eight digits are red, green, blue and alpha, so green and alpha are both hex
    // 80, which is 128 of 255.
    Write("Materials/Beam.json", R"({"color": "#ff800080", "texture": "Textures/Pair", "lit": false, "tiling": [2, 1], "offset": [0.5, 0]})");
    std::string error;
    auto a = Material::LoadAsset("Materials/Beam", error);
    ASSERT_TRUE(a) << error;
    EXPECT_EQ(a->name, "Beam");
    EXPECT_NEAR(a->color.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(a->color.a, 128 / 255.0f, 1e-6);
    EXPECT_FALSE(a->lit);
    // One vector holds both settings: tiling in x and y, offset in z and w.
    EXPECT_EQ(a->GetVector("_MainTex_ST"), Vector4(2, 1, 0.5f, 0));
    ASSERT_TRUE(a->mainTexture);
    EXPECT_EQ(a->mainTexture->width(), 2);
    EXPECT_EQ(a->mainTexture->GetPixel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(a->mainTexture->GetPixel(1, 0), Color(0, 0, 1, 1));

    // Renderers that name it in a file hold the same object: scrolling it scrolls all of them.
    auto node = nlohmann::json::parse(R"({"name": "Traps", "children": [
        {"name": "A", "components": [{"type": "LineRenderer", "material": "Materials/Beam"}]},
        {"name": "B", "components": [{"type": "LineRenderer", "material": "Materials/Beam"}]}]})");
    // The cache is not cleared in between, so the two components resolve to the object already
    // loaded as a.
    GameObject* root = InstantiateJson(node, "inline.json");
    ASSERT_NE(root, nullptr);
    auto* la = root->transform->Find("A")->gameObject->GetComponent<LineRenderer>();
    auto* lb = root->transform->Find("B")->gameObject->GetComponent<LineRenderer>();
    EXPECT_EQ(la->sharedMaterial, a);
    EXPECT_EQ(lb->sharedMaterial, a);
    la->sharedMaterial->mainTextureOffset.x -= 0.25f;
    // The offset began at 0.5 and the edit through A took off 0.25; B reads the result because
    // both point to one material.
    EXPECT_FLOAT_EQ(lb->sharedMaterial->GetVector("_MainTex_ST").z, 0.25f);
}

TEST_F(MaterialTest, FaultyFilesGiveAnErrorNamingFileAndKey) {
    struct Case {
        const char* json;
        // Text the error must contain: the file, then the path of the offending key within the
        // JSON. A bare slash stands for the document itself.
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"shiny": true})", "Bad.json: /shiny: unknown field"},
        {R"({"color": "red"})", "Bad.json: /color"},
        {R"({"lit": 1})", "Bad.json: /lit: expected true or false"},
        {R"({"texture": "Textures/Missing"})", "Bad.json: /texture: texture Textures/Missing"},
        {R"([1, 2])", "Bad.json: /: expected an object"},
    };
    for (const Case& c : cases) {
        // Each case reuses the name Bad, so the cache is emptied to make the loader read the newly
        // written file.
        Material::ClearCache();
        Write("Materials/Bad.json", c.json);
        std::string error;
        EXPECT_EQ(Material::LoadAsset("Materials/Bad", error), nullptr) << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json << " → " << error;
    }
    std::string error;
    EXPECT_EQ(Material::LoadAsset("Materials/Nope", error), nullptr);
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
    EXPECT_EQ(Material::LoadAsset("../secret", error), nullptr);
}

TEST_F(MaterialTest, PropertyBlockOverridesOneRendererAndOwnMaterialIsACopy) {
    Write("Materials/Wall.json", R"({"color": [0.5, 0.5, 0.5]})");
    std::string error;
    auto shared = Material::LoadAsset("Materials/Wall", error);
    ASSERT_TRUE(shared);
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->sharedMaterial = b->sharedMaterial = shared;

    MaterialPropertyBlock block;
    a->GetPropertyBlock(block);
    // Reading from a renderer that has no block yields an empty one and no error.
    EXPECT_TRUE(block.isEmpty());
    block.SetVector("_MainTex_ST", {4, 6, 0, 0});
    block.SetColor("_Color", Color(1, 0, 0));
    a->SetPropertyBlock(block);
    // Changing the caller's block after setting it must not reach the renderer, so one block can
    // be refilled for the next renderer.
    block.SetColor("_Color", Color(0, 1, 0));  // the renderer keeps its own copy
    MaterialPropertyBlock back;
    a->GetPropertyBlock(back);
    EXPECT_EQ(back.GetColor("_Color"), Color(1, 0, 0));
    EXPECT_EQ(back.GetVector("_MainTex_ST"), Vector4(4, 6, 0, 0));
    EXPECT_FALSE(b->HasPropertyBlock());
    // The block's tiling of 4 by 6 applies to one renderer only; the material keeps its default.
    EXPECT_EQ(shared->GetVector("_MainTex_ST"), Vector4(1, 1, 0, 0));

    // material() gives a renderer a material of its own; the shared one and its other users stay.
    a->material()->color = Color(0, 0, 1);
    // After material() the renderer's sharedMaterial refers to its own copy, which is why the next
    // call returns the same object and copies nothing.
    EXPECT_NE(a->sharedMaterial, shared);
    EXPECT_EQ(shared->color, Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(b->sharedMaterial, shared);
    EXPECT_EQ(a->material(), a->sharedMaterial);
    // A shared material set afterwards (a skin) is never edited through material(): it is copied again.
    a->sharedMaterial = shared;
    // Having copied once is not enough: material() has to notice that the current sharedMaterial
    // is not the renderer's own copy, or this edit would recolour every user of the shared one.
    a->material()->color = Color(0, 1, 0);
    EXPECT_EQ(shared->color, Color(0.5f, 0.5f, 0.5f));
}

// ---- lines and trails ----

TEST_F(RenderTest, LineRendererPositionsAndSpace) {
    GameObject* g = GameObject::Create("Edge");
    g->transform->SetPosition({1, 2, 0});
    auto* line = g->AddComponent<LineRenderer>();
    EXPECT_EQ(line->positionCount(), 0);
    line->SetPositionCount(2);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {3, 0, 0});
    {
        LogCapture log;
        // Index 2 is one past the end of two positions. It is refused with one error and does not
        // lengthen the line.
        line->SetPosition(2, {9, 9, 9});
        EXPECT_EQ(log.Count(LogLevel::Error, "outside its 2 positions"), 1);
    }
    EXPECT_EQ(line->positionCount(), 2);
    // World space is the default, so the object's position of (1, 2, 0) is not added.
    EXPECT_EQ(line->WorldPositions()[1], Vector3(3, 0, 0));
    line->useWorldSpace = false;
    // The same stored point is now read as local: (3, 0, 0) + (1, 2, 0). Switching the flag alters
    // only how positions are read.
    EXPECT_EQ(line->WorldPositions()[1], Vector3(4, 2, 0));
    line->SetPositionCount(0);
    EXPECT_TRUE(line->WorldPositions().empty());
}

TEST_F(RenderTest, RibbonIsAsWideAsAskedAcrossTheLineAndLoopsClose) {
    Ribbon r;
    r.Build({{0, 0, 0}, {4, 0, 0}}, 0.2f, 0.6f, Color::white(), Color::white(), false, vec::forward);
    // Each point gives a pair of vertices, one on either side, and each segment gives two
    // triangles: 2 points make 4 vertices and 1 segment makes 6 indices.
    ASSERT_EQ(r.vertices.size(), 4u);
    EXPECT_EQ(r.indices.size(), 6u);
    EXPECT_NEAR(Distance(r.vertices[0].position, r.vertices[1].position), 0.2f, 1e-5f);
    EXPECT_NEAR(Distance(r.vertices[2].position, r.vertices[3].position), 0.6f, 1e-5f);
    EXPECT_NEAR(r.vertices[0].position.x, 0.0f, 1e-6f);  // widened across the line, in the view plane
    EXPECT_NEAR(r.vertices[0].position.z, 0.0f, 1e-6f);
    // The uv's x runs along the line and reaches 1 at its end.
    EXPECT_FLOAT_EQ(r.vertices[3].uv.x, 1.0f);

    // A square outline: the loop's last pair sits on the first point, with a miter keeping the width.
    r.Build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.1f, 0.1f, Color::white(), Color::white(), true, vec::forward);
    // The loop repeats the first point, so 4 points make 5 pairs, or 10 vertices, and 4 segments
    // of 6 indices.
    ASSERT_EQ(r.vertices.size(), 10u);
    EXPECT_EQ(r.indices.size(), 24u);
    ExpectNear((r.vertices[8].position + r.vertices[9].position) * 0.5f, {0, 0, 0});
    // At a right-angled corner the pair lies on the diagonal and must be wider by 1 / cos 45°,
    // about 0.141 for a width of 0.1. Without that the sides would narrow towards the corner.
    EXPECT_NEAR(Distance(r.vertices[2].position, r.vertices[3].position), 0.1f * std::sqrt(2.0f), 1e-5f);

    r.Build({{1, 1, 0}, {1, 1, 0}}, 0.1f, 0.1f, Color::white(), Color::white(), false, vec::forward);
    EXPECT_TRUE(r.vertices.empty()) << "a line of one place draws nothing";
}

TEST_F(RenderTest, TrailRecordsWhileEmittingAndForgetsAfterItsTime) {
    GameObject* g = GameObject::Create("Disc");
    auto* trail = g->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    // The first frame records the starting place, which is why ten moves later there are 11 points
    // and not 10.
    testing_support::Step(1);
    for (int i = 1; i <= 10; ++i) {
        g->transform->SetPosition({0.1f * i, 0, 0});
        testing_support::Step(1);
    }
    EXPECT_EQ(trail->positionCount(), 11);
    EXPECT_EQ(trail->GetPosition(0), Vector3(0, 0, 0));
    // Moving on for a second: only the last half second of points is kept (30 frames at 60 per second).
    for (int i = 11; i <= 70; ++i) {
        g->transform->SetPosition({0.1f * i, 0, 0});
        testing_support::Step(1);
    }
    // Half a second is 30 frames; the tolerance of one covers a point that is just at the age
    // limit.
    EXPECT_NEAR(trail->positionCount(), 30, 1);
    // The last move ended at x = 7.0. Thirty points at 0.1 apart reach back to 4.1, and the margin
    // allows one frame either way.
    EXPECT_NEAR(trail->GetPosition(0).x, 4.1f, 0.15f);  // the oldest kept is from half a second ago
    // Standing still, the old points age out and only the resting place is left.
    testing_support::Step(40);
    // Forty frames are about 0.67 s, longer than the trail's time, so all points from the movement
    // have expired.
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_NEAR(trail->GetPosition(0).x, 7.0f, 1e-5f);

    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = false;
    // The object is moved so that a trail still emitting would have something to record.
    g->transform->SetPosition({9, 0, 0});
    testing_support::Step(1);
    EXPECT_EQ(trail->positionCount(), 0);
    // Emission is switched back on so that only the disabled component can explain the empty trail
    // that follows.
    trail->emitting = true;
    trail->SetEnabled(false);
    testing_support::Step(1);
    EXPECT_EQ(trail->positionCount(), 0) << "a disabled trail records nothing";
}

// ---- particles ----

TEST_F(RenderTest, BurstGivesItsCountWithLifetimesBetweenTheTwoConstants) {
    // Seeds first, because the burst draws from the shared random generator. The particles are
    // read straight after Play, so the burst is emitted at once and not at the next step.
    auto run = [](uint64_t seed) {
        Random::Seed(seed);
        GameObject* g = GameObject::Create("Debris");
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->burstCount = 25;
        ps->startLifetime = MinMaxCurve(0.5f, 1.5f);
        ps->Play();
        std::vector<float> lifetimes;
        for (const Particle& p : ps->particles()) lifetimes.push_back(p.lifetime);
        EXPECT_EQ(ps->particleCount(), 25);
        EXPECT_TRUE(ps->isPlaying());
        return std::make_pair(ps, lifetimes);
    };
    auto [ps, lifetimes] = run(7);
    // Both start outside the possible range of 0.5 to 1.5, so the first lifetime replaces them.
    float lo = 9, hi = 0;
    for (float l : lifetimes) {
        EXPECT_GE(l, 0.5f);
        EXPECT_LE(l, 1.5f);
        lo = std::min(lo, l);
        hi = std::max(hi, l);
    }
    EXPECT_GT(hi - lo, 0.3f) << "drawn, not one constant";
    // This creates a second system; ps still refers to the first one, which is simulated below.
    EXPECT_EQ(run(7).second, lifetimes) << "the same seed gives the same burst";

    // Each dies at its lifetime; after the longest, none is left and the system has stopped playing.
    const int aliveAfter1s = static_cast<int>(std::count_if(lifetimes.begin(), lifetimes.end(), [](float l) { return l > 1.0f + 1e-4f; }));
    ps->Simulate(1.0f);
    // The expected number comes from the lifetimes drawn, so the check holds for any seed.
    EXPECT_EQ(ps->particleCount(), aliveAfter1s);
    // Brings the total to 1.51 s, just past the longest possible lifetime of 1.5.
    ps->Simulate(0.51f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(RenderTest, ParticlesFallUnderGravityAndStopEndsEmission) {
    GameObject* g = GameObject::Create("Sparks");
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->burstCount = 1;
    // Without a starting speed, gravity is the only source of velocity.
    ps->startSpeed = 0;
    ps->shapeRadius = 0;
    ps->gravityModifier = 1;
    ps->startLifetime = 5;
    ps->Play();
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->particleCount(), 1);
    // The velocity after half a second is -9.81 * 0.5 = -4.905, with a modifier of 1 leaving
    // gravity at full strength.
    EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f * 0.5f, 1e-4f);
    // The lifetime field keeps the full value given at birth and does not count down; half a
    // second has already passed here.
    EXPECT_FLOAT_EQ(ps->particles()[0].lifetime, 5.0f);

    ps->Clear();
    ps->burstCount = 0;
    ps->rateOverTime = 10;
    ps->loop = true;
    // The settings have changed since the first Play, so the system is stopped and played again
    // before emission is counted.
    ps->Stop();
    ps->Play();
    for (int i = 0; i < 60; ++i) ps->Simulate(1 / 60.0f);
    // Sixty steps make one second at 10 per second. None dies, since lifetimes are 5 s, and the
    // tolerance covers rounding in the summed time steps.
    EXPECT_NEAR(ps->particleCount(), 10, 1);
    ps->Stop();
    const int before = ps->particleCount();
    ps->Simulate(0.5f);
    // The oldest particle is only about 1.5 s old here, so none can expire and an unchanged count
    // shows that none was added.
    EXPECT_EQ(ps->particleCount(), before) << "stopping ends emission, live particles fly on";
    // A stopped system reports that it is not playing even while its particles are alive.
    EXPECT_TRUE(ps->isPlaying() == false);
}

TEST_F(RenderTest, ParticleFieldsReadConstantsOrTwoConstants) {
    auto node = nlohmann::json::parse(R"({"name": "Fx", "components": [{"type": "ParticleSystem",
        "burstCount": 8, "startLifetime": [0.2, 0.4], "startSpeed": 2, "playOnAwake": true}]})");
    // Seeded before instantiating, because playOnAwake emits the burst while the object is being
    // created.
    Random::Seed(3);
    GameObject* g = InstantiateJson(node, "inline.json");
    ASSERT_NE(g, nullptr);
    auto* ps = g->GetComponent<ParticleSystem>();
    // An array of two numbers is read as a range, a single number as one constant.
    EXPECT_TRUE(ps->startLifetime.twoConstants);
    EXPECT_FLOAT_EQ(ps->startLifetime.constantMax, 0.4f);
    EXPECT_FALSE(ps->startSpeed.twoConstants);
    EXPECT_EQ(ps->particleCount(), 8) << "played on waking";
    testing_support::Step(30);  // 0.5 s of game time
    // Half a second exceeds the longest lifetime of 0.4, so the whole burst is gone.
    EXPECT_EQ(ps->particleCount(), 0);

    LogCapture log;
    // One bad field makes the whole instantiation return null, and the log names the field by its
    // path in the JSON.
    EXPECT_EQ(InstantiateJson(nlohmann::json::parse(R"({"components": [{"type": "ParticleSystem", "startSize": [1, 2, 3]}]})"),
                              "inline.json"),
              nullptr);
    EXPECT_TRUE(log.Contains("/components/0/startSize: expected a number or [min, max]"));
}

// ---- the demo scene and the null backend ----

TEST_F(RenderTest, EngineDemoSceneLoadsWithTheRenderComponents) {
    // The demo also holds a ragdoll and a canvas.
    RegisterPhysicsComponents();
    // The scene names these component types, so they are registered before it is loaded.
    RegisterUiComponents();
    ASSERT_TRUE(SceneManager::LoadSceneNow(std::string(TEST_FIXTURES_DIR) + "/scenes/EngineDemo.json"));
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject->tag, "MainCamera");
    EXPECT_FLOAT_EQ(cam->orthographicSize, 7.0f);
    int meshes = 0;
    for (Renderer* r : Renderer::All())
        if (auto* m = dynamic_cast<MeshRenderer*>(r); m && m->isActiveAndEnabled() && m->drawnMesh()) ++meshes;
    // Counts renderers that are active and have a mesh to draw. A lower bound lets the demo scene
    // grow without breaking the test.
    EXPECT_GE(meshes, 4);
    EXPECT_NE(FindObjectOfType<LineRenderer>(), nullptr);
    auto* burst = FindObjectOfType<ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    testing_support::Step(1);
    EXPECT_GT(burst->particleCount(), 0);
}

// The backend draws renderers in creation order; ending some (a scene's teardown ends hundreds at
// once) keeps the others in their order, and a new one goes last.
TEST_F(RenderTest, RenderersStayInCreationOrderAsOthersEnd) {
    // Keeps the pointers of renderers that are later destroyed; they are only compared by address
    // and must not be dereferenced.
    std::vector<Renderer*> made;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 6; ++i) {
        objects.push_back(GameObject::Create("R" + std::to_string(i)));
        made.push_back(objects.back()->AddComponent<MeshRenderer>());
    }
    // Filters the global list down to this test's renderers without changing the order, so others
    // in the world do not matter.
    auto listed = [&] {
        std::vector<Renderer*> out;
        for (Renderer* r : Renderer::All())
            if (std::find(made.begin(), made.end(), r) != made.end()) out.push_back(r);
        return out;
    };
    EXPECT_EQ(listed(), made);
    // Two neighbours and a separate one, which catches a removal that skips the entry after a
    // removed one.
    for (int i : {1, 2, 4}) Destroy(objects[static_cast<size_t>(i)]);
    // The list is examined after a step, once the destroyed objects have really ended.
    testing_support::Step(1);
    // Ended renderers must leave no null entries, since users of the list go through it without
    // checking.
    for (Renderer* r : Renderer::All()) EXPECT_NE(r, nullptr);
    EXPECT_EQ(listed(), (std::vector<Renderer*>{made[0], made[3], made[5]}));
    made.push_back(GameObject::Create("R6")->AddComponent<MeshRenderer>());
    // The new renderer is added at the end and does not take over a place that the removed ones
    // left.
    EXPECT_EQ(listed(), (std::vector<Renderer*>{made[0], made[3], made[5], made[6]}));
    Destroy(objects[0]);
    testing_support::Step(1);
    EXPECT_EQ(listed(), (std::vector<Renderer*>{made[3], made[5], made[6]}));
}

TEST_F(RenderTest, HeadlessNullBackendKeepsStateAndDrawsNothing) {
    Options o;
    o.headless = true;
    ASSERT_TRUE(Render::Install(o));
    EXPECT_EQ(Render::backend(), RenderBackend::Null);
    // The camera and the line give a drawing backend something to draw, so a count of zero frames
    // means more than an empty world.
    MakeCamera({0, 0, -10});
    auto* line = GameObject::Create("Aim")->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    const std::string shot = ::testing::TempDir() + "/null_shot_" + std::to_string(::getpid()) + ".png";
    {
        LogCapture log;
        Render::RequestScreenshot(shot);
        // The request itself reports the error, before any frame runs, and at the end no file may
        // exist.
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
    }
    bool drewOverlay = false;
    // The hook captures a local variable by reference, so it has to be removed before the test
    // returns.
    const HookId hook = AddFrameHook(FrameStage::Render, [&] {
        Render2D::DrawQuad({0, 0, 10, 10}, Color::white());
        drewOverlay = Render2D::active();
    }, Render::kOverlayOrder);
    testing_support::Step(3);
    RemoveFrameHook(hook);
    EXPECT_EQ(Render::framesDrawn(), 0);
    EXPECT_FALSE(drewOverlay);
    // Three frames ran with one quad each, so the counter starts again every frame. The quad is
    // counted although the overlay is not active.
    EXPECT_EQ(Render2D::quadsThisFrame(), 1);
    EXPECT_EQ(line->positionCount(), 2);
    Render::Shutdown();
    // After shutdown the backend is None, which is distinct from the Null backend that was
    // installed.
    EXPECT_EQ(Render::backend(), RenderBackend::None);
    EXPECT_FALSE(std::filesystem::exists(shot));
}

}  // namespace
