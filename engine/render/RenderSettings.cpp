/*
 * Keeps one process-wide lighting state behind static getters and setters. Getters return copies,
 * so changing a result does not change the scene.
 */
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {
const Vector3 kDefaultDirection = Normalized({0.4f, -0.75f, 0.5f});
constexpr Color kDefaultLight{0.62f, 0.6f, 0.56f, 1};
constexpr Color kDefaultAmbient{0.44f, 0.46f, 0.52f, 1};
struct State {
    Vector3 direction = kDefaultDirection;
    Color light = kDefaultLight;
    Color ambient = kDefaultAmbient;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

Vector3 RenderSettings::lightDirection() { return S().direction; }
void RenderSettings::SetLightDirection(const Vector3& d) {
    const Vector3 n = Normalized(d);
    // Input whose normalized form is the zero vector is ignored and the previous direction stays.
    if (n != Vector3(0)) S().direction = n;
}
Color RenderSettings::lightColor() { return S().light; }
void RenderSettings::SetLightColor(const Color& c) { S().light = c; }
Color RenderSettings::ambientLight() { return S().ambient; }
void RenderSettings::SetAmbientLight(const Color& c) { S().ambient = c; }
// A fresh State takes its member defaults, so all three values go back together.
void RenderSettings::Reset() { S() = State{}; }

}  // namespace engine
