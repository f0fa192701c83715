/*
 * Turns a line of points into a strip of triangles. Build cleans the points, measures the distance
 * along them, places two vertices at each point on either side of the line, then joins
 * neighbouring pairs with triangles.
 */
#include "engine/render/Ribbon.h"

#include <algorithm>

namespace engine {

void Ribbon::Build(const std::vector<Vector3>& input, float startWidth, float endWidth, const Color& startColor,
                   const Color& endColor, bool loop, const Vector3& viewForward) {
    vertices.clear();
    indices.clear();
    // Coincident neighbours have no direction; drop them.
    std::vector<Vector3> pts;
    // Compares with the last point kept, not the last one read, so a run of tiny steps still
    // yields a point once it adds up.
    for (const Vector3& p : input)
        if (pts.empty() || SqrMagnitude(p - pts.back()) > 1e-10f) pts.push_back(p);
    // A loop given with its first point repeated would otherwise get a closing segment of no
    // length.
    if (loop && pts.size() > 2 && SqrMagnitude(pts.front() - pts.back()) <= 1e-10f) pts.pop_back();
    if (pts.size() < 2) return;
    if (loop && pts.size() < 3) loop = false;

    const size_t n = pts.size();
    // A triangle has n = 3 and count = 4: at(3) is point 0 again, but with its own vertices at t =
    // 1, while the first pair has t = 0.
    const size_t count = loop ? n + 1 : n;  // a loop repeats its first point at the end
    auto at = [&](size_t i) -> const Vector3& { return pts[i % n]; };

    std::vector<float> along(count, 0.0f);
    for (size_t i = 1; i < count; ++i) along[i] = along[i - 1] + Distance(at(i - 1), at(i));
    // The floor keeps the division by total below from dividing by zero.
    const float total = std::max(along.back(), 1e-6f);

    auto across = [&](const Vector3& dir) {
        Vector3 side = glm::cross(viewForward, dir);
        // Looking straight along the segment makes the cross product vanish, so world up stands in
        // for the view.
        if (SqrMagnitude(side) < 1e-12f) side = glm::cross(vec::up, dir);
        return Normalized(side);
    };

    for (size_t i = 0; i < count; ++i) {
        const bool hasPrev = i > 0 || loop;
        const bool hasNext = i + 1 < count || loop;
        const Vector3 p = at(i);
        const Vector3 prevDir = hasPrev ? Normalized(p - at(i == 0 ? n - 1 : i - 1)) : Vector3(0);
        const Vector3 nextDir = hasNext ? Normalized(at(i + 1) - p) : Vector3(0);
        Vector3 side;
        // Scales the half width. For a right-angle bend seen face on, the dot product is about
        // 0.71 and the factor about 1.41; the 0.35 floor limits it to about 2.86.
        float miter = 1.0f;
        if (hasPrev && hasNext) {
            const Vector3 a = across(prevDir), b = across(nextDir);
            side = Normalized(a + b);
            if (SqrMagnitude(side) < 1e-12f) side = a;  // a full turn back: no miter
            // Keeps the strip's width along both segments at a bend, limited so sharp turns stay short.
            miter = 1.0f / std::max(glm::dot(side, a), 0.35f);
        } else {
            side = across(hasNext ? nextDir : prevDir);
        }
        const float t = along[i] / total;
        const float half = 0.5f * Lerp(startWidth, endWidth, t) * miter;
        const Color c = Lerp(startColor, endColor, t);
        vertices.push_back({p - side * half, {t, 0}, c});
        vertices.push_back({p + side * half, {t, 1}, c});
    }
    // Point i owns vertices 2i and 2i + 1, so the first segment gives triangles 0, 1, 3 and 0, 3,
    // 2.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        indices.insert(indices.end(), {a, b, d, a, d, c});
    }
}

}  // namespace engine
