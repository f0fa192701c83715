#pragma once
// Conversions between world points (x–y plane) and the destructible cubes' integer polygon space:
// 1,000,000 polygon units per world unit. z is dropped on the way in and set to 0 on the way out.
#include <vector>

#include <polyclipping/clipper.hpp>

#include "engine/base/MathEx.h"

class VectorEx {
public:
    static inline float float2int64 = 1000000;

    // The normalised line a·x + b·y + c = 0 through two points, and its direction in degrees.
    struct Line {
        float a = 0;
        float b = 0;
        float c = 0;
        float angle = 0;

        Line() = default;
        Line(const ClipperLib::IntPoint& p1, const ClipperLib::IntPoint& p2);
        Line(const engine::Vector2& p1, const engine::Vector2& p2);
        float GetDistance(const ClipperLib::IntPoint& p) const;
        float GetDistance(const engine::Vector2& p) const;
    };

    // (p.x × 1e6, p.y × 1e6), each product in single precision and truncated toward zero. A product that
    // is not a number gives 0 and one beyond Clipper's range is held at the range's edge (never undefined
    // behaviour); callers that must not see such points test InPolygonRange first.
    static ClipperLib::IntPoint ToVector2i(const engine::Vector2& p);
    static ClipperLib::IntPoint ToVector2i(const engine::Vector3& p);
    // True when both coordinates are finite and their polygon-unit products lie within Clipper's range
    // (about ±4.6e12 world units).
    static bool InPolygonRange(const engine::Vector2& p);
    static bool InPolygonRange(const engine::Vector3& p) { return InPolygonRange(engine::Vector2(p.x, p.y)); }
    // True when both coordinates lie within Clipper's range (what its AddPath accepts).
    static bool InPolygonRange(const ClipperLib::IntPoint& p);

    static engine::Vector3 ToVector3f(const ClipperLib::IntPoint& p);
    static engine::Vector2 ToVector2f(const ClipperLib::IntPoint& p);
    static engine::Vector3 ToVector3f(const engine::Vector2& p) { return {p.x, p.y, 0}; }

    // The points in order (or last to first when inverse); when closed, one more element repeats the first.
    static std::vector<engine::Vector3> ToVector3Array(const ClipperLib::Path& list, bool closed, bool inverse);
    static std::vector<engine::Vector2> ToVector2Array(const ClipperLib::Path& list, bool closed, bool inverse);
    static std::vector<engine::Vector2> ToVector2List(const ClipperLib::Path& in_points, bool closed, bool inverse);
    static ClipperLib::Path ToVector2iList(const std::vector<engine::Vector2>& in_points, bool closed, bool inverse);

    static float Cross(const engine::Vector2& A, const engine::Vector2& B) { return A.x * B.y - A.y * B.x; }
    static engine::Vector2 Cross(const engine::Vector2& A, float s) { return {-s * A.y, s * A.x}; }
    // (cos angle, sin angle), angle in radians.
    static engine::Vector2 UnitAngle(float angle);

    // The outline of a rounded rectangle: four arcs of segment + 1 points, counter-clockwise from the
    // upper-right corner's arc; empty for a negative segment.
    static ClipperLib::Path GenerateBoardPolygons(float width, float height, float roundedSize, int segment);
    static std::vector<engine::Vector2> GenerateBoardVertices(float width, float height, float roundedSize, int segment);
};
