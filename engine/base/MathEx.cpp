/*
 * Supplies rotation, vector and scalar helpers on top of glm, taking and returning angles in
 * degrees while computing in radians. Euler and EulerAngles are a pair: the second takes apart the
 * product the first builds, so their axis order must change together. LookRotation shares their
 * convention that Z is forward. Inputs without a direction, such as zero vectors, are caught
 * before a division or normalisation could produce NaN.
 */
#include "engine/base/MathEx.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float len = glm::length(axis);
    // The axis may have any length, but one near zero has no direction to turn about.
    if (len < 1e-12f) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quaternion Euler(const Vector3& d) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return AngleAxis(d.y, vec::up) * AngleAxis(d.x, vec::right) * AngleAxis(d.z, vec::forward);
}

namespace {
double Wrap360(double v) {
    // Snap values a rounding error away from a whole degree, so authored angles read back exactly.
    const double r = std::round(v);
    // 89.9997 becomes 90, while 89.999 is left alone.
    if (std::abs(v - r) < 5e-4) v = r;
    v = std::fmod(v, 360.0);
    // fmod keeps the sign, so -90 arrives here as -90 and leaves as 270.
    if (v < 0) v += 360.0;
    if (v >= 360.0) v -= 360.0;
    return v;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& qIn) {
    // Worked in double because asin magnifies small errors near 90 degrees.
    const glm::dquat q(qIn.w, qIn.x, qIn.y, qIn.z);
    const glm::dmat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes by column first; this lets the formulas below read as row, column.
    auto at = [&](int row, int col) { return m[col][row]; };
    // In qy * qx * qz this element is -sin(x). The clamp stops rounding just past 1 from making
    // asin return NaN.
    const double sx = std::clamp(-at(1, 2), -1.0, 1.0);
    double x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999999) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // With x at 90 or -90 degrees, Y and Z turn about the same line and only their difference
        // or sum can be recovered. Z is set to 0 and Y takes it all: Euler(90, 30, 10) reads back
        // as (90, 20, 0).
        z = 0;
        y = sx > 0 ? std::atan2(at(0, 1), at(0, 0)) : std::atan2(-at(0, 1), at(0, 0));
    }
    constexpr double k = 57.29577951308232;
    return Vector3(static_cast<float>(Wrap360(x * k)), static_cast<float>(Wrap360(y * k)), static_cast<float>(Wrap360(z * k)));
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    if (SqrMagnitude(forwardIn) < 1e-12f) return Identity();
    const Vector3 f = glm::normalize(forwardIn);
    Vector3 r = glm::cross(upIn, f);
    if (SqrMagnitude(r) < 1e-12f) {
        // Up parallel to forward: any perpendicular will do; pick one that is stable.
        r = glm::cross(std::abs(f.y) < 0.999f ? vec::up : vec::right, f);
    }
    r = glm::normalize(r);
    // Up is rebuilt from the other two axes, so a tilted upIn still gives a square basis.
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    if (SqrMagnitude(from) < 1e-12f || SqrMagnitude(to) < 1e-12f) return Identity();
    const Vector3 a = glm::normalize(from), b = glm::normalize(to);
    const float d = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
    // Nearly parallel vectors have a cross product too short to serve as an axis.
    if (d > 0.999999f) return Identity();
    if (d < -0.999999f) {
        // Opposite vectors leave the axis open, so any perpendicular to a gives the half turn. If
        // a lies along right, the first cross product vanishes and up is used.
        Vector3 axis = glm::cross(vec::right, a);
        if (SqrMagnitude(axis) < 1e-6f) axis = glm::cross(vec::up, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(a, b)));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value. The dot is the cosine of half the
    // angle, hence the doubling; angles below about 0.16 degrees come out as 0.
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Avoids dividing by zero, and finishes the turn once the two are nearly equal.
    if (angle == 0.0f) return to;
    // With 90 degrees left and 30 allowed, t is one third.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(const Vector3& from, const Vector3& to) {
    const float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

// The size is the full angle between the vectors, not the angle seen along axis; axis gives just
// the sign. From X to Y about Z is 90, from Y to X is -90.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float a = Angle(from, to);
    const float s = glm::dot(axis, glm::cross(from, to));
    return s < 0 ? -a : a;
}

Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float sq = SqrMagnitude(d);
    // A negative step moves away from the target, so it must not count as arrival although its
    // square is positive.
    if (sq == 0.0f || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
float Magnitude(const Vector3& v) { return glm::length(v); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }

Vector3 Normalized(const Vector3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : vec::zero;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float sq = SqrMagnitude(v);
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) {
    const float sq = SqrMagnitude(n);
    if (sq < kEpsilon) return v;
    // Dividing by the squared length lets n have any length.
    return v - n * (glm::dot(v, n) / sq);
}

// Expects n at unit length; nothing here normalises it.
Vector3 Reflect(const Vector3& d, const Vector3& n) { return d - 2.0f * glm::dot(d, n) * n; }

float Clamp(float v, float min, float max) { return v < min ? min : (v > max ? max : v); }
int Clamp(int v, int min, int max) { return v < min ? min : (v > max ? max : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// floor rounds down for negatives too, so Repeat(-30, 360) is 330. The clamp catches rounding just
// outside the range.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
float PingPong(float t, float length) {
    // One cycle is there and back: PingPong(7, 5) repeats over 10, stays 7, and folds to 5 - 2 =
    // 3.
    t = Repeat(t, length * 2.0f);
    return length - std::abs(t - length);
}
float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    // Takes the shorter way round: from 10 to 350 gives 340, then -20, while from 350 to 10 gives
    // 20.
    if (d > 180.0f) d -= 360.0f;
    return d;
}
float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // This curve is flat at both ends: t of 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
bool Approximately(float a, float b) {
    // The tolerance grows with the values, reaching 1 at a million; the kEpsilon term keeps it
    // above zero near 0.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), kEpsilon * 8);
}

}  // namespace engine
