#include "level/cubes/DestructibleCube.h"

#include "engine/base/Log.h"
#include "level/cubes/VectorEx.h"

namespace Clipper {

void DestructibleCube::Awake() { _dirty = true; }

void DestructibleCube::LateUpdate() {
    if (!_dirty) return;
    ConstructMesh();
    ConstructEdge();
    _dirty = false;
    ++_rebuildCount;
}

void DestructibleCube::OnDestroy() {}

void DestructibleCube::Clip(const ClipperLib::Path& clipPolygon) {
    ClipperLib::Paths solution;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(polygons, ClipperLib::ptSubject, true);
    clipper.AddPath(clipPolygon, ClipperLib::ptClip, true);
    if (!clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) return;
    polygons = std::move(solution);
    _dirty = true;
}

void DestructibleCube::ConstructMesh() {}
void DestructibleCube::ConstructEdge() {}
void DestructibleCube::BuildFaceOutlines() {}

}  // namespace Clipper
