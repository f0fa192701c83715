// The destructible cubes and the geometry under them: the polygon-space conversions, the blast circle,
// the ear clipping, and cubes cut frame by frame (face, walls, collider and cut-edge lines).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Tags.h"
#include "engine/scene/Template.h"
#include "level/RegisterCubes.h"
#include "level/cubes/CircleClipper.h"
#include "level/cubes/DestructibleCube.h"
#include "level/cubes/DestructibleExampe.h"
#include "level/cubes/Triangulate.h"
#include "level/cubes/VectorEx.h"
#include "support/Frames.h"

using namespace engine;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using Clipper::CircleClipper;
using Clipper::DestructibleCube;
using testing_support::Step;

namespace {

// Not a number compares false with everything, so a range check catches it only if it asks whether
// a value is inside the range, not whether it is outside.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- conversions ----

TEST(VectorExTest, ConversionsTruncateSinglePrecisionProducts) {
    struct Case {
        Vector2 in;
        IntPoint out;
    };
    // One world unit is 1000000 polygon units, so 0.5 becomes 500000. In the last row the product
    // -4e12 falls between two floats, which are 262144 apart at that size, and the nearer one is
    // -3999999983616. Doing the product in double would change these results.
    const Case cases[] = {
        {{0.5f, -0.25f}, {500000, -250000}},
        // 0.7f is 0.69999998…; its product rounds to 700000 in single precision (699999 in double).
        {{0.7f, -0.7f}, {700000, -700000}},
        {{1e-7f, -1e-7f}, {0, 0}},               // truncated toward zero
        {{2.9999995f, -2.9999995f}, {2999999, -2999999}},
        {{1000.0f, -4000000.0f}, {1000000000, -3999999983616LL}},  // −4e12 is not a float
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y);
        const IntPoint p = VectorEx::ToVector2i(c.in);
        EXPECT_EQ(p.X, c.out.X);
        EXPECT_EQ(p.Y, c.out.Y);
        const IntPoint q = VectorEx::ToVector2i(Vector3(c.in.x, c.in.y, 123.0f));
        EXPECT_TRUE(p == q) << "z is ignored";
        EXPECT_TRUE(VectorEx::InPolygonRange(c.in));
    }
    // Going back divides by the same 1000000 and sets z to 0, so 1500000 gives 1.5.
    EXPECT_EQ(VectorEx::ToVector3f(IntPoint(1500000, -250000)), Vector3(1.5f, -0.25f, 0));
    EXPECT_EQ(VectorEx::ToVector2f(IntPoint(-3000000, 1)), Vector2(-3.0f, 1e-6f));
    EXPECT_EQ(VectorEx::ToVector3f(Vector2(2, 3)), Vector3(2, 3, 0));
}

TEST(VectorExTest, PointsOutsideClipperRangeAreFlaggedAndNeverConvertedUndefined) {
    // Clipper's limit is 2^62 - 1, about 4.61e18. 4.7e12 times 1000000 is 4.7e18, just past it,
    // while the 4.5e12 further down gives 4.5e18 and is still inside.
    for (Vector2 bad : {Vector2(kNaN, 0), Vector2(0, kInf), Vector2(-kInf, 0), Vector2(4.7e12f, 0), Vector2(0, -4.7e12f)}) {
        SCOPED_TRACE(testing::Message() << bad.x << ", " << bad.y);
        EXPECT_FALSE(VectorEx::InPolygonRange(bad));
        // In C++ a float that does not fit the integer type has no defined conversion, so the
        // value must be checked before the cast, not after it.
        const IntPoint p = VectorEx::ToVector2i(bad);  // defined: 0 or held at the range's edge
        EXPECT_TRUE(VectorEx::InPolygonRange(p));
    }
    EXPECT_TRUE(VectorEx::InPolygonRange(Vector2(4.5e12f, -4.5e12f)));
    // This is 2^62, the first integer past the limit; the last line of the test takes the largest
    // one that still passes, with both signs.
    EXPECT_FALSE(VectorEx::InPolygonRange(IntPoint(0x4000000000000000LL, 0)));
    EXPECT_FALSE(VectorEx::InPolygonRange(IntPoint(0, -0x4000000000000000LL)));
    EXPECT_TRUE(VectorEx::InPolygonRange(IntPoint(0x3FFFFFFFFFFFFFFFLL, -0x3FFFFFFFFFFFFFFFLL)));
}

// The first flag closes the list by repeating its first point at the end, the second reverses it.
// The two must work together in a fixed order, which the closed and reversed case pins down.
TEST(VectorExTest, ListConversionsKeepOrderReverseAndClose) {
    const Path path = {{1000000, 0}, {2000000, 0}, {3000000, 1000000}};
    const auto plain = VectorEx::ToVector3Array(path, false, false);
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[2], Vector3(3, 1, 0));
    const auto closedReversed = VectorEx::ToVector3Array(path, true, true);
    ASSERT_EQ(closedReversed.size(), 4u);
    EXPECT_EQ(closedReversed[0], Vector3(3, 1, 0));
    EXPECT_EQ(closedReversed[2], Vector3(1, 0, 0));
    // The list is reversed first and closed afterwards, so the repeated point is (3, 1), the first
    // of the reversed list, and not (1, 0), the first of the path.
    EXPECT_EQ(closedReversed[3], closedReversed[0]);
    const auto flat = VectorEx::ToVector2Array(path, true, false);
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(flat[3], Vector2(1, 0));
    EXPECT_EQ(VectorEx::ToVector2List(path, false, true), std::vector<Vector2>({{3, 1}, {2, 0}, {1, 0}}));
    const Path back = VectorEx::ToVector2iList({{0.5f, 0}, {1, 2}}, true, true);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[0] == IntPoint(1000000, 2000000));
    EXPECT_TRUE(back[1] == IntPoint(500000, 0));
    EXPECT_TRUE(back[2] == back[0]);
    // Closing an empty list adds nothing; there is no first point to repeat.
    EXPECT_TRUE(VectorEx::ToVector3Array({}, true, false).empty());
}

