#pragma once
// The circular clip polygon of a blast: a regular polygon with its corners on a circle around the
// component's world position, in the cubes' integer polygon space.
#include <polyclipping/clipper.hpp>

#include "engine/scene/Component.h"

namespace Clipper {

class CircleClipper : public engine::Component {
public:
    float radius = 1;
    int segmentCount = 20;

    // A fresh list on every call: segmentCount corners, starting at the bottom and running clockwise
    // (y up). Empty, with an error line, when the position or radius cannot be expressed in polygon units.
    ClipperLib::Path GetVertices() const;
};

}  // namespace Clipper
