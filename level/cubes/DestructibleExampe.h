#pragma once
// A keyboard demo: in the frame the space key goes down, every listed cube is clipped with a fresh
// circle from `clipper`.
#include <vector>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "level/cubes/CircleClipper.h"
#include "level/cubes/DestructibleCube.h"

namespace Clipper {

class DestructibleExampe : public engine::Component {
public:
    std::vector<engine::Ref<DestructibleCube>> destructibleCubes;
    engine::Ref<CircleClipper> clipper;

    void Update() override;
};

}  // namespace Clipper