TEST(VectorExTest, CrossUnitAngleBoardAndLine) {
    // 1 × 4 - 2 × 3 = -2. The form with a scalar below turns the vector a quarter turn
    // counter-clockwise and scales it: (1, 2) with 3 gives (-6, 3).
    EXPECT_FLOAT_EQ(VectorEx::Cross(Vector2(1, 2), Vector2(3, 4)), -2.0f);
    EXPECT_EQ(VectorEx::Cross(Vector2(1, 2), 3.0f), Vector2(-6, 3));
    const Vector2 u = VectorEx::UnitAngle(1.5707964f);
    EXPECT_NEAR(u.x, 0, 1e-6f);
    EXPECT_NEAR(u.y, 1, 1e-6f);

    // Four arcs of segment + 1 points around the corner centres (w, h), (−w, h), (−w, −h), (w, −h).
    const auto board = VectorEx::GenerateBoardVertices(4, 2, 0.5f, 2);
    // Two segments need three points an arc, and four arcs make 12. The corner centres sit at half
    // the size, here (±2, ±1), so the rounding of 0.5 lies outside the 4 by 2 rectangle.
    ASSERT_EQ(board.size(), 12u);
    EXPECT_NEAR(board[0].x, 2.5f, 1e-6f);   // arc 0 starts at angle 0 from (2, 1)
    EXPECT_NEAR(board[0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(board[2].x, 2.0f, 1e-6f);   // ... and ends at 90 degrees
    EXPECT_NEAR(board[2].y, 1.5f, 1e-6f);
    EXPECT_NEAR(board[3].x, -2.0f, 1e-6f);  // arc 1 starts at 90 degrees around (−2, 1)
    EXPECT_NEAR(board[9].x, 2.0f, 1e-6f);   // arc 3 starts at 270 degrees around (2, −1)
    EXPECT_NEAR(board[9].y, -1.5f, 1e-6f);
    const Path boardPath = VectorEx::GenerateBoardPolygons(4, 2, 0.5f, 2);
    ASSERT_EQ(boardPath.size(), 12u);
    EXPECT_TRUE(boardPath[0] == VectorEx::ToVector2i(board[0]));
    EXPECT_GT(ClipperLib::Area(boardPath), 0) << "counter-clockwise";
    // With -1 segments an arc has segment + 1 = 0 points, so the outline is empty instead of a
    // failure.
    EXPECT_TRUE(VectorEx::GenerateBoardPolygons(4, 2, 0.5f, -1).empty());

    // The coefficients satisfy a × x + b × y + c = 0, with (a, b) the unit normal to the left of
    // the direction. For a point (5, 4) that gives 0 × 5 + 1 × 4 - 1 = 3, its distance.
    const VectorEx::Line line(Vector2(0, 1), Vector2(2, 1));  // y = 1, running along +x
    EXPECT_FLOAT_EQ(line.a, 0);
    EXPECT_FLOAT_EQ(line.b, 1);
    EXPECT_FLOAT_EQ(line.c, -1);
    EXPECT_FLOAT_EQ(line.angle, 0);
    EXPECT_FLOAT_EQ(line.GetDistance(Vector2(5, 4)), 3);
    const VectorEx::Line up(Vector2(0, 0), Vector2(0, 3));
    EXPECT_FLOAT_EQ(up.angle, 90);
    const VectorEx::Line ints(IntPoint(0, 0), IntPoint(0, 2000000));  // x = 0
    EXPECT_FLOAT_EQ(ints.a, -1);
    EXPECT_FLOAT_EQ(ints.b, 0);
    // The integer form leaves the angle at 0 even for this upright line, whereas the float form
    // above gives 90.
    EXPECT_FLOAT_EQ(ints.angle, 0);
    // The distance comes out in the points' own integer units: 7, not 7 millionths.
    EXPECT_FLOAT_EQ(ints.GetDistance(IntPoint(-7, 123)), 7);
}

// ---- ear clipping ----

std::vector<Vector3> Points(std::initializer_list<Vector2> xy, int padBefore = 0) {
    // The padding vertices lie far from the shape, so a triangulation that starts at 0 instead of
    // at the range's begin shows up at once. The z of 7 given to the real points must make no
    // difference.
    std::vector<Vector3> v(static_cast<size_t>(padBefore), Vector3(99, 99, 0));
    for (const Vector2& p : xy) v.emplace_back(p.x, p.y, 7.0f);
    return v;
}

double TriangleArea(const std::vector<Vector3>& v, const std::vector<int>& t, size_t i) {
    const Vector3 a = v[static_cast<size_t>(t[i])], b = v[static_cast<size_t>(t[i + 1])], c = v[static_cast<size_t>(t[i + 2])];
    // Half the size of the cross product of two sides. The absolute value makes the winding
    // irrelevant.
    return std::fabs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))) / 2;
}

