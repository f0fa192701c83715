#pragma once
// A triangle mesh collider, rebuilt whenever code gives it a new mesh. Always static (it never becomes
// part of a moving body); an empty mesh leaves no collision object at all.
#include <vector>

#include "engine/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace engine {

class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    // Vertices in the object's local space; three indices per triangle. Out-of-range indices drop their
    // triangle (with an error line).
    void SetMesh(const std::vector<Vector3>& vertices, const std::vector<int>& indices);
    void ClearMesh();
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

    Vector3 ClosestPoint(const Vector3& p) const override;
    bool Contains(const Vector3&) const override { return false; }

protected:
    Bounds ComputeBounds() const override;
    bool KeepsBounds() const override { return false; }  // its mesh can be edited in place
    Key ShapeKey() const override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, btTransform& offset) const override;
    float ThinRadius(const Vector3&) const override { return 0; }
    bool CanBePartOfBody() const override { return false; }

private:
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
    int version_ = 0;
    // What the built shape points into (Bullet keeps pointers to these arrays).
    mutable std::vector<float> scaledVertices_;
    mutable std::vector<int> shapeIndices_;
    mutable std::unique_ptr<btTriangleIndexVertexArray> meshData_;
};

}  // namespace engine
