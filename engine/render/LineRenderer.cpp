/*
 * Keeps a line's points and converts them to world space on request. Indexed access is
 * range-checked and logs an error, so a bad index changes nothing and reads back as the origin.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

// A negative count is clamped to 0 first; cast straight to size_t it would ask for an enormous
// array.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(count, 0)), Vector3(0)); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        LogError("LineRenderer " + name() + ": SetPosition(" + std::to_string(index) + ") is outside its " +
                 std::to_string(positionCount()) + " positions");
        return;
    }
    positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        LogError("LineRenderer " + name() + ": GetPosition(" + std::to_string(index) + ") is outside its " +
                 std::to_string(positionCount()) + " positions");
        return Vector3(0);
    }
    return positions_[static_cast<size_t>(index)];
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    // Without a transform there is no local space to convert from, so the stored points are
    // returned unchanged.
    if (useWorldSpace || !transform) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    for (const Vector3& p : positions_) out.push_back(transform->TransformPoint(p));
    return out;
}

}  // namespace engine