TEST(TriangulateTest, EarClippingTable) {
    struct Case {
        const char* what;
        std::vector<Vector3> vertices;
        // The range holds begin but not end, and the expected indices count from the start of the
        // whole list, not from begin.
        int begin, end;
        std::vector<int> expected;
    };
    // An ear is a clockwise window of three vertices whose middle one is then dropped. For the
    // square at 4 to 7 the window 4, 5, 6 is taken and 5 dropped, which leaves 4, 6, 7. The
    // counter-clockwise square never offers such a window, while exactly three vertices are taken
    // as they stand.
    const Case cases[] = {
        {"clockwise square inside a longer list: a fan from its first vertex",
         Points({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 4), 4, 8, {4, 5, 6, 4, 6, 7}},
        {"counter-clockwise square: no ear at all", Points({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 0, 4, {}},
        {"three vertices counter-clockwise: one triangle as given", Points({{0, 0}, {1, 0}, {0, 1}}), 0, 3, {0, 1, 2}},
        {"three vertices clockwise", Points({{0, 0}, {0, 1}, {1, 0}}, 2), 2, 5, {2, 3, 4}},
        {"two vertices", Points({{0, 0}, {0, 1}}), 0, 2, {}},
        {"empty range", Points({{0, 0}}), 1, 1, {}},
        {"clockwise convex pentagon: a fan", Points({{0, 0}, {-1, 1}, {0, 2}, {2, 2}, {2, 0}}), 0, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 42 stands for triangles of an earlier polygon. A cube with several pieces collects
        // them all in one list, so Execute must leave what is already there.
        std::vector<int> triangles = {42};
        Triangulate::Execute(c.vertices, c.begin, c.end, triangles);
        std::vector<int> expected = {42};  // appended, never cleared
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(triangles, expected);
    }
}

TEST(TriangulateTest, AVertexOnACandidateEarsEdgeDoesNotStopTheEar) {
    // Clockwise, with the reflex vertex 4 exactly on the diagonal from 2 back to 0.
    const auto v = Points({{0, 0}, {0, 2}, {2, 2}, {3, 1}, {1, 1}});
    std::vector<int> triangles;
    Triangulate::Execute(v, 0, 5, triangles);
    // The ear (0, 1, 2) is taken with vertex 4 on its edge; so is (0, 2, 3), and the pass budget runs out
    // at the last corner.
    EXPECT_EQ(triangles, std::vector<int>({0, 1, 2, 0, 2, 3}));
    double area = 0;

    // A reflex polygon whose vertex lies strictly inside the first window: that window is no ear.
    const auto notched = Points({{0, 0}, {0, 2}, {2, 2}, {0.5f, 1}, {2, 0}});
    triangles.clear();
    Triangulate::Execute(notched, 0, 5, triangles);
    ASSERT_GE(triangles.size(), 3u);
    // Vertex 3 at (0.5, 1) is strictly inside the triangle (0, 0), (0, 2), (2, 2), so clipping
    // that window first would cover the notch.
    EXPECT_NE(std::vector<int>(triangles.begin(), triangles.begin() + 3), std::vector<int>({0, 1, 2}));
    area = 0;
    for (size_t i = 0; i < triangles.size(); i += 3) area += TriangleArea(notched, triangles, i);
    // The 2 by 2 square has area 4 and the notch cuts out a triangle with base 2 and height 1.5,
    // so 2.5 is left.
    EXPECT_DOUBLE_EQ(area, 2.5);
}

TEST(TriangulateTest, OrientationAndContainmentTests) {
    const Vector2 A(0, 0), B(0, 1), C(1, 0);
    // From the origin up to (0, 1) and then across to (1, 0) is a right turn with y up, so it is
    // clockwise.
    EXPECT_TRUE(Triangulate::TriangleIsClockwise(A, B, C));
    EXPECT_FALSE(Triangulate::TriangleIsClockwise(A, C, B));
    // A cross product of zero passes, so a window of three points in a line is not rejected for
    // its direction.
    EXPECT_TRUE(Triangulate::TriangleIsClockwise(A, Vector2(1, 1), Vector2(2, 2))) << "collinear counts";
    EXPECT_FALSE(Triangulate::TriangleIsClockwise(A, Vector2(kNaN, 0), C)) << "not a number";

    const Vector2 inside(0.25f, 0.25f);
    EXPECT_TRUE(Triangulate::TriangleContainsPoint(A, B, C, inside));
    EXPECT_TRUE(Triangulate::TriangleContainsPoint(A, C, B, inside)) << "either winding";
    // The point lies on the side x + y = 1. Containment is strict, which is what lets an ear be
    // taken when another vertex only touches its edge.
    EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, Vector2(0.5f, 0.5f))) << "on an edge";
    EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, Vector2(0, 0.5f))) << "on another edge";
    EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, B)) << "on a corner";
    EXPECT_FALSE(Triangulate::TriangleContainsPoint(A, B, C, Vector2(1, 1)));
}

// ---- cubes in the frame ----

struct CubeTest : testing_support::WorldTest {
    // The world comes up first, then the component types are registered so that templates can name
    // them. Physics, input and the asset caches are cleared too, since they are shared by the
    // whole process and would carry one test's leftovers into the next.
    void SetUp() override {
        WorldTest::SetUp();
        Tags::Register("Ground");
        RegisterPhysicsComponents();
        RegisterRenderComponents();
        RegisterCubeComponents();
        Physics::Install();
        Physics::Reset();
        Input::Reset();
        Input::Install();
        Resources::SetRoots({GAME_ASSETS_DIR});
        Resources::ClearCache();
        Material::ClearCache();
    }
    // The world goes down before physics is reset, so colliders and bodies leave while the physics
    // state they were part of still stands.
    void TearDown() override {
        Input::Reset();
        WorldTest::TearDown();
        Physics::Reset();
    }

    // A cube built as the template builds it: fields set before it wakes.
    static DestructibleCube* Cube(Clipper::Vector2Int tiling, Vector3 position) {
        GameObject* root = GameObject::Create("Cube");
        // On an active root the cube would wake as soon as it was added, with the default tiling
        // and neither face nor collider set.
        root->SetActive(false);
        root->transform->SetPosition(position);
        GameObject* face = GameObject::Create("Face", root->transform);
        face->AddComponent<MeshFilter>();
        face->AddComponent<MeshRenderer>();
        GameObject* walls = GameObject::Create("Walls", root->transform);
        walls->AddComponent<MeshFilter>();
        auto* collider = walls->AddComponent<MeshCollider>();
        auto* cube = root->AddComponent<DestructibleCube>();
        cube->tiling = tiling;
        cube->faceTransform = face->transform;
        cube->meshCollider = collider;
        cube->explosionEdgePrefab = Resources::LoadTemplate("Prefabs/Cubes/ExplosionEdge");
        // Waking reads the fields set above: when this returns the starting square is in polygons
        // and both mesh filters point to the cube's meshes, though these are still empty until the
        // frame ends.
        root->SetActive(true);
        return cube;
    }
    static Path Circle(Vector2 centre, float radius, int segments = 20) {
        GameObject* g = GameObject::Create("Blast");
        g->transform->SetPosition(Vector3(centre.x, centre.y, 0));
        auto* clipper = g->AddComponent<CircleClipper>();
        clipper->radius = radius;
        clipper->segmentCount = segments;
        Path p = clipper->GetVertices();
        // The path is held by value, so it outlives the temporary object. Its points are in world
        // space; Clip brings them into the cube's own.
        Destroy(g);
        return p;
    }

