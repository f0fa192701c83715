#pragma once
// Limits the drawing (and the hits) of an object's children to the shape of its graphic: the graphic
// writes the stencil; children test equal (or, an inverted mask image, not equal).
#include "engine/scene/Component.h"

namespace engine {

class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

}  // namespace engine
