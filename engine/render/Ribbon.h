#pragma once
// Internal: the camera-facing strip of triangles that lines and trails are drawn as. Built on the CPU so
// it is the same with any backend (and testable headless).
#include <cstdint>
#include <vector>

#include "engine/base/MathEx.h"

namespace engine {

struct RibbonVertex {
    Vector3 position;
    Vector2 uv;  // u runs 0..1 along the whole strip, v across it
    Color color;
};

struct Ribbon {
    std::vector<RibbonVertex> vertices;
    std::vector<uint32_t> indices;

    // points in world space; width and colour are interpolated from the first point to the last by
    // distance along the strip. `viewForward` is the camera's forward: the strip is widened across it.
    void Build(const std::vector<Vector3>& points, float startWidth, float endWidth, const Color& startColor,
               const Color& endColor, bool loop, const Vector3& viewForward);
};

}  // namespace engine
