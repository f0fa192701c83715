#pragma once
// A destructible wall: a rectangular face in the x–y plane, tiling.x by tiling.y world units, extruded
// 4 units along +z. Its shape is a list of integer polygons; every blast subtracts its circle with
// Clipper. After a cut, at most once per frame, the cube rebuilds the face mesh, the side walls (which
// are also its collider) and one line object along each cut edge.
#include <memory>
#include <utility>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "engine/base/MathEx.h"
#include "engine/base/Object.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"

namespace Clipper {

// A 2D integer vector (the cube's tiling). In files: [x, y].
struct Vector2Int {
    int x = 0;
    int y = 0;
};

class DestructibleCube : public engine::Component {
public:
    // One cut-edge polyline.
    struct PolygonEdge {
        ClipperLib::Path polygon;
        bool closed = false;
    };

    // Face width and height in world units; also sets the face texture's tiling.
    Vector2Int tiling{1, 1};
    // Shows the face (a MeshFilter and a MeshRenderer), at the cube's position, unrotated and unscaled.
    engine::Ref<engine::Transform> faceTransform;
    // A line template instantiated once per cut-edge polyline; it draws its points in its local space.
    engine::Prefab explosionEdgePrefab;
    // The side walls' collider; its object also carries a MeshFilter that shows them.
    engine::Ref<engine::MeshCollider> meshCollider;

    // The face's current outline or outlines (outer outlines counter-clockwise, holes clockwise, y up).
    ClipperLib::Paths polygons;

    void Awake() override;
    // The rebuild after the frame (once, however many blasts).
    void LateUpdate() override;
    void OnDestroy() override;

    // Subtracts the polygon from the face and marks the cube for a rebuild. A polygon with a non-finite
    // or out-of-range coordinate, or a clip that fails, leaves the face as it was (an error line).
    void Clip(const ClipperLib::Path& clipPolygon);

    // Read by tests and tools.
    bool dirty() const { return _dirty; }
    int rebuildCount() const { return _rebuildCount; }
    const std::shared_ptr<engine::Mesh>& faceMesh() const { return _faceMesh; }
    const std::shared_ptr<engine::Mesh>& edgeMesh() const { return _edgeMesh; }
    const std::vector<PolygonEdge>& finalEdges() const { return _finalEdges; }
    const std::vector<engine::Ref<engine::LineRenderer>>& allEdgeRenderers() const { return _allEdgeRenderers; }
    engine::Vector2 position() const { return _position; }

private:
    void ConstructMesh();
    void ConstructEdge();
    engine::LineRenderer* NewEdgeLine();
    // The outlines the face is triangulated from: holes are left open by cutting their outline into pieces.
    void BuildFaceOutlines();
    // Appends one outline's face vertices, uvs and triangles.
    void AddFaceOutline(const ClipperLib::Path& outline, int splits);
    static constexpr int kMaxFaceSplits = 6;

    engine::Ref<engine::MeshFilter> _faceMeshFilter;
    engine::Ref<engine::MeshRenderer> _faceMeshRenderer;
    std::shared_ptr<engine::Mesh> _faceMesh;
    std::vector<engine::Vector3> _faceVertexBuffer;
    std::vector<engine::Vector2> _faceUvBuffer;
    std::vector<int> _faceIndexBuffer;
    std::shared_ptr<engine::Mesh> _edgeMesh;
    std::vector<engine::Vector3> _edgeVertexBuffer;
    std::vector<int> _edgeIndexBuffer;
    engine::Vector2 _offset{0, 0};
    engine::Vector2 _size{0, 0};
    engine::Vector2 _position{0, 0};
    std::vector<engine::Ref<engine::LineRenderer>> _allEdgeRenderers;
    std::vector<engine::Ref<engine::LineRenderer>> _shownLines;
    std::vector<engine::Vector3> _edgePoints;
    bool _dirty = false;
    int _rebuildCount = 0;
    std::vector<PolygonEdge> _finalEdges;
    // The face outlines handed to the ear clipping (outlines with holes cut into hole-free pieces) and
    // their working lists, reused between rebuilds; only the first _faceOutlineCount outlines are current.
    ClipperLib::Paths _faceOutlines;
    size_t _faceOutlineCount = 0;
    std::vector<double> _areas;
    std::vector<int> _holeOwner;
    ClipperLib::Paths _subject;
    ClipperLib::Paths _pieces;
    std::vector<std::pair<ClipperLib::cInt, ClipperLib::cInt>> _cuts;
    std::vector<ClipperLib::cInt> _cutX;

    // The face's corners in polygon units, recomputed at the start of every cut-edge build.
    static inline ClipperLib::IntPoint currentLowerPoint;
    static inline ClipperLib::IntPoint currentUpperPoint;
};

}  // namespace Clipper
