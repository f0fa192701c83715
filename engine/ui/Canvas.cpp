#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Ui.h"

namespace engine {

float Canvas::scaleFactor() const {
    if (!scaleWithScreenSize || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const ScreenRect frame = Camera::mainPixelRect();
    const float w = frame.width, h = frame.height;
    if (w <= 0 || h <= 0) return 1.0f;
    // Blended in log space, so a screen twice as wide and half as tall as the reference scales by 1 at 0.5.
    const float t = Clamp01(matchWidthOrHeight);
    const float lw = std::log2(w / referenceResolution.x), lh = std::log2(h / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * t);
}

UiLayout Canvas::Layout() const {
    const float s = scaleFactor();
    // The main camera's viewport: the interface stands in the same frame as the world, bars and all.
    const ScreenRect frame = Camera::mainPixelRect();
    const float w = frame.width, h = frame.height;
    UiLayout l;
    l.origin = Vector2(frame.x + w * 0.5f, frame.y + h * 0.5f);
    l.scale = Vector2(s, s);
    l.rect = Rect(-w / s * 0.5f, -h / s * 0.5f, w / s, h / s);
    return l;
}

bool Canvas::isRootCanvas() const {
    GameObject* p = gameObject->parentObject();
    return !p || !p->GetComponentInParent<Canvas>();
}

void Canvas::OnEnable() { Ui::AddCanvas(this); }
void Canvas::OnDisable() { Ui::RemoveCanvas(this); }

}  // namespace engine
