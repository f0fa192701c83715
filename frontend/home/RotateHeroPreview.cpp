/*
 * Turns the object by the drag's horizontal movement: an axis reading of 2 gives -30 degrees.
 */
#include "frontend/home/RotateHeroPreview.h"

#include "engine/input/Input.h"
#include "engine/scene/Transform.h"

void RotateHeroPreview::OnMouseDrag() {
    if (!rotateActive) return;
    const float a = engine::Input::GetAxis("Mouse X");
    transform->Rotate(engine::Vector3(0.0f, -RotateSpeed * a, 0.0f));
}
