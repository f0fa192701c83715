/*
 * Gives graphics their shared access to the rectangle they are drawn in, their stencil test under
 * masks and their hit test.
 */
#include "engine/ui/Graphic.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    auto* rt = gameObject->GetComponent<RectTransform>();
    if (!rt) {
        // Once per graphic: a missing rectangle is a content fault, not a per-frame one.
        static thread_local const Graphic* lastWarned = nullptr;
        if (lastWarned != this) LogError("ui: " + gameObject->PathName() + " has a " + TypeName() + " but no RectTransform");
        lastWarned = this;
    }
    return rt;
}

UiStencil Graphic::RenderStencil(int maskDepth) const {
    UiStencil s;
    // At depth 2 only pixels whose stencil value is 2 pass; outside masks the defaults stand.
    if (maskDepth > 0) {
        s.comp = stencil::kEqual;
        s.ref = maskDepth;
    }
    return s;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    // Looked up directly, so a missing rectangle is a plain miss with no error line.
    auto* rt = gameObject->GetComponent<RectTransform>();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

}  // namespace engine
