#include "level/cubes/Triangulate.h"

#include <cstdint>

using engine::Vector2;
using engine::Vector3;

bool Triangulate::TriangleIsClockwise(const Vector2& A, const Vector2& B, const Vector2& C) {
    const float value = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
    return value <= 0;
}

bool Triangulate::TriangleContainsPoint(const Vector2& A, const Vector2& B, const Vector2& C, const Vector2& P) {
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

    // The removed flags, one per vertex of the range; kept between calls so a rebuild does not allocate.
    static thread_local std::vector<uint8_t> removed;
    removed.assign(static_cast<size_t>(n), 0);
    auto isRemoved = [&](int index) { return removed[static_cast<size_t>(index - begin)] != 0; };
    auto xy = [&](int index) { return Vector2(vertices[static_cast<size_t>(index)].x, vertices[static_cast<size_t>(index)].y); };

    int live = n;
    int a = begin, b = begin + 1, c = begin + 2;
    int budget = 3 * n;
    while (true) {
        const Vector2 A = xy(a), B = xy(b), C = xy(c);
        bool ear = TriangleIsClockwise(A, B, C);
        if (ear) {
            for (int p = begin; p < end; ++p) {
                if (isRemoved(p) || p == a || p == b || p == c) continue;
                if (TriangleContainsPoint(A, B, C, xy(p))) {
                    ear = false;
                    break;
                }
            }
        }
        if (ear) {
            triangles.push_back(a);
            triangles.push_back(b);
            triangles.push_back(c);
            if (live == 3) return;
            removed[static_cast<size_t>(b - begin)] = 1;
            --live;
        } else {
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
