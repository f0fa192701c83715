#include "level/cubes/DestructibleCube.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/GameObject.h"
#include "level/cubes/Triangulate.h"
#include "level/cubes/VectorEx.h"

namespace Clipper {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;
using engine::Vector2;
using engine::Vector3;

namespace {

// The walls run from the face (z 0) to its back.
constexpr float kDepth = 4.0f;

std::string Describe(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

bool IsUnrotatedAndUnscaled(const engine::Transform& t) {
    const engine::Quaternion q = t.rotation();
    const Vector3 s = t.lossyScale();
    const bool unrotated = std::fabs(q.w) >= 1.0f - 1e-6f;
    const bool unscaled = std::fabs(s.x - 1) <= 1e-6f && std::fabs(s.y - 1) <= 1e-6f && std::fabs(s.z - 1) <= 1e-6f;
    return unrotated && unscaled;
}

// Whether the hole lies inside the outline: its first point that is not on the outline decides.
bool HoleInside(const Path& hole, const Path& outline) {
    for (const IntPoint& p : hole) {
        const int r = ClipperLib::PointInPolygon(p, outline);
        if (r != -1) return r == 1;
    }
    return false;
}

}  // namespace

void DestructibleCube::Awake() {
    const Vector2 h(static_cast<float>(tiling.x) * 0.5f, static_cast<float>(tiling.y) * 0.5f);
    _offset = -h;
    _size = 2.0f * h;
    const Vector3 world = transform->position();
    _position = Vector2(world.x, world.y);

    if (!IsUnrotatedAndUnscaled(*transform))
        engine::LogError("DestructibleCube " + gameObject->PathName() + ": a destructible cube must be unrotated and unscaled, not rotation " +
                         Describe(transform->eulerAngles()) + " and scale " + Describe(transform->lossyScale()) +
                         "; its cuts will not line up with its face");

    // The square, counter-clockwise with y up: (h.x, −h.y), (h.x, h.y), (−h.x, h.y), (−h.x, −h.y).
    const Vector3 corners[4] = {{-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}};
    Path square;
    bool inRange = true;
    for (const Vector3& corner : corners) {
        const Vector3 p = transform->TransformPoint(corner);
        inRange = inRange && VectorEx::InPolygonRange(p);
        square.push_back(VectorEx::ToVector2i(p));
    }
    std::reverse(square.begin(), square.end());
    polygons.clear();
    if (inRange)
        polygons.push_back(std::move(square));
    else
        engine::LogError("DestructibleCube " + gameObject->PathName() + ": its face at " + Describe(world) +
                         " lies outside the polygon range; the cube has no face");

    if (engine::Transform* face = faceTransform.Get()) {
        _faceMeshFilter = face->gameObject->GetComponent<engine::MeshFilter>();
        _faceMeshRenderer = face->gameObject->GetComponent<engine::MeshRenderer>();
        if (!IsUnrotatedAndUnscaled(*face))
            engine::LogError("DestructibleCube " + gameObject->PathName() + ": its face object must be unrotated and unscaled");
    } else {
        engine::LogError("DestructibleCube " + gameObject->PathName() + ": no faceTransform set; the face is not drawn");
    }
    if (engine::MeshRenderer* renderer = _faceMeshRenderer.Get()) {
        engine::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        block.SetVector("_MainTex_ST", engine::Vector4(2.0f * static_cast<float>(tiling.x), 2.0f * static_cast<float>(tiling.y), 0, 0));
        renderer->SetPropertyBlock(block);
    }

    _faceMesh = std::make_shared<engine::Mesh>("DestructibleCube face");
    _faceMesh->MarkDynamic();
    if (engine::MeshFilter* filter = _faceMeshFilter.Get()) filter->sharedMesh = _faceMesh;

    _edgeMesh = std::make_shared<engine::Mesh>("DestructibleCube walls");
    _edgeMesh->MarkDynamic();
    if (engine::MeshCollider* collider = meshCollider.Get()) {
        collider->ClearMesh();
        if (auto* filter = collider->gameObject->GetComponent<engine::MeshFilter>()) filter->sharedMesh = _edgeMesh;
        if (!IsUnrotatedAndUnscaled(*collider->transform))
            engine::LogError("DestructibleCube " + gameObject->PathName() + ": its collider object must be unrotated and unscaled");
    } else {
        engine::LogError("DestructibleCube " + gameObject->PathName() + ": no meshCollider set; the walls do not collide");
    }

    _dirty = true;
}

void DestructibleCube::LateUpdate() {
    if (!_dirty) return;
    ConstructMesh();
    ConstructEdge();
    _dirty = false;
    ++_rebuildCount;
}

void DestructibleCube::OnDestroy() {
    // Hand the buffers' memory back with the cube.
    _faceVertexBuffer = {};
    _faceUvBuffer = {};
    _faceIndexBuffer = {};
    _edgeVertexBuffer = {};
    _edgeIndexBuffer = {};
    _faceOutlines = {};
}

void DestructibleCube::Clip(const Path& clipPolygon) {
    // Fewer than three points clip nothing (the library would leave the polygon out).
    if (clipPolygon.size() < 3) return;
    for (const IntPoint& p : clipPolygon) {
        if (!VectorEx::InPolygonRange(p)) {
            engine::LogError("DestructibleCube " + gameObject->PathName() + ": the clip polygon has a point (" + std::to_string(p.X) + ", " +
                             std::to_string(p.Y) + ") outside the polygon range; clip skipped, the cube stays as it was");
            return;
        }
    }
    Paths solution;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(polygons, ClipperLib::ptSubject, true);
        clipper.AddPath(clipPolygon, ClipperLib::ptClip, true);
        if (!clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) {
            engine::LogError("DestructibleCube " + gameObject->PathName() + ": the clip failed; the cube stays as it was");
            return;
        }
    } catch (const std::exception& e) {
        engine::LogError("DestructibleCube " + gameObject->PathName() + ": the clip failed (" + e.what() + "); the cube stays as it was");
        return;
    } catch (...) {
        engine::LogError("DestructibleCube " + gameObject->PathName() + ": the clip failed; the cube stays as it was");
        return;
    }
    polygons.swap(solution);
    _dirty = true;
}

void DestructibleCube::BuildFaceOutlines() {
    // Outer outlines are counter-clockwise (positive area), holes clockwise. An outline without holes goes
    // to the ear clipping as it is. An outline with holes is first cut into hole-free pieces along one
    // vertical line through each hole (a line through a hole turns it into a notch on both sides), so the
    // ear clipping leaves every hole open.
    const size_t count = polygons.size();
    _areas.resize(count);
    for (size_t i = 0; i < count; ++i) _areas[i] = ClipperLib::Area(polygons[i]);
    _holeOwner.assign(count, -1);
    for (size_t i = 0; i < count; ++i) {
        if (_areas[i] >= 0 || polygons[i].size() < 3) continue;
        // The smallest outline around the hole owns it.
        int best = -1;
        for (size_t o = 0; o < count; ++o) {
            if (_areas[o] <= 0 || (best >= 0 && _areas[o] >= _areas[static_cast<size_t>(best)])) continue;
            if (HoleInside(polygons[i], polygons[o])) best = static_cast<int>(o);
        }
        _holeOwner[i] = best;
    }

    _faceOutlineCount = 0;
    auto emit = [&](const Path& outline) {
        if (_faceOutlineCount < _faceOutlines.size())
            _faceOutlines[_faceOutlineCount] = outline;  // reuses the slot's memory
        else
            _faceOutlines.push_back(outline);
        ++_faceOutlineCount;
    };
    for (size_t o = 0; o < count; ++o) {
        if (_areas[o] < 0) continue;
        _subject.clear();
        _cuts.clear();
        for (size_t h = 0; h < count; ++h) {
            if (_holeOwner[h] != static_cast<int>(o)) continue;
            _subject.push_back(polygons[h]);
            ClipperLib::cInt lo = polygons[h][0].X, hi = lo;
            for (const IntPoint& p : polygons[h]) lo = std::min(lo, p.X), hi = std::max(hi, p.X);
            _cuts.push_back({lo, hi});
        }
        if (_subject.empty()) {
            emit(polygons[o]);
            continue;
        }
        // As few lines as pass through every hole: holes whose x-ranges overlap share a line in the middle
        // of the overlap (a line strictly inside a hole's x-range passes through the hole).
        std::sort(_cuts.begin(), _cuts.end());
        _cutX.clear();
        ClipperLib::cInt lo = _cuts[0].first, hi = _cuts[0].second;
        for (size_t k = 1; k <= _cuts.size(); ++k) {
            if (k < _cuts.size()) {
                const ClipperLib::cInt a = std::max(lo, _cuts[k].first), b = std::min(hi, _cuts[k].second);
                if (b - a >= 2) {
                    lo = a, hi = b;
                    continue;
                }
            }
            _cutX.push_back(lo + (hi - lo) / 2);
            if (k < _cuts.size()) lo = _cuts[k].first, hi = _cuts[k].second;
        }
        _subject.push_back(polygons[o]);
        ClipperLib::cInt minX = polygons[o][0].X, maxX = minX, minY = polygons[o][0].Y, maxY = minY;
        for (const IntPoint& p : polygons[o]) {
            minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
        }
        const size_t before = _faceOutlineCount;
        bool cut = true;
        for (size_t s = 0; s <= _cutX.size() && cut; ++s) {
            const ClipperLib::cInt left = s == 0 ? minX - 1 : _cutX[s - 1];
            const ClipperLib::cInt right = s == _cutX.size() ? maxX + 1 : _cutX[s];
            const Path strip = {{left, minY - 1}, {right, minY - 1}, {right, maxY + 1}, {left, maxY + 1}};
            _pieces.clear();
            try {
                ClipperLib::Clipper clipper;
                clipper.AddPaths(_subject, ClipperLib::ptSubject, true);
                clipper.AddPath(strip, ClipperLib::ptClip, true);
                cut = clipper.Execute(ClipperLib::ctIntersection, _pieces, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            } catch (const std::exception&) {
                cut = false;
            }
            for (const Path& piece : _pieces)
                if (cut && ClipperLib::Area(piece) > 0) emit(piece);
        }
        if (!cut) {
            engine::LogWarning("DestructibleCube " + gameObject->PathName() + ": the face around a hole could not be cut; the face covers it");
            _faceOutlineCount = before;
            emit(polygons[o]);
        }
    }
}

void DestructibleCube::AddFaceOutline(const Path& outline, int splits) {
    // Written last to first, which turns the library's counter-clockwise outlines clockwise: the winding
    // the ear clipping takes as ears; the triangles face a camera that looks along +z.
    const int m = static_cast<int>(outline.size());
    const int begin = static_cast<int>(_faceVertexBuffer.size());
    const Vector2 invSize(1.0f / _size.x, 1.0f / _size.y);
    for (int j = m - 1; j >= 0; --j) {
        const Vector3 w = VectorEx::ToVector3f(outline[static_cast<size_t>(j)]);
        _faceVertexBuffer.emplace_back(w.x - _position.x, w.y - _position.y, 0);
        // From the world point, so the texture is anchored to the world.
        _faceUvBuffer.emplace_back((w.x - _offset.x) * invSize.x, (w.y - _offset.y) * invSize.y);
    }
    const size_t indicesBefore = _faceIndexBuffer.size();
    Triangulate::Execute(_faceVertexBuffer, begin, begin + m, _faceIndexBuffer);
    // A finished ear clipping gives m − 2 triangles. When its pass budget ran out first, the outline is
    // cut in two at the middle of its x-range and each half is triangulated on its own.
    const size_t triangles = (_faceIndexBuffer.size() - indicesBefore) / 3;
    if (m <= 3 || triangles == static_cast<size_t>(m - 2) || splits <= 0) return;
    ClipperLib::cInt minX = outline[0].X, maxX = minX, minY = outline[0].Y, maxY = minY;
    for (const IntPoint& p : outline) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    }
    if (maxX - minX < 2) return;
    const ClipperLib::cInt middle = minX + (maxX - minX) / 2;
    Paths halves[2];
    for (int side = 0; side < 2; ++side) {
        const ClipperLib::cInt left = side == 0 ? minX - 1 : middle, right = side == 0 ? middle : maxX + 1;
        const Path strip = {{left, minY - 1}, {right, minY - 1}, {right, maxY + 1}, {left, maxY + 1}};
        try {
            ClipperLib::Clipper clipper;
            clipper.AddPath(outline, ClipperLib::ptSubject, true);
            clipper.AddPath(strip, ClipperLib::ptClip, true);
            if (!clipper.Execute(ClipperLib::ctIntersection, halves[side], ClipperLib::pftNonZero, ClipperLib::pftNonZero)) return;
        } catch (const std::exception&) {
            return;  // keep what the ear clipping gave
        }
    }
    _faceIndexBuffer.resize(indicesBefore);
    _faceVertexBuffer.resize(static_cast<size_t>(begin));
    _faceUvBuffer.resize(static_cast<size_t>(begin));
    for (const Paths& half : halves)
        for (const Path& piece : half)
            if (ClipperLib::Area(piece) > 0) AddFaceOutline(piece, splits - 1);
}

void DestructibleCube::ConstructMesh() {
    // The face: each outline ear-clipped on its own.
    BuildFaceOutlines();
    _faceVertexBuffer.clear();
    _faceUvBuffer.clear();
    _faceIndexBuffer.clear();
    _faceMesh->Clear();
    for (size_t i = 0; i < _faceOutlineCount; ++i) AddFaceOutline(_faceOutlines[i], kMaxFaceSplits);
    _faceMesh->SetVertices(_faceVertexBuffer);
    _faceMesh->SetUVs(0, _faceUvBuffer);
    _faceMesh->SetTriangles(_faceIndexBuffer, 0, true);

    // The side walls: a quad between z 0 and z 4 along every outline segment, holes included.
    size_t total = 0;
    for (const Path& polygon : polygons) total += polygon.size();
    _edgeVertexBuffer.resize(2 * total);
    _edgeIndexBuffer.clear();
    _edgeMesh->Clear();
    int e = 0;
    for (const Path& polygon : polygons) {
        const int m = static_cast<int>(polygon.size());
        for (int j = 0; j < m; ++j) {
            const Vector3 w = VectorEx::ToVector3f(polygon[static_cast<size_t>(j)]);
            _edgeVertexBuffer[static_cast<size_t>(e)] = Vector3(w.x - _position.x, w.y - _position.y, 0);
            _edgeVertexBuffer[static_cast<size_t>(e + 1)] = Vector3(w.x - _position.x, w.y - _position.y, kDepth);
            const int next = j < m - 1 ? e + 2 : e + 2 - 2 * m;
            _edgeIndexBuffer.insert(_edgeIndexBuffer.end(), {next, e + 1, e, next + 1, e + 1, next});
            e += 2;
        }
    }
    _edgeMesh->SetVertices(_edgeVertexBuffer);
    _edgeMesh->SetTriangles(_edgeIndexBuffer, 0, true);
    // The collider takes the new shape.
    if (engine::MeshCollider* collider = meshCollider.Get()) collider->SetMesh(_edgeVertexBuffer, _edgeIndexBuffer);
}

void DestructibleCube::ConstructEdge() {
    currentLowerPoint = VectorEx::ToVector2i(_position + Vector2(-static_cast<float>(tiling.x), -static_cast<float>(tiling.y)) * 0.5f);
    currentUpperPoint = VectorEx::ToVector2i(_position + Vector2(static_cast<float>(tiling.x), static_cast<float>(tiling.y)) * 0.5f);
    auto onSquare = [](const IntPoint& p) {
        return p.X == currentLowerPoint.X || p.X == currentUpperPoint.X || p.Y == currentLowerPoint.Y || p.Y == currentUpperPoint.Y;
    };

    // One polyline per run of points off the square, with the on-square point before and after it.
    _finalEdges.clear();
    for (const Path& polygon : polygons) {
        const size_t m = polygon.size();
        const size_t first = _finalEdges.size();
        PolygonEdge edge;
        bool inRun = false;
        for (size_t j = 0; j < m; ++j) {
            const IntPoint& p = polygon[j];
            if (onSquare(p)) {
                if (inRun) {
                    edge.polygon.push_back(p);
                    _finalEdges.push_back(std::move(edge));
                    edge = PolygonEdge{};
                }
                inRun = false;
                continue;
            }
            if (!inRun) edge.polygon.push_back(polygon[(j + m - 1) % m]);
            edge.polygon.push_back(p);
            if (j == m - 1) {
                if (onSquare(polygon[0])) {
                    edge.polygon.push_back(polygon[0]);
                } else if (_finalEdges.size() > first) {
                    // The run goes on past the last point into this polygon's first polyline.
                    const Path& head = _finalEdges[first].polygon;
                    edge.polygon.insert(edge.polygon.end(), head.begin(), head.end());
                    _finalEdges.erase(_finalEdges.begin() + static_cast<long>(first));
                }
                _finalEdges.push_back(std::move(edge));
                edge = PolygonEdge{};
            }
            inRun = true;
        }
    }

    // One line object per polyline, under the cube. The objects already shown are refilled in order
    // (making one from the template costs far more than the rebuild itself); new ones are made for the
    // extra polylines and the ones left over are destroyed (removed at the end of the frame).
    size_t next = 0;
    _shownLines.clear();
    for (const PolygonEdge& edge : _finalEdges) {
        engine::LineRenderer* line = nullptr;
        while (!line && next < _allEdgeRenderers.size()) line = _allEdgeRenderers[next++].Get();
        if (!line) line = NewEdgeLine();
        if (!line) continue;
        line->transform->SetLocalPosition(Vector3(0, 0, 0));
        _edgePoints.clear();
        for (const IntPoint& p : edge.polygon) {
            const Vector3 w = VectorEx::ToVector3f(p);
            _edgePoints.emplace_back(w.x - _position.x, w.y - _position.y, 0);
        }
        line->SetPositionCount(static_cast<int>(_edgePoints.size()));
        line->loop = edge.closed;
        line->SetPositions(_edgePoints);
        _shownLines.push_back(line);
    }
    for (; next < _allEdgeRenderers.size(); ++next)
        if (engine::LineRenderer* l = _allEdgeRenderers[next].Get()) engine::Destroy(l->gameObject);
    _allEdgeRenderers.swap(_shownLines);
}

engine::LineRenderer* DestructibleCube::NewEdgeLine() {
    engine::GameObject* object = explosionEdgePrefab ? engine::Instantiate(explosionEdgePrefab, transform) : nullptr;
    engine::LineRenderer* line = object ? object->GetComponent<engine::LineRenderer>() : nullptr;
    if (!line) {
        engine::LogError("DestructibleCube " + gameObject->PathName() + ": explosionEdgePrefab makes no line; the cut edge is not drawn");
        if (object) engine::Destroy(object);
    }
    return line;
}

}  // namespace Clipper