    // Adds up the triangles without regard to winding. A gap makes the sum too small and an
    // overlap counts twice, so comparing it with PolygonArea checks the triangulation for both.
    static double FaceArea(const DestructibleCube& cube) {
        const Mesh& m = *cube.faceMesh();
        double area = 0;
        const auto& t = m.triangles();
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vector3 a = m.vertices()[t[i]], b = m.vertices()[t[i + 1]], c = m.vertices()[t[i + 2]];
            area += std::fabs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))) / 2;
        }
        return area;
    }
    static double PolygonArea(const DestructibleCube& cube) {
        double area = 0;
        // Clipper's area is signed: outlines run counter-clockwise and count as positive, holes
        // run clockwise and take themselves off the sum. The division by 1e12 is the scale of
        // 1000000 squared.
        for (const Path& p : cube.polygons) area += ClipperLib::Area(p);
        return area / 1e12;
    }
    // Whether the face's triangles cover this local point.
    static bool FaceCovers(const DestructibleCube& cube, Vector2 p) {
        const Mesh& m = *cube.faceMesh();
        const auto& t = m.triangles();
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vector3 a = m.vertices()[t[i]], b = m.vertices()[t[i + 1]], c = m.vertices()[t[i + 2]];
            // Containment is strict, so a point that falls exactly on a line between two triangles
            // counts as uncovered. Test points should be picked away from such lines.
            if (Triangulate::TriangleContainsPoint({a.x, a.y}, {b.x, b.y}, {c.x, c.y}, p)) return true;
        }
        return false;
    }
    // The edge lines now shown (those not yet removed at the end of a frame).
    static std::vector<LineRenderer*> Lines(const DestructibleCube& cube) {
        // The cube's list may still hold references to lines that have been destroyed; Get gives
        // null for those, and they are left out.
        std::vector<LineRenderer*> out;
        for (const auto& r : cube.allEdgeRenderers())
            if (r.Get()) out.push_back(r.Get());
        return out;
    }
    // The callers cast at z = 1 or close to the walls' depth, which runs from 0 to 4, so a ray
    // crosses the walls from the side.
    static bool WallHit(Vector3 from, Vector3 dir) { return Physics::Raycast(from, dir, 20.0f); }
};

