/*
 * Samples a circle around the component into integer polygon points, checking the range before any
 * conversion; a refused blast comes back as an empty path, which DestructibleCube::Clip ignores.
 */
#include "level/cubes/CircleClipper.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "level/cubes/VectorEx.h"

namespace Clipper {

ClipperLib::Path CircleClipper::GetVertices() const {
    ClipperLib::Path vertices;
    const engine::Vector3 world = transform->position();
    const engine::Vector2 c(world.x, world.y);
    // The farthest corner must still be a polygon point; otherwise the blast is left out.
    const float reach = std::fabs(radius);
    // Every corner lies between these two opposite points of the bounding square, so two tests
    // cover the circle.
    if (!VectorEx::InPolygonRange(c + engine::Vector2(reach, reach)) || !VectorEx::InPolygonRange(c - engine::Vector2(reach, reach))) {
        engine::LogError("CircleClipper " + name() + ": the blast circle at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                         ") with radius " + std::to_string(radius) + " lies outside the polygon range; no clip polygon");
        return vertices;
    }
    // A negative count cast to size_t would be enormous; here it skips both reserve and loop.
    if (segmentCount > 0) vertices.reserve(static_cast<size_t>(segmentCount));
    for (int i = 0; i < segmentCount; ++i) {
        // With 20 segments the step is -18 degrees: i = 0 gives -90 (bottom), i = 5 gives -180
        // (left).
        const float degrees = (-360.0f / static_cast<float>(segmentCount)) * static_cast<float>(i) - 90.0f;
        const float theta = degrees * 0.017453292f;
        vertices.push_back(VectorEx::ToVector2i(engine::Vector2(c.x + std::cos(theta) * radius, c.y + std::sin(theta) * radius)));
    }
    return vertices;
}

}  // namespace Clipper
