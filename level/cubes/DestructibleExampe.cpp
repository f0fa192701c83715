/*
 * Space sends the circle's vertices to the cubes one after another, provided the circle reference
 * is set.
 */
#include "level/cubes/DestructibleExampe.h"

#include "engine/base/Log.h"
#include "engine/input/Input.h"

namespace Clipper {

void DestructibleExampe::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Space)) return;
    CircleClipper* circle = clipper.Get();
    if (!circle) {
        engine::LogError("DestructibleExampe " + name() + ": no clipper set; nothing to cut");
        return;
    }
    // A cube reference that reads null is skipped, so the remaining cubes are still cut.
    for (const engine::Ref<DestructibleCube>& cube : destructibleCubes)
        if (DestructibleCube* c = cube.Get()) c->Clip(circle->GetVertices());
}

}  // namespace Clipper
