/*
 * Generates the primitive meshes in code, centred on the origin. Box and Quad place their corners
 * directly, while the round shapes describe a profile that Lathe revolves around the y axis. Both
 * ways collect vertices and triangles in a Builder, which settles the winding from the normals and
 * then fills the Mesh. Create builds a new mesh on each call; Get keeps one per name and shares
 * it.
 */
#include "engine/render/PrimitiveMesh.h"

#include <cmath>
#include <map>

namespace engine {
namespace {

struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<uint32_t> t;

    // Returns the new vertex's index for use in Tri. The three arrays grow together, so one index
    // addresses position, normal and uv.
    uint32_t Add(const Vector3& p, const Vector3& normal, const Vector2& u) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(u);
        return static_cast<uint32_t>(v.size() - 1);
    }
    // Orders the corners so the face is front-facing from outside (its vertex normals say where that is).
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        const Vector3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        // A negative dot product means the winding faces against the normals, and swapping two
        // corners reverses it. Callers can therefore pass corners in either order, but their
        // vertices must have been added first.
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        t.insert(t.end(), {a, b, c});
    }
    std::shared_ptr<Mesh> Finish(const std::string& name) {
        auto m = std::make_shared<Mesh>(name);
        m->assetPath = name;
        m->SetVertices(v);
        m->SetNormals(n);
        m->SetUVs(0, uv);
        m->SetTriangles(t);
        return m;
    }
};

// One point of the outline that Lathe revolves. Two points at the same place with different
// normals make a hard edge.
struct ProfilePoint {
    float r, y;  // radius from the y axis, height
    float nr, ny;  // outward normal in the (radius, y) plane
};

// Revolves a bottom-to-top profile around the y axis. Consecutive points at the same place only split
// normals (a hard edge), so no band is built between them.
std::shared_ptr<Mesh> Lathe(const std::string& name, const std::vector<ProfilePoint>& profile, int segments) {
    Builder b;
    const int cols = segments + 1;  // the seam column is doubled so uv can wrap
    // These bounds scale v to 0..1, so the profile must be non-empty and its first and last
    // heights must differ.
    const float yMin = profile.front().y, yMax = profile.back().y;
    for (size_t j = 0; j < profile.size(); ++j) {
        const ProfilePoint& p = profile[j];
        for (int s = 0; s < cols; ++s) {
            const float phi = 2.0f * 3.14159265358979f * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(phi), si = std::sin(phi);
            b.Add({p.r * c, p.y, p.r * si}, Normalized({p.nr * c, p.ny, p.nr * si}),
                  {static_cast<float>(s) / static_cast<float>(segments), (p.y - yMin) / (yMax - yMin)});
        }
    }
    // Vertices were added one profile point after another, cols per point. With 24 segments cols
    // is 25, so column 3 of point 2 is vertex 2 * 25 + 3 = 53.
    auto at = [cols](size_t j, int s) { return static_cast<uint32_t>(j * cols + s); };
    for (size_t j = 0; j + 1 < profile.size(); ++j) {
        const ProfilePoint &p = profile[j], &q = profile[j + 1];
        if (p.r == q.r && p.y == q.y) continue;
        for (int s = 0; s < segments; ++s) {
            // On the axis a whole ring shrinks to one point, so each segment needs one triangle
            // there; the second would have no area.
            if (p.r == 0) {
                b.Tri(at(j, s), at(j + 1, s), at(j + 1, s + 1));
            } else if (q.r == 0) {
                b.Tri(at(j, s), at(j, s + 1), at(j + 1, s));
            } else {
                b.Tri(at(j, s), at(j + 1, s), at(j + 1, s + 1));
                b.Tri(at(j, s), at(j + 1, s + 1), at(j, s + 1));
            }
        }
    }
    return b.Finish(name);
}

// Points of a half circle of radius 0.5 from latitude lat0 to lat1 (radians), centred at height cy.
void Arc(std::vector<ProfilePoint>& out, float cy, float lat0, float lat1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float lat = lat0 + (lat1 - lat0) * static_cast<float>(i) / static_cast<float>(steps);
        float r = 0.5f * std::cos(lat);
        // The cosine of a float half pi is not exactly zero, and Lathe compares the radius with 0
        // exactly.
        if (std::fabs(r) < 1e-6f) r = 0;  // exact poles, so they are recognised as such
        out.push_back({r, cy + 0.5f * std::sin(lat), std::cos(lat), std::sin(lat)});
    }
}

