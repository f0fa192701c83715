/*
 * Cuts a polygon into triangles by sliding a window of three consecutive live corners a, b, c
 * round its ring. A corner that turns clockwise and holds no other live vertex is emitted, and its
 * middle vertex b leaves the ring. The two predicates make that decision, while Execute keeps the
 * ring and a pass budget that ends the walk even when no ear is left.
 */
#include "level/cubes/Triangulate.h"

#include <algorithm>
#include <cstdint>

using engine::Vector2;
using engine::Vector3;

bool Triangulate::TriangleIsClockwise(const Vector2& A, const Vector2& B, const Vector2& C) {
    // The cross product of AB and AC. For A (0,0), B (0,1), C (1,0) it is 0·0 − 1·1 = −1, a
    // clockwise turn.
    const float value = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
    return value <= 0;
}

bool Triangulate::TriangleContainsPoint(const Vector2& A, const Vector2& B, const Vector2& C, const Vector2& P) {
    // Each d tells on which side of one edge P lies (C to A, B to C, A to B). P is inside when all
    // three agree, and a zero fails both tests.
    const float d1 = (A.x - C.x) * (P.y - C.y) - (A.y - C.y) * (P.x - C.x);
    const float d2 = (C.x - B.x) * (P.y - B.y) - (C.y - B.y) * (P.x - B.x);
    const float d3 = (B.x - A.x) * (P.y - A.y) - (B.y - A.y) * (P.x - A.x);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

void Triangulate::Execute(const std::vector<Vector3>& vertices, int begin, int end, std::vector<int>& triangles) {
    const int n = end - begin;
    if (n == 3) {
        triangles.push_back(begin);
        triangles.push_back(begin + 1);
        triangles.push_back(begin + 2);
        return;
    }
    if (n < 3) return;

    // The removed flags, one per vertex of the range, and the vertices not yet removed packed together
    // for the containment scan; kept between calls so a rebuild does not allocate.
    static thread_local std::vector<uint8_t> removed;
    static thread_local std::vector<int> liveIndex;
    static thread_local std::vector<Vector2> livePoint;
    removed.assign(static_cast<size_t>(n), 0);
    liveIndex.clear();
    livePoint.clear();
    for (int p = begin; p < end; ++p) {
        liveIndex.push_back(p);
        livePoint.emplace_back(vertices[static_cast<size_t>(p)].x, vertices[static_cast<size_t>(p)].y);
    }
    auto isRemoved = [&](int index) { return removed[static_cast<size_t>(index - begin)] != 0; };
    auto xy = [&](int index) { return Vector2(vertices[static_cast<size_t>(index)].x, vertices[static_cast<size_t>(index)].y); };

    int live = n;
    int a = begin, b = begin + 1, c = begin + 2;
    // With n = 4 the budget is 12. When it runs out, the triangles already appended stay in the
    // output.
    int budget = 3 * n;
    while (true) {
        const Vector2 A = xy(a), B = xy(b), C = xy(c);
        bool ear = TriangleIsClockwise(A, B, C);
        if (ear) {
            // A point beyond the triangle's box cannot lie inside it: the box test only saves time.
            const float minX = std::min({A.x, B.x, C.x}), maxX = std::max({A.x, B.x, C.x});
            const float minY = std::min({A.y, B.y, C.y}), maxY = std::max({A.y, B.y, C.y});
            for (size_t k = 0; k < livePoint.size(); ++k) {
                const Vector2& v = livePoint[k];
                if (v.x < minX || v.x > maxX || v.y < minY || v.y > maxY) continue;
                const int p = liveIndex[k];
                // Corners are excluded by index. A different vertex at the same coordinates does
                // reach the test, but gives zeros there and does not block the ear.
                if (p == a || p == b || p == c) continue;
                if (TriangleContainsPoint(A, B, C, v)) {
                    ear = false;
                    break;
                }
            }
        }
        if (ear) {
            triangles.push_back(a);
            triangles.push_back(b);
            triangles.push_back(c);
            // The last three live vertices are the final triangle, so nothing needs removing: n =
            // 5 gives three triangles and two removals.
            if (live == 3) return;
            removed[static_cast<size_t>(b - begin)] = 1;
            --live;
            // liveIndex and livePoint are parallel lists, so the same position must be erased from
            // both.
            for (size_t k = 0; k < liveIndex.size(); ++k) {
                if (liveIndex[k] != b) continue;
                liveIndex.erase(liveIndex.begin() + static_cast<long>(k));
                livePoint.erase(livePoint.begin() + static_cast<long>(k));
                break;
            }
        } else {
            // After (0, 1, 2) fails, the next window is (1, 2, 3). After an ear a stays, and the
            // next window is (0, 2, 3).
            a = b;
        }
        b = c;
        // The next live index after c, wrapping at the end of the range.
        for (int tries = 0; tries < n; ++tries) {
            c = c + 1 == end ? begin : c + 1;
            if (!isRemoved(c)) break;
        }
        if (budget < 1) return;
        --budget;
    }
}