TEST_F(CubeTest, AnUncutCubeBuildsItsSquareAfterItsFirstFrame) {
    DestructibleCube* cube = Cube({1, 1}, Vector3(0, 0, 0));
    ASSERT_EQ(cube->polygons.size(), 1u);
    // Half a unit is 500000. The list starts at the lower right corner, and the order of the face
    // vertices and wall indices checked below follows from it.
    const Path expectedSquare = {{500000, -500000}, {500000, 500000}, {-500000, 500000}, {-500000, -500000}};
    EXPECT_EQ(cube->polygons[0], expectedSquare) << "counter-clockwise with y up";
    EXPECT_TRUE(cube->dirty());
    EXPECT_EQ(cube->faceMesh()->vertexCount(), 0) << "nothing is built before the first frame ends";
    // The filter and the cube share one mesh object, so a rebuild that refills it shows without
    // the filter being set again.
    EXPECT_EQ(cube->faceTransform->gameObject->GetComponent<MeshFilter>()->sharedMesh, cube->faceMesh());
    EXPECT_EQ(cube->meshCollider->gameObject->GetComponent<MeshFilter>()->sharedMesh, cube->edgeMesh());
    // The texture scale goes into the renderer's own property block, so cubes with different
    // tilings can share one material.
    const auto st = cube->faceTransform->gameObject->GetComponent<MeshRenderer>()->propertyBlock().GetVector("_MainTex_ST");
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(*st, Vector4(2, 2, 0, 0)) << "twice the tiling, no offset";

    Step();
    EXPECT_FALSE(cube->dirty());
    EXPECT_EQ(cube->rebuildCount(), 1);
    const Mesh& face = *cube->faceMesh();
    // The polygon's points in reverse order. The ear clipping takes clockwise outlines, while the
    // polygon runs counter-clockwise.
    EXPECT_EQ(face.vertices(), std::vector<Vector3>({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}));
    EXPECT_EQ(face.uv(), std::vector<Vector2>({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    EXPECT_EQ(face.triangles(), std::vector<uint32_t>({0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(face.normals().empty());

    const Mesh& walls = *cube->edgeMesh();
    // Two vertices for each of the four outline points, one at z 0 and one at z 4.
    ASSERT_EQ(walls.vertexCount(), 8);
    EXPECT_EQ(walls.vertices()[0], Vector3(0.5f, -0.5f, 0));
    EXPECT_EQ(walls.vertices()[1], Vector3(0.5f, -0.5f, 4));
    // Point i owns vertices 2i in front and 2i + 1 behind. The wall from point 0 to point 1 is 2,
    // 1, 0 and 3, 1, 2; the last wall wraps round to the first point with 0, 7, 6 and 1, 7, 0.
    EXPECT_EQ(walls.triangles(), std::vector<uint32_t>({2, 1, 0, 3, 1, 2, 4, 3, 2, 5, 3, 4, 6, 5, 4, 7, 5, 6, 0, 7, 6, 1, 7, 0}));
    EXPECT_EQ(cube->meshCollider->triangleCount(), 8);
    EXPECT_TRUE(Lines(*cube).empty()) << "no cut edge on an uncut cube";
    EXPECT_TRUE(cube->finalEdges().empty());

    // The walls collide from the sides.
    EXPECT_TRUE(WallHit(Vector3(-3, 0, 1), Vector3(1, 0, 0)));
    // The ray at y 0.7 goes over the cube, whose top is at 0.5.
    EXPECT_FALSE(WallHit(Vector3(-3, 0.7f, 1), Vector3(1, 0, 0)));

    Step(3);
    EXPECT_EQ(cube->rebuildCount(), 1) << "no rebuild without a cut";
}

TEST_F(CubeTest, AnOffsetCubeStoresPointsRelativeToItsCentreAndAnchorsItsUvsToTheWorld) {
    DestructibleCube* cube = Cube({2, 4}, Vector3(1.5f, -2, 0));
    Step();
    const Mesh& face = *cube->faceMesh();
    // The cube spans x 0.5 to 2.5 and y -4 to 0 in the world, yet its vertices stay within ±1 and
    // ±2: the position belongs to the transform and must not be added twice.
    EXPECT_EQ(face.vertices(), std::vector<Vector3>({{-1, -2, 0}, {-1, 2, 0}, {1, 2, 0}, {1, -2, 0}}));
    // uv = (world − offset) / size with offset = −tiling/2, so with the texture scale of 2 × tiling the
    // texture coordinate is 2 × world plus a whole number.
    ASSERT_EQ(face.uv().size(), 4u);
    // This gives (0.75, -0.5). Times the texture scale of (4, 8) that is (3, -4), which is twice
    // the world point (0.5, -4) plus (2, 4). The added part is whole, so the pattern runs on
    // unbroken from one cube to its neighbour.
    EXPECT_EQ(face.uv()[0], Vector2((0.5f + 1) / 2, (-4.0f + 2) / 4));
    EXPECT_EQ(face.uv()[2], Vector2((2.5f + 1) / 2, (0.0f + 2) / 4));
}

TEST_F(CubeTest, ABlastThatMissesLeavesTheShapeAndANotchGivesOneCutEdgeLine) {
    DestructibleCube* cube = Cube({2, 2}, Vector3(0, 0, 0));
    Step();
    const Paths before = cube->polygons;
    // The circle is far from the nearest corner at (1, 1), so the shape stays. The clip still
    // succeeds and marks the cube dirty, which is why the rebuild count checked further down is
    // already 2 before the notch is built.
    cube->Clip(Circle({5, 5}, 1.25f));
    EXPECT_EQ(cube->polygons.size(), 1u);
    EXPECT_DOUBLE_EQ(PolygonArea(*cube), 4.0);
    Step();
    EXPECT_TRUE(Lines(*cube).empty());
    EXPECT_DOUBLE_EQ(FaceArea(*cube), 4.0);

    // A circle of radius 0.5 on the middle of the right side.
    cube->Clip(Circle({1, 0}, 0.5f));
    ASSERT_EQ(cube->polygons.size(), 1u);
    const Path& outline = cube->polygons[0];
    int corners = 0, onRightSide = 0, inside = 0;
    for (const IntPoint& p : outline) {
        // Tested first, because the two right corners also have X = 1000000 and would otherwise be
        // counted among the crossings.
        const bool corner = std::abs(p.X) == 1000000 && std::abs(p.Y) == 1000000;
        if (corner) ++corners;
        else if (p.X == 1000000) ++onRightSide;
        else {
            ++inside;
            EXPECT_LT(p.X, 1000000);
            EXPECT_NEAR(std::hypot(static_cast<double>(p.X) - 1e6, static_cast<double>(p.Y)), 5e5, 2.0) << "a corner of the circle";
        }
    }
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(onRightSide, 2) << "where the circle crosses the side";
    // The circle's 20 corners are 18 degrees apart and start at its bottom, (1, -0.5). That one
    // and the top one lie on the side itself and are the two crossings, which leaves nine between
    // them on the left.
    EXPECT_EQ(inside, 9) << "the circle's corners inside the face";
    EXPECT_EQ(cube->rebuildCount(), 2) << "the rebuild waits for the end of the frame";
    Step();
    EXPECT_EQ(cube->rebuildCount(), 3);

    const auto lines = Lines(*cube);
    ASSERT_EQ(lines.size(), 1u);
    const LineRenderer& line = *lines[0];
    // The nine inner corners and the two crossings, 11 points. The cube's original sides are not
    // cut edges and get no line.
    EXPECT_EQ(line.positionCount(), inside + 2);
    EXPECT_FALSE(line.loop);
    EXPECT_FALSE(line.useWorldSpace);
    EXPECT_EQ(line.transform->parent(), cube->transform);
    // The line is a child of the cube with no offset and draws in local space, so its points are
    // the outline's own points and move with the cube.
    EXPECT_EQ(line.transform->localPosition(), Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(line.GetPosition(0).x, 1.0f);
    EXPECT_FLOAT_EQ(line.GetPosition(line.positionCount() - 1).x, 1.0f);
    EXPECT_NE(line.GetPosition(0).y, line.GetPosition(line.positionCount() - 1).y) << "from one side point to the other";
    for (int i = 1; i + 1 < line.positionCount(); ++i) EXPECT_LT(line.GetPosition(i).x, 1.0f);

    EXPECT_NEAR(FaceArea(*cube), PolygonArea(*cube), 1e-5) << "the face covers exactly what is left";
    // The outline has 4 + 2 + 9 = 15 points. Each gives two wall vertices and starts one wall of
    // two triangles, so both counts are 30.
    EXPECT_EQ(cube->edgeMesh()->vertexCount(), 2 * static_cast<int>(outline.size()));
    EXPECT_EQ(cube->meshCollider->triangleCount(), 2 * static_cast<int>(outline.size()));
    EXPECT_TRUE(WallHit(Vector3(3, 0, 1), Vector3(-1, 0, 0)));  // into the notch, onto its curved wall
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(3, 0, 1), Vector3(-1, 0, 0), hit, 20.0f));
    // The circle's corner a quarter turn from its bottom is at (0.5, 0), exactly where the ray at
    // y 0 arrives.
    EXPECT_NEAR(hit.point.x, 0.5f, 1e-3f) << "the bottom of the notch";

    // Another cut of the same cube: one line object per cut edge, no more.
    cube->Clip(Circle({-1, 0}, 0.5f));
    Step();
    EXPECT_EQ(Lines(*cube).size(), 2u);
    // The line from the first cut is replaced, not kept, so children do not pile up with each
    // blast.
    EXPECT_EQ(cube->transform->childCount(), 4) << "face, walls and the two lines now shown";
}

TEST_F(CubeTest, ABlastThatSplitsTheFaceGivesTwoPiecesEachWithItsOwnFaceWallsAndLine) {
    DestructibleCube* cube = Cube({2, 4}, Vector3(0, 0, 0));
    Step();
    // Proves that this ray does meet the uncut wall, so the miss after the blast means a gap and
    // not a badly aimed ray.
    EXPECT_TRUE(WallHit(Vector3(-5, 0, 1), Vector3(1, 0, 0)));
    // The radius of 1.5 is more than the half width of 1, so the circle crosses both sides, and
    // less than the half height of 2, so a piece is left above and another below.
    cube->Clip(Circle({0, 0}, 1.5f));
    ASSERT_EQ(cube->polygons.size(), 2u);
    Step();
    EXPECT_NEAR(FaceArea(*cube), PolygonArea(*cube), 1e-5);
    EXPECT_FALSE(FaceCovers(*cube, {0, 0}));
    EXPECT_TRUE(FaceCovers(*cube, {0, 1.8f}));
    EXPECT_TRUE(FaceCovers(*cube, {0, -1.8f}));
    size_t points = cube->polygons[0].size() + cube->polygons[1].size();
    EXPECT_EQ(cube->edgeMesh()->vertexCount(), static_cast<int>(2 * points));
    EXPECT_EQ(cube->finalEdges().size(), 2u);
    const auto lines = Lines(*cube);
    ASSERT_EQ(lines.size(), 2u);
    // Index 1 is the first point past the side. Its sign tells the upper piece from the lower, and
    // the order of the two lines is left open.
    const bool firstUpper = lines[0]->GetPosition(1).y > 0;
    EXPECT_NE(firstUpper, lines[1]->GetPosition(1).y > 0) << "one line on each piece";
    EXPECT_FALSE(WallHit(Vector3(-5, 0, 1), Vector3(1, 0, 0))) << "a rocket passes through the gap";
    EXPECT_TRUE(WallHit(Vector3(-5, 1.8f, 1), Vector3(1, 0, 0)));
}

TEST_F(CubeTest, ThrownBodiesStopAtTheWallsAndFlyThroughTheGapABlastOpens) {
    DestructibleCube* cube = Cube({1, 4}, Vector3(0, 0, 0));
    Step();
    auto throwBall = [](float speed) {
        GameObject* g = GameObject::Create("Ball");
        g->transform->SetPosition(Vector3(-3, 0, 0));
        g->AddComponent<SphereCollider>()->radius = 0.2f;
        auto* rb = g->AddComponent<Rigidbody>();
        rb->useGravity = false;
        // Held at z 0, the ball cannot slip past the walls in depth, so where it ends is decided
        // by x alone.
        rb->constraints = Rigidbody::FreezePositionZ;
        rb->SetVelocity(Vector3(speed, 0, 0));
        return rb;
    };
    // At 60 units a second the ball moves a whole unit a frame, the full width of the cube, so it
    // could jump across if contacts were tested just at the end of a step.
    for (float speed : {10.0f, 60.0f}) {  // a slow body, and one as fast as a shot
        SCOPED_TRACE(speed);
        Rigidbody* ball = throwBall(speed);
        Step(40);
        EXPECT_LT(ball->position().x, -0.5f) << "stopped at the wall's left face";
        // The next ball starts from the same spot, so this one is removed and a frame stepped
        // before it is thrown.
        Destroy(ball->gameObject);
        Step();
    }
    // At the sides, x = ±0.5, the circle of radius 1 is still open to nearly 0.87 above and below
    // the middle, ample for a ball of radius 0.2.
    cube->Clip(Circle({0, 0}, 1.0f));
    ASSERT_EQ(cube->polygons.size(), 2u);
    Step();
    for (float speed : {10.0f, 60.0f}) {
        SCOPED_TRACE(speed);
        Rigidbody* ball = throwBall(speed);
        Step(40);
        EXPECT_GT(ball->position().x, 1.0f) << "through the gap";
        Destroy(ball->gameObject);
        Step();
    }
}

TEST_F(CubeTest, AHoleWhollyInsideTheFaceShowsInTheFaceWallsAndALoopedLine) {
    DestructibleCube* cube = Cube({4, 4}, Vector3(0, 0, 0));
    Step();
    cube->Clip(Circle({0.3f, -0.2f}, 0.5f));
    ASSERT_EQ(cube->polygons.size(), 2u);
    // The hole's area is negative and the outline's positive, so the smaller one is the hole
    // whichever place Clipper gave it.
    const double holeArea = -std::min(ClipperLib::Area(cube->polygons[0]), ClipperLib::Area(cube->polygons[1])) / 1e12;
    // Twenty corners at radius 0.5 enclose about 0.773, a little less than the true circle's
    // 0.785.
    EXPECT_GT(holeArea, 0.7);
    Step();
    EXPECT_NEAR(FaceArea(*cube), 16.0 - holeArea, 1e-5) << "the hole is left open in the face";
    EXPECT_FALSE(FaceCovers(*cube, {0.3f, -0.2f}));
    EXPECT_TRUE(FaceCovers(*cube, {1.5f, 1.2f}));
    EXPECT_TRUE(FaceCovers(*cube, {-1.7f, -1.1f}));
    // The outline's 4 points and the hole's 20 make 48 wall vertices. The inner walls are what a
    // body inside the hole would run into.
    EXPECT_EQ(cube->edgeMesh()->vertexCount(), 2 * (4 + 20)) << "walls round the outline and the hole";
    const auto lines = Lines(*cube);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->positionCount(), 21) << "the hole's last point, then all of them: back to the start";
    EXPECT_EQ(lines[0]->GetPosition(0), lines[0]->GetPosition(20));

    // Two holes side by side and a notch: every hole stays open.
    cube->Clip(Circle({-1.2f, 1.0f}, 0.4f));
    cube->Clip(Circle({1.3f, 1.1f}, 0.3f));
    cube->Clip(Circle({2.0f, -1.0f}, 0.6f));
    Step();
    EXPECT_NEAR(FaceArea(*cube), PolygonArea(*cube), 1e-4);
    // The last point is 0.1 inside the right side, within the notch. The notch's own centre at x 2
    // lies on the side and would be uncovered even on an uncut cube.
    for (Vector2 p : {Vector2(0.3f, -0.2f), Vector2(-1.2f, 1.0f), Vector2(1.3f, 1.1f), Vector2(1.9f, -1.0f)}) EXPECT_FALSE(FaceCovers(*cube, p));
}

TEST_F(CubeTest, AfterAnySeriesOfBlastsTheFaceCoversExactlyWhatIsLeft) {
    // Random bites, notches, splits and holes. The ear clipping's pass budget runs out on a few percent
    // of these outlines; the cube then triangulates the outline in halves, so no gap ever shows.
    std::mt19937 rng(7);
    // The fixed seed makes a build repeat the same series on each run. Centres range to 2.5,
    // beyond the half size of 2, so some blasts bite from outside and others miss.
    std::uniform_real_distribution<float> where(-2.5f, 2.5f), radius(0.2f, 1.25f);
    for (int c = 0; c < 60; ++c) {
        DestructibleCube* cube = Cube({4, 4}, Vector3(0, 0, 0));
        for (int b = 0; b < 6; ++b) {
            cube->Clip(Circle({where(rng), where(rng)}, radius(rng)));
            Step();
            // Checked after each blast, so a failure stops at the first outline that goes wrong
            // and names the cube and blast that led to it.
            ASSERT_NEAR(FaceArea(*cube), PolygonArea(*cube), 1e-4) << "cube " << c << ", blast " << b;
            size_t points = 0;
            for (const Path& p : cube->polygons) points += p.size();
            // The walls must match the outline as well: two triangles for each point over all the
            // pieces and holes, and none once nothing is left.
            ASSERT_EQ(cube->meshCollider->triangleCount(), static_cast<int>(2 * points));
        }
        Destroy(cube->gameObject);
        Step();
    }
}

TEST_F(CubeTest, TwoBlastsInOneFrameLeadToOneRebuild) {
    DestructibleCube* cube = Cube({2, 2}, Vector3(0, 0, 0));
    Step();
    ASSERT_EQ(cube->rebuildCount(), 1);
    // Taken before the cuts to show later that a rebuild refills the wall buffer without giving
    // its memory back.
    const auto capacity = cube->edgeMesh()->vertices().capacity();
    cube->Clip(Circle({1, 0.5f}, 0.4f));
    const Paths afterFirst = cube->polygons;
    cube->Clip(Circle({-1, -0.5f}, 0.4f));
    // Clip changes the polygons at once and puts off just the meshes, so the second blast cuts the
    // shape the first one left.
    EXPECT_NE(cube->polygons, afterFirst) << "the second works on the result of the first";
    EXPECT_EQ(cube->rebuildCount(), 1);
    Step();
    EXPECT_EQ(cube->rebuildCount(), 2);
    EXPECT_EQ(Lines(*cube).size(), 2u);
    EXPECT_NEAR(FaceArea(*cube), PolygonArea(*cube), 1e-5);
    EXPECT_GE(cube->edgeMesh()->vertices().capacity(), capacity);
    // The rebuild clears the dirty mark, so the frames that follow do no work.
    Step(2);
    EXPECT_EQ(cube->rebuildCount(), 2);
}

TEST_F(CubeTest, ACubeCutAwayCompletelyIsEmptyAndStaysEmpty) {
    DestructibleCube* cube = Cube({1, 1}, Vector3(0, 0, 0));
    Step();
    // The cube's corners are about 0.71 from its centre, so a radius of 2 takes everything. The
    // meshes and the collider have to be emptied too, or rays would still meet walls that are
    // gone.
    cube->Clip(Circle({0, 0}, 2.0f));
    EXPECT_TRUE(cube->polygons.empty());
    Step();
    EXPECT_EQ(cube->faceMesh()->vertexCount(), 0);
    EXPECT_TRUE(cube->faceMesh()->triangles().empty());
    EXPECT_EQ(cube->edgeMesh()->vertexCount(), 0);
    EXPECT_EQ(cube->meshCollider->triangleCount(), 0);
    EXPECT_TRUE(Lines(*cube).empty());
    EXPECT_FALSE(WallHit(Vector3(-3, 0, 1), Vector3(1, 0, 0)));
    // A cube with no polygons left must accept further blasts, as nothing removes it from the
    // blasts' way here.
    cube->Clip(Circle({0, 0}, 0.2f));
    EXPECT_TRUE(cube->polygons.empty());
}

TEST_F(CubeTest, AClipWithABadPolygonOrAFailingClipKeepsTheCubeAsItWas) {
    DestructibleCube* cube = Cube({2, 2}, Vector3(0, 0, 0));
    Step();
    const Paths before = cube->polygons;
    struct Case {
        const char* what;
        // A function rather than a finished path, so that the circle is made while the log is
        // being captured. For the bad circles the error may come from the clipper, which then
        // hands over an empty path.
        std::function<Path()> clip;
        const char* error;
    };
    // A null error means that no message is checked. For 5e12 the scaled value is 5e18, beyond the
    // limit of about 4.61e18.
    const Case cases[] = {
        {"a circle that is not a number", [] { return Circle({kNaN, 0}, 1); }, "outside the polygon range"},
        {"a circle beyond the polygon range", [] { return Circle({5e12f, 0}, 1); }, "outside the polygon range"},
        {"a circle of infinite radius", [] { return Circle({0, 0}, kInf); }, "outside the polygon range"},
        {"a polygon point beyond Clipper's range",
         [] { return Path{{0, 0}, {0x4000000000000000LL, 0}, {0, 1000000}}; }, "outside the polygon range; clip skipped"},
        {"too few points", [] { return Path{{0, 0}, {1000000, 0}}; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        cube->Clip(c.clip());
        EXPECT_EQ(cube->polygons, before);
        EXPECT_FALSE(cube->dirty());
        if (c.error) {
            // Exactly one message: a bad circle must not be reported by the clipper and then again
            // by the cube.
            EXPECT_EQ(log.Count(LogLevel::Error, c.error), 1) << (log.lines().empty() ? "" : log.lines()[0].text);
        }
    }
    Step();
    // The five skipped clips left the cube clean, so the count stays at the 1 of the first build.
    EXPECT_EQ(cube->rebuildCount(), 1) << "no rebuild for a skipped clip";

    // Clipper refuses a subject beyond its range by throwing: the polygons stay as they were.
    Paths damaged = before;
    damaged[0][1] = IntPoint(0x7000000000000000LL, 0);
    cube->polygons = damaged;
    LogCapture log;
    cube->Clip(Circle({1, 0}, 0.5f));
    EXPECT_EQ(cube->polygons, damaged) << "never emptied";
    // A failed clip does not mark the cube dirty either, so the meshes built from the good
    // polygons stay in use.
    EXPECT_FALSE(cube->dirty());
    EXPECT_EQ(log.Count(LogLevel::Error, "the clip failed"), 1);
}

TEST_F(CubeTest, TheBlastCircleStartsAtTheBottomAndRunsClockwise) {
    GameObject* g = GameObject::Create("Blast");
    auto* clipper = g->AddComponent<CircleClipper>();
    EXPECT_FLOAT_EQ(clipper->radius, 1);
    EXPECT_EQ(clipper->segmentCount, 20);
    const Path a = clipper->GetVertices();
    const Path b = clipper->GetVertices();
    EXPECT_NE(&a, &b);
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(a[0].X, 0);
    // The bottom corner comes out exactly, with X 0 and not a rounding error away. The notch
    // counted in an earlier test has its crossings on corners of the circle because of this.
    EXPECT_EQ(a[0].Y, -1000000);
    // 18 degrees clockwise from the bottom (y up): toward −x.
    const double angle = std::atan2(static_cast<double>(a[1].Y), static_cast<double>(a[1].X)) * 180 / 3.14159265358979;
    // The bottom is at -90 degrees and one step of 360 / 20 = 18 degrees clockwise leads to -108.
    EXPECT_NEAR(angle, -108, 1e-4);
    EXPECT_NEAR(std::hypot(static_cast<double>(a[1].X), static_cast<double>(a[1].Y)), 1e6, 1.0);
    EXPECT_LT(ClipperLib::Area(a), 0) << "clockwise";

    g->transform->SetPosition(Vector3(2, 3, -5));
    clipper->radius = 1.25f;
    const Path moved = clipper->GetVertices();
    EXPECT_EQ(moved[0].X, 2000000);
    // 3 - 1.25 = 1.75. The position and radius are read anew at each call, and the z of -5 is
    // dropped.
    EXPECT_EQ(moved[0].Y, 1750000);

    LogCapture log;
    g->transform->SetPosition(Vector3(kNaN, 0, 0));
    // A circle that cannot be converted gives no points at all instead of some held at the range's
    // edge, and a clip with an empty path leaves the cube alone.
    EXPECT_TRUE(clipper->GetVertices().empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "outside the polygon range"), 1);
}

// The polygon points are tied to the world through the cube's position alone, so a turned or
// scaled cube would be cut in the wrong place. The check runs when the cube wakes, hence the
// inactive roots.
TEST_F(CubeTest, ARotatedOrScaledCubeIsReportedAsAContentError) {
    LogCapture log;
    GameObject* root = GameObject::Create("TiltedCube");
    root->SetActive(false);
    root->transform->SetEulerAngles(Vector3(0, 0, 30));
    root->AddComponent<DestructibleCube>();
    root->SetActive(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "TiltedCube: a destructible cube must be unrotated and unscaled"), 1);

    // Cleared between the cases, so each count belongs to one cube.
    log.Clear();
    GameObject* scaled = GameObject::Create("ScaledCube");
    scaled->SetActive(false);
    scaled->transform->SetLocalScale(Vector3(2, 1, 1));
    scaled->AddComponent<DestructibleCube>();
    scaled->SetActive(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "ScaledCube: a destructible cube must be unrotated and unscaled"), 1);

    log.Clear();
    Cube({1, 1}, Vector3(3, 4, 0));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "an upright cube is fine";
}

TEST_F(CubeTest, TheCubeTemplateLoadsWithItsFaceWallsAndEdgeLine) {
    LogCapture log;
    Prefab prefab = Resources::LoadTemplate("Prefabs/Cubes/DestructibleCube");
    ASSERT_TRUE(prefab);
    // The identity rotation with w first, as in glm. Another order would turn the cube and set off
    // the upright check.
    GameObject* g = Instantiate(prefab, Vector3(-1, 2, 0), Quaternion(1, 0, 0, 0));
    ASSERT_TRUE(g);
    auto* cube = g->GetComponent<DestructibleCube>();
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->tiling.x, 2);
    EXPECT_EQ(cube->tiling.y, 4);
    EXPECT_EQ(cube->position(), Vector2(-1, 2));
    ASSERT_TRUE(cube->faceTransform.Get());
    ASSERT_TRUE(cube->meshCollider.Get());
    const auto* faceRenderer = cube->faceTransform->gameObject->GetComponent<MeshRenderer>();
    ASSERT_TRUE(faceRenderer && faceRenderer->sharedMaterial);
    ASSERT_TRUE(faceRenderer->sharedMaterial->mainTexture) << "the face texture drawn by code";
    EXPECT_EQ(faceRenderer->sharedMaterial->mainTexture->assetPath, "Textures/Cubes/Face");
    Step();
    EXPECT_EQ(cube->faceMesh()->vertexCount(), 4);
    EXPECT_EQ(cube->meshCollider->triangleCount(), 8);
    // The cube is 2 wide with its centre at x -1, so the world point (0, 2) is the middle of its
    // right side and the blast gives one notch.
    cube->Clip(Circle({0, 2}, 0.5f));
    Step();
    const auto lines = Lines(*cube);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0]->useWorldSpace) << "the edge line draws in its own local space";
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
}

