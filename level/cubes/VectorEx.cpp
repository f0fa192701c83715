/*
 * Carries points between float world coordinates and integer paths by multiplying with float2int64
 * on the way in and dividing on the way out, so both directions need the same value of that
 * mutable static. Incoming coordinates pass through ToPolygonUnits, while InPolygonRange tests the
 * same products without changing them. Rounded outlines are built as world points first and
 * converted afterwards. Line measures distances in whichever of the two spaces its points came
 * from.
 */
#include "level/cubes/VectorEx.h"

#include <cmath>
#include <cstdint>

using ClipperLib::IntPoint;
using ClipperLib::Path;
using engine::Vector2;
using engine::Vector3;

namespace {

// Clipper's largest coordinate (its hiRange), 2^62 − 1.
constexpr int64_t kMaxCoordinate = 0x3FFFFFFFFFFFFFFFLL;
// 2^62 as a float: every finite float product below it converts to a coordinate Clipper accepts.
constexpr float kCoordinateLimit = 4611686018427387904.0f;

bool ProductInRange(float product) { return std::isfinite(product) && std::fabs(product) < kCoordinateLimit; }

// The checks must precede the cast, because casting a float that is not a number or does not fit
// the integer is undefined. An input of 1.5 gives 1500000.
int64_t ToPolygonUnits(float v) {
    const float product = v * VectorEx::float2int64;
    if (std::isnan(product)) return 0;
    // The test includes equality because 2^62 itself is one more than kMaxCoordinate.
    if (product >= kCoordinateLimit) return kMaxCoordinate;
    if (product <= -kCoordinateLimit) return -kMaxCoordinate;
    return static_cast<int64_t>(product);
}

template <class V, class F> std::vector<V> Convert(const Path& list, bool closed, bool inverse, F convert) {
    const size_t n = list.size();
    std::vector<V> out;
    out.reserve(n + (closed ? 1 : 0));
    for (size_t i = 0; i < n; ++i) out.push_back(convert(list[inverse ? n - 1 - i : i]));
    // The closing point repeats the first output element, not the first input: P0, P1, P2 inverted
    // and closed become P2, P1, P0, P2. An empty path stays empty.
    if (closed && !out.empty()) out.push_back(out.front());
    return out;
}

}  // namespace

IntPoint VectorEx::ToVector2i(const Vector2& p) { return IntPoint(ToPolygonUnits(p.x), ToPolygonUnits(p.y)); }
IntPoint VectorEx::ToVector2i(const Vector3& p) { return IntPoint(ToPolygonUnits(p.x), ToPolygonUnits(p.y)); }

bool VectorEx::InPolygonRange(const Vector2& p) { return ProductInRange(p.x * float2int64) && ProductInRange(p.y * float2int64); }

bool VectorEx::InPolygonRange(const IntPoint& p) {
    return p.X <= kMaxCoordinate && p.X >= -kMaxCoordinate && p.Y <= kMaxCoordinate && p.Y >= -kMaxCoordinate;
}

Vector3 VectorEx::ToVector3f(const IntPoint& p) {
    // A float holds integers exactly only up to 2^24, so beyond about 16.8 world units the lowest
    // digits of a coordinate may be rounded away.
    return {static_cast<float>(p.X) / float2int64, static_cast<float>(p.Y) / float2int64, 0};
}

Vector2 VectorEx::ToVector2f(const IntPoint& p) { return {static_cast<float>(p.X) / float2int64, static_cast<float>(p.Y) / float2int64}; }

std::vector<Vector3> VectorEx::ToVector3Array(const Path& list, bool closed, bool inverse) {
    return Convert<Vector3>(list, closed, inverse, [](const IntPoint& p) { return ToVector3f(p); });
}

std::vector<Vector2> VectorEx::ToVector2Array(const Path& list, bool closed, bool inverse) {
    return Convert<Vector2>(list, closed, inverse, [](const IntPoint& p) { return ToVector2f(p); });
}

std::vector<Vector2> VectorEx::ToVector2List(const Path& in_points, bool closed, bool inverse) {
    return Convert<Vector2>(in_points, closed, inverse, [](const IntPoint& p) { return ToVector2f(p); });
}

Path VectorEx::ToVector2iList(const std::vector<Vector2>& in_points, bool closed, bool inverse) {
    const size_t n = in_points.size();
    Path out;
    out.reserve(n + (closed ? 1 : 0));
    for (size_t i = 0; i < n; ++i) out.push_back(ToVector2i(in_points[inverse ? n - 1 - i : i]));
    if (closed && !out.empty()) out.push_back(out.front());
    return out;
}

Vector2 VectorEx::UnitAngle(float angle) { return {std::cos(angle), std::sin(angle)}; }

std::vector<Vector2> VectorEx::GenerateBoardVertices(float width, float height, float roundedSize, int segment) {
    std::vector<Vector2> out;
    if (segment < 0) return out;
    const float w = width / 2, h = height / 2;
    // The arc centres sit on the corners of the width by height rectangle, so the rounding is
    // added outside it: 4 by 2 with roundedSize 0.5 spans 5 by 3.
    const Vector2 centres[4] = {{w, h}, {-w, h}, {-w, -h}, {w, -h}};
    out.reserve(4 * static_cast<size_t>(segment + 1));
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i <= segment; ++i) {
            // With segment 2, k = 1 and i = 1 this is 0.5 · 90 + 90 = 135 degrees. One arc ends at
            // the angle where the next begins, but round another centre, which leaves the straight
            // side between them.
            const float degrees = static_cast<float>(i) / static_cast<float>(segment) * 90.0f + 90.0f * static_cast<float>(k);
            const float radians = degrees * 0.017453292f;
            out.push_back(centres[k] + UnitAngle(radians) * roundedSize);
        }
    }
    return out;
}

Path VectorEx::GenerateBoardPolygons(float width, float height, float roundedSize, int segment) {
    // The path is left open: the first point is not repeated at the end.
    Path out;
    for (const Vector2& p : GenerateBoardVertices(width, height, roundedSize, segment)) out.push_back(ToVector2i(p));
    return out;
}

VectorEx::Line::Line(const IntPoint& p1, const IntPoint& p2) {
    // The differences are taken as integers before rounding to float, so two close points far from
    // the origin keep their exact offset.
    const int64_t dx = p2.X - p1.X, dy = p2.Y - p1.Y;
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    const float L = std::sqrt(fx * fx + fy * fy);
    a = -fy / L;
    b = fx / L;
    c = -(a * static_cast<float>(p1.X) + b * static_cast<float>(p1.Y));
    angle = 0;
}

// (a, b) is the unit normal and c puts p1 on the line, so the points must differ. From (0,0) to
// (0,2), L is 2, a is −1, b is 0 and the angle is 90; the point (3,5) is then at distance 3.
VectorEx::Line::Line(const Vector2& p1, const Vector2& p2) {
    const Vector2 d = p2 - p1;
    const float L = std::sqrt(d.x * d.x + d.y * d.y);
    a = -d.y / L;
    b = d.x / L;
    c = -(a * p1.x + b * p1.y);
    angle = std::atan2(-a, b) * 57.29578f;
}

float VectorEx::Line::GetDistance(const IntPoint& p) const {
    // No division is needed because (a, b) has length 1. The point must be in the same units as
    // the two that built the line.
    return std::fabs(a * static_cast<float>(p.X) + b * static_cast<float>(p.Y) + c);
}

float VectorEx::Line::GetDistance(const Vector2& p) const { return std::fabs(a * p.x + b * p.y + c); }
