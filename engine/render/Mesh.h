#pragma once
// A triangle mesh built from vertex, uv and index arrays (32-bit indices, one submesh). Meshes are
// shared through std::shared_ptr; every change bumps `version()` so a backend re-uploads only what changed.
// Winding: a triangle is front-facing when its corners run clockwise as seen from outside, which makes
// cross(b - a, c - a) point outward in this left-handed world.
#include "engine/physics/Bounds.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/MathEx.h"

namespace engine {

class Mesh {
public:
    Mesh();
    explicit Mesh(std::string name);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // By resource path: a primitive name ("Box", "Sphere", "Capsule", "Cylinder", "Quad") gives the shared
    // primitive; anything else is an error (meshes are otherwise built by code).
    static std::shared_ptr<Mesh> LoadAsset(const std::string& path, std::string& error);

    std::string name;
    std::string assetPath;
    // Flat shading (one normal per face, the low-poly look) unless switched off; then vertex normals are used.
    bool flatShading = true;

    void Clear();
    // A hint that the mesh is rebuilt often; kept for callers, the backend streams every mesh the same way.
    void MarkDynamic() { dynamic_ = true; }
    bool isDynamic() const { return dynamic_; }

    void SetVertices(const std::vector<Vector3>& vertices);
    // Channel 0 only; another channel is refused with an error line.
    void SetUVs(int channel, const std::vector<Vector2>& uvs);
    void SetNormals(const std::vector<Vector3>& normals);
    // Indices must name existing vertices and come in threes; otherwise the call is refused with an error
    // line and the mesh keeps its old triangles.
    void SetTriangles(const std::vector<uint32_t>& triangles, int submesh = 0, bool calculateBounds = true);
    void SetTriangles(const std::vector<int>& triangles, int submesh = 0, bool calculateBounds = true);
    // Area-weighted face normals averaged at each vertex.
    void RecalculateNormals();
    void RecalculateBounds();

    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector2>& uv() const { return uv_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const Bounds& bounds() const { return bounds_; }

    // True when every index names a vertex (vertices may shrink after the triangles were set).
    bool IsDrawable() const;
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }

private:
    template <class I> void SetTrianglesImpl(const std::vector<I>& triangles, int submesh, bool calculateBounds);
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uv_;
    std::vector<Vector3> normals_;
    std::vector<uint32_t> triangles_;
    Bounds bounds_;
    bool dynamic_ = false;
    uint64_t id_ = 0;
    uint64_t version_ = 1;
};

}  // namespace engine