TEST_F(CubeTest, TheDemoClipsItsCubesInTheFrameTheSpaceKeyGoesDown) {
    // The two cubes are 2 wide and meet at x 0, where the circle sits, so a single press cuts a
    // notch into both.
    DestructibleCube* left = Cube({2, 2}, Vector3(-1, 0, 0));
    DestructibleCube* right = Cube({2, 2}, Vector3(1, 0, 0));
    GameObject* demo = GameObject::Create("Demo");
    demo->transform->SetPosition(Vector3(0, 0, 0));
    auto* circle = demo->AddComponent<CircleClipper>();
    circle->radius = 0.5f;
    auto* example = demo->AddComponent<Clipper::DestructibleExampe>();
    example->destructibleCubes = {left, right};
    example->clipper = circle;
    // Two frames without a key show that the demo leaves the cubes alone until it is pressed.
    Step(2);
    EXPECT_DOUBLE_EQ(PolygonArea(*left), 4.0);
    // The key is queued and reaches the demo in the next Step, the frame in which it counts as
    // going down.
    Input::QueueKey(KeyCode::Space, true);
    Step();
    EXPECT_LT(PolygonArea(*left), 4.0);
    EXPECT_LT(PolygonArea(*right), 4.0);
    const double afterOne = PolygonArea(*left);
    Step(3);  // held, not pressed again
    EXPECT_DOUBLE_EQ(PolygonArea(*left), afterOne);
    EXPECT_EQ(Lines(*left).size(), 1u);
}

}  // namespace
