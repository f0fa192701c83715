#pragma once
// Spins its object about the local vertical axis while a press that began over its collider is dragged:
// a drag to the right turns it by a negative angle.
#include "engine/scene/Component.h"

class RotateHeroPreview : public engine::Component {
public:
    // Degrees per unit of the horizontal pointer axis ("Mouse X").
    static constexpr float RotateSpeed = 15.0f;

    // Set in the template; nothing in code changes it.
    bool rotateActive = true;

    void OnMouseDrag() override;
};
