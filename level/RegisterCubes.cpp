/*
 * Registers the cube components under their file names and teaches the registry to read, write and
 * copy the whole-number pair used for a cube's tiling. The FieldTraits specialisation must stay
 * above the function that registers tiling, because it has to be declared before its first use.
 */
#include "level/RegisterCubes.h"

#include "engine/scene/Registry.h"
#include "level/cubes/CircleClipper.h"
#include "level/cubes/CubeFaceTexture.h"
#include "level/cubes/DestructibleCube.h"
#include "level/cubes/DestructibleExampe.h"

namespace engine {

// A cube's tiling in files: [x, y], whole numbers.
template <> struct FieldTraits<Clipper::Vector2Int> {
    // Both elements are checked before either is stored, so a refused value leaves v unchanged.
    // [2, 3] gives x 2 and y 3, while [2.0, 3] fails because 2.0 is parsed as a floating-point
    // number.
    static bool Read(const nlohmann::json& j, Clipper::Vector2Int& v, ReadContext& ctx) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
            return ctx.Fail("expected [x, y] whole numbers");
        v.x = j[0].get<int>();
        v.y = j[1].get<int>();
        return true;
    }
    // Two numbers in braces become a JSON array, the form Read accepts.
    static nlohmann::json Write(const Clipper::Vector2Int& v) { return {v.x, v.y}; }
    static void Copy(const Clipper::Vector2Int& s, Clipper::Vector2Int& d, const CloneMap&) { d = s; }
};

}  // namespace engine

void RegisterCubeComponents() {
    using namespace Clipper;
    CubeFaceTexture::Register();
    engine::Reflect<CircleClipper>("CircleClipper").Field("radius", &CircleClipper::radius).Field("segmentCount", &CircleClipper::segmentCount);
    engine::Reflect<DestructibleCube>("DestructibleCube")
        .Field("tiling", &DestructibleCube::tiling)
        .Field("faceTransform", &DestructibleCube::faceTransform)
        .Field("explosionEdgePrefab", &DestructibleCube::explosionEdgePrefab)
        .Field("meshCollider", &DestructibleCube::meshCollider);
    engine::Reflect<DestructibleExampe>("DestructibleExampe")
        .Field("destructibleCubes", &DestructibleExampe::destructibleCubes)
        .Field("clipper", &DestructibleExampe::clipper);
}
