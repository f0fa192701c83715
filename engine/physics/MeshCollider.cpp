#include "engine/physics/MeshCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/base/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// Meshes up to this size get no bounding-volume tree: walking a few hundred triangles per query is
// cheaper than building a tree each time a wall is cut.
constexpr size_t kTreeFromTriangles = 1024;

// A triangle mesh without a tree: nothing to build, each query tests every triangle's box.
class TriangleSoupShape : public btTriangleMeshShape {
public:
    explicit TriangleSoupShape(btStridingMeshInterface* mesh) : btTriangleMeshShape(mesh) {
        // Bullet's ray and sweep tests take TRIANGLE_MESH_SHAPE_PROXYTYPE for a tree shape, and its contact
        // algorithm takes the custom concave type for a distance field; this concave type, which Bullet
        // itself never special-cases, takes their generic per-triangle paths.
        m_shapeType = FAST_CONCAVE_MESH_PROXYTYPE;
    }
    const char* getName() const override { return "TRIANGLESOUP"; }
};

}  // namespace

MeshCollider::MeshCollider() = default;

// Leave the world while the triangle arrays the shape points into still exist.
MeshCollider::~MeshCollider() { ReleasePhysics(); }

void MeshCollider::SetMesh(const std::vector<Vector3>& vertices, const std::vector<int>& indices) {
    vertices_ = vertices;
    indices_.clear();
    indices_.reserve(indices.size());
    if (indices.size() % 3 != 0)
        LogError("MeshCollider.SetMesh: " + std::to_string(indices.size()) + " indices is not whole triangles on " +
                 (gameObject ? gameObject->PathName() : std::string("?")));
    size_t dropped = 0;
    // Testing t + 2 < size also works for an empty list, where size - 2 would wrap round. Leftover
    // indices are ignored: 7 of them give two triangles.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        const int n = static_cast<int>(vertices.size());
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        indices_.insert(indices_.end(), {a, b, c});
    }
    if (dropped)
        LogError("MeshCollider.SetMesh: " + std::to_string(dropped) + " triangles with indices out of range dropped on " +
                 (gameObject ? gameObject->PathName() : std::string("?")));
    ++version_;
    MarkShapeChanged();
}

void MeshCollider::ClearMesh() { SetMesh({}, {}); }

// Ten floats cannot hold a mesh, so the version stands in for its contents.
Collider::Key MeshCollider::ShapeKey() const { return {static_cast<float>(version_), 0, 0, 0, 0, 0, 0, 0, 0, 0}; }

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vector3& scale, btTransform& offset) const {
    offset.setIdentity();
    meshData_.reset();
    if (indices_.size() < 3) return nullptr;
    const Vector3 s = transform->lossyScale();  // signed: a mirrored object mirrors its mesh
    (void)scale;
    scaledVertices_.resize(vertices_.size() * 3);
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const btVector3 v(vertices_[i].x * s.x, vertices_[i].y * s.y, vertices_[i].z * s.z);
        scaledVertices_[3 * i] = v.x();
        scaledVertices_[3 * i + 1] = v.y();
        scaledVertices_[3 * i + 2] = v.z();
        lo.setMin(v);
        hi.setMax(v);
    }
    shapeIndices_ = indices_;
    meshData_ = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(shapeIndices_.size() / 3), shapeIndices_.data(),
                                                             static_cast<int>(3 * sizeof(int)), static_cast<int>(vertices_.size()),
                                                             scaledVertices_.data(), static_cast<int>(3 * sizeof(float)));
    // The box is known already; Bullet would otherwise find it by walking the triangles six times.
    meshData_->setPremadeAabb(lo, hi);
    if (shapeIndices_.size() / 3 < kTreeFromTriangles) return std::make_unique<TriangleSoupShape>(meshData_.get());
    return std::make_unique<btBvhTriangleMeshShape>(meshData_.get(), true);
}

Bounds MeshCollider::ComputeBounds() const {
    if (indices_.empty()) return Bounds(transform->position(), Vector3(0.0f));
    Vector3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (int i : indices_) {
        const Vector3 w = transform->TransformPoint(vertices_[static_cast<size_t>(i)]);
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
    }
    return Bounds::FromMinMax(mn, mx);
}

// The nearest point of the bounds: enough for the explosion and dust placement that ask for it.
Vector3 MeshCollider::ClosestPoint(const Vector3& p) const { return bounds().ClosestPoint(p); }

}  // namespace engine
