/*
 * Holds mesh arrays and checks triangle indices against the vertices present at the time. Vertices
 * therefore go in before triangles, and normals are computed after both. Each mesh has its own id,
 * under which its render resources are released on destruction.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>

#include "engine/base/Log.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderResources.h"

namespace engine {
namespace {
// Atomic, so meshes built on different threads still get distinct ids. Counting starts at 1, which
// leaves 0 unused.
std::atomic<uint64_t> g_nextMeshId{1};
}

Mesh::Mesh() : id_(g_nextMeshId++) {}
Mesh::Mesh(std::string n) : name(std::move(n)), id_(g_nextMeshId++) {}
Mesh::~Mesh() { RenderResources::ReleaseMesh(id_); }

std::shared_ptr<Mesh> Mesh::LoadAsset(const std::string& path, std::string& error) {
    if (auto m = PrimitiveMesh::Get(path)) return m;
    error = "mesh " + path + ": not a primitive (Box, Sphere, Capsule, Cylinder, Quad)";
    return nullptr;
}

void Mesh::Clear() {
    vertices_.clear();
    uv_.clear();
    normals_.clear();
    triangles_.clear();
    bounds_ = Bounds{};
    ++version_;
}

// Triangles and bounds are left as they were. A shorter array can leave indices past its end,
// which IsDrawable detects.
void Mesh::SetVertices(const std::vector<Vector3>& vertices) {
    vertices_ = vertices;
    ++version_;
}

void Mesh::SetUVs(int channel, const std::vector<Vector2>& uvs) {
    if (channel != 0) {
        LogError("Mesh " + name + ": only uv channel 0 is kept, channel " + std::to_string(channel) + " ignored");
        return;
    }
    uv_ = uvs;
    ++version_;
}

void Mesh::SetNormals(const std::vector<Vector3>& normals) {
    normals_ = normals;
    ++version_;
}

// Every check runs before anything is stored, so a refused call leaves triangles, bounds and
// version alone. An empty list passes and removes all triangles.
template <class I> void Mesh::SetTrianglesImpl(const std::vector<I>& triangles, int submesh, bool calculateBounds) {
    if (submesh != 0) {
        LogError("Mesh " + name + ": only submesh 0 exists, SetTriangles(" + std::to_string(submesh) + ") ignored");
        return;
    }
    // Seven indices leave a remainder of 1 and are refused; six make two triangles.
    if (triangles.size() % 3 != 0) {
        LogError("Mesh " + name + ": " + std::to_string(triangles.size()) + " indices is not a whole number of triangles");
        return;
    }
    for (I i : triangles) {
        // The sign test matters for the int overload: a negative index must be caught before the
        // cast to size_t turns it into a huge value.
        if (i < 0 || static_cast<size_t>(i) >= vertices_.size()) {
            LogError("Mesh " + name + ": triangle index " + std::to_string(i) + " is out of range (" +
                     std::to_string(vertices_.size()) + " vertices)");
            return;
        }
    }
    triangles_.assign(triangles.begin(), triangles.end());
    if (calculateBounds) RecalculateBounds();
    ++version_;
}

void Mesh::SetTriangles(const std::vector<uint32_t>& t, int submesh, bool calculateBounds) { SetTrianglesImpl(t, submesh, calculateBounds); }
void Mesh::SetTriangles(const std::vector<int>& t, int submesh, bool calculateBounds) { SetTrianglesImpl(t, submesh, calculateBounds); }

void Mesh::RecalculateNormals() {
    normals_.assign(vertices_.size(), Vector3(0));
    // Stale indices would read and write outside the arrays in the loop below.
    if (!IsDrawable()) return;
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        const uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // Unnormalised: its length is twice the area, so large faces weigh more.
        const Vector3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        // A vertex shared by several triangles collects the sum of their face normals, which is
        // scaled to unit length at the end.
        normals_[a] += n;
        normals_[b] += n;
        normals_[c] += n;
    }
    for (auto& n : normals_) n = Normalized(n);
    ++version_;
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds{};
        return;
    }
    // Starting from the first vertex rather than zero keeps the origin out of the box when the
    // mesh lies away from it.
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

bool Mesh::IsDrawable() const {
    const size_t n = vertices_.size();
    return std::all_of(triangles_.begin(), triangles_.end(), [n](uint32_t i) { return i < n; });
}

}  // namespace engine
