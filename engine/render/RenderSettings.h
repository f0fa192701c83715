#pragma once
// The scene's lighting, set globally: one directional light and a soft ambient term.
#include "engine/base/MathEx.h"

namespace engine {

class RenderSettings {
public:
    // The direction the light travels, in world space (the default comes from the upper left, in front).
    static Vector3 lightDirection();
    static void SetLightDirection(const Vector3& direction);
    static Color lightColor();  // already scaled by its intensity
    static void SetLightColor(const Color& c);
    static Color ambientLight();
    static void SetAmbientLight(const Color& c);
    // Back to the defaults (tests).
    static void Reset();
};

}  // namespace engine
