#pragma once
// Ear clipping of one polygon stored in a range of a larger vertex list (only x and y are read). It takes
// ears at clockwise corners (y up), so it expects clockwise polygons; a counter-clockwise convex one
// yields nothing.
#include <vector>

#include "engine/base/MathEx.h"

class Triangulate {
public:
    // Appends the triangles of vertices[begin .. end - 1] to `triangles` as absolute indices, three per
    // triangle. Three vertices are always one triangle; fewer give nothing. At most 3n + 1 passes run.
    static void Execute(const std::vector<engine::Vector3>& vertices, int begin, int end, std::vector<int>& triangles);
    // True when A, B, C turn clockwise (y up) or are collinear; false for a positive value or not a number.
    static bool TriangleIsClockwise(const engine::Vector2& A, const engine::Vector2& B, const engine::Vector2& C);
    // True when P lies strictly inside the triangle, in either winding; an edge or a corner does not count.
    static bool TriangleContainsPoint(const engine::Vector2& A, const engine::Vector2& B, const engine::Vector2& C,
                                      const engine::Vector2& P);
};
