/*
 * Records where an object has been and drops points by age. Advance does both with the time it is
 * given, and DrawnPositions adds the object's present position as the moving end.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/async/Time.h"
#include "engine/scene/Transform.h"

namespace engine {

Vector3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3(0);
    return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::Advance(double now) {
    // With time = 0.5, a point recorded at 10.0 goes at 10.5. This runs before the emitting check,
    // so a stopped trail still fades away.
    points_.erase(std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.time >= time; }),
                  points_.end());
    if (!emitting || !transform) return;
    const Vector3 here = transform->position();
    // Distance is measured from the last recorded point, so slow movement adds up over several
    // frames.
    if (points_.empty() || Distance(points_.back().position, here) >= minVertexDistance) points_.push_back({here, now});
}

void TrailRenderer::LateUpdate() { Advance(Time::time()); }

std::vector<Vector3> TrailRenderer::DrawnPositions() const {
    std::vector<Vector3> out;
    out.reserve(points_.size() + 1);
    for (const Point& p : points_) out.push_back(p.position);
    if (emitting && transform && !points_.empty()) out.push_back(transform->position());
    return out;
}

}  // namespace engine