constexpr float kHalfPi = 1.5707963267948966f;

}  // namespace

std::shared_ptr<Mesh> PrimitiveMesh::Box() {
    Builder b;
    // For each face: its normal and two in-face axes.
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& nrm : normals) {
        // The formula for side faces would give a zero vector for a vertical normal, so top and
        // bottom use the x axis instead.
        const Vector3 u = std::fabs(nrm.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(-nrm.z, 0, nrm.x);
        const Vector3 w = glm::cross(nrm, u);
        const Vector3 c = nrm * 0.5f;
        // Each face gets its own four vertices, 24 in all, because corners shared between faces
        // could not hold separate flat normals.
        const uint32_t i0 = b.Add(c - u * 0.5f - w * 0.5f, nrm, {0, 0});
        const uint32_t i1 = b.Add(c + u * 0.5f - w * 0.5f, nrm, {1, 0});
        const uint32_t i2 = b.Add(c + u * 0.5f + w * 0.5f, nrm, {1, 1});
        const uint32_t i3 = b.Add(c - u * 0.5f + w * 0.5f, nrm, {0, 1});
        b.Tri(i0, i1, i2);
        b.Tri(i0, i2, i3);
    }
    return b.Finish("Box");
}

std::shared_ptr<Mesh> PrimitiveMesh::Sphere(int segments, int rings) {
    std::vector<ProfilePoint> p;
    // At least two steps are needed: with one, both points would be poles and the sphere would
    // have no surface.
    Arc(p, 0, -kHalfPi, kHalfPi, std::max(rings, 2));
    return Lathe("Sphere", p, std::max(segments, 3));
}

std::shared_ptr<Mesh> PrimitiveMesh::Capsule(int segments, int ringsPerCap) {
    std::vector<ProfilePoint> p;
    // The lower arc ends at radius 0.5, height -0.5, and the upper one begins at radius 0.5,
    // height 0.5. The band Lathe builds between them is the straight side, for a total height of
    // 2.
    Arc(p, -0.5f, -kHalfPi, 0, std::max(ringsPerCap, 1));
    Arc(p, 0.5f, 0, kHalfPi, std::max(ringsPerCap, 1));
    return Lathe("Capsule", p, std::max(segments, 3));
}

std::shared_ptr<Mesh> PrimitiveMesh::Cylinder(int segments) {
    // Bottom cap, side and top cap, with each rim point listed twice. Of the five point pairs
    // Lathe skips the two coincident ones, leaving three bands and sharp rims.
    const std::vector<ProfilePoint> p = {
        {0, -1, 0, -1}, {0.5f, -1, 0, -1}, {0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}, {0.5f, 1, 0, 1}, {0, 1, 0, 1},
    };
    return Lathe("Cylinder", p, std::max(segments, 3));
}

std::shared_ptr<Mesh> PrimitiveMesh::Quad() {
    Builder b;
    // The quad faces -z. Corners i0, i1, i2 wind towards +z, so Tri swaps the last two of each
    // triangle.
    const Vector3 n{0, 0, -1};
    const uint32_t i0 = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
    const uint32_t i1 = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
    const uint32_t i2 = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
    const uint32_t i3 = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
    b.Tri(i0, i1, i2);
    b.Tri(i0, i2, i3);
    return b.Finish("Quad");
}

// Names are case-sensitive, and an unknown one gives null. "Cube" yields a mesh named "Box".
std::shared_ptr<Mesh> PrimitiveMesh::Create(const std::string& name) {
    if (name == "Box" || name == "Cube") return Box();
    if (name == "Sphere") return Sphere();
    if (name == "Capsule") return Capsule();
    if (name == "Cylinder") return Cylinder();
    if (name == "Quad") return Quad();
    return nullptr;
}

// The cache is keyed by the requested name, so "Box" and "Cube" hold two separate meshes. Everyone
// who asks for a name gets the same object, so a change to it shows everywhere. Failed lookups are
// not stored.
std::shared_ptr<Mesh> PrimitiveMesh::Get(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Mesh>> shared;
    if (auto it = shared.find(name); it != shared.end()) return it->second;
    auto m = Create(name);
    if (m) shared[name] = m;
    return m;
}

}  // namespace engine
