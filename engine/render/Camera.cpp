/*
 * Tracks every constructed camera and converts points between world, viewport and screen for an
 * orthographic view. The screen conversions go through the viewport ones, which share their half
 * extents with the projection matrix, so a change to one must be matched in the others.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/device/Screen.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
std::vector<Camera*>& List() {
    // Built on first use, so it exists before the first camera adds itself, even one constructed
    // during static initialisation.
    static std::vector<Camera*> list;
    return list;
}
}  // namespace

Camera::Camera() { List().push_back(this); }
Camera::~Camera() {
    auto& l = List();
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<Camera*>& Camera::allCameras() { return List(); }

// Disabled cameras are skipped. The earliest constructed camera with the tag wins, then the
// earliest enabled one, or null if there is none.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : List()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(pixelHeight(), 1)); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Quaternion r = transform ? transform->rotation() : Identity();
    const Vector3 p = transform ? transform->position() : Vector3(0);
    // Inverse of (translate p · rotate r).
    Matrix4x4 m = glm::mat4_cast(glm::inverse(r));
    // Rotation is undone after translation, so the offset is the rotated, negated position. An
    // unrotated camera at (0, 0, -10) sees the world origin at z 10.
    m[3] = Vector4(-(glm::inverse(r) * p), 1.0f);
    return m;
}

Matrix4x4 Camera::projectionMatrix() const {
    const float halfH = orthographicSize;
    const float halfW = orthographicSize * aspect();
    const float n = nearClipPlane, f = farClipPlane;
    // Camera space is already x right, y up, z into the screen, like GL's device coordinates: scale,
    // and map z from [n, f] to [−1, 1]. No axis flips, so nothing is mirrored.
    Matrix4x4 m(1.0f);
    m[0][0] = 1.0f / halfW;
    m[1][1] = 1.0f / halfH;
    // With n 1 and f 101 the scale is 0.02 and the offset -1.02, so z 1 maps to -1 and z 101 to 1.
    // The planes must differ.
    m[2][2] = 2.0f / (f - n);
    m[3][2] = -(f + n) / (f - n);
    return m;
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // Viewport x and y run from 0 to 1, and z is the depth in world units. With size 5 and aspect
    // 2, (1, 0.5, 10) becomes local (10, 0, 10).
    const Vector3 local{(v.x * 2 - 1) * halfW, (v.y * 2 - 1) * halfH, v.z};
    const Quaternion r = transform ? transform->rotation() : Identity();
    const Vector3 p = transform ? transform->position() : Vector3(0);
    return p + r * local;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& w) const {
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    const Vector3 local = Vector3(worldToCameraMatrix() * Vector4(w, 1.0f));
    return {(local.x / halfW + 1) * 0.5f, (local.y / halfH + 1) * 0.5f, local.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    return ViewportToWorldPoint({s.x / static_cast<float>(pixelWidth()), s.y / static_cast<float>(pixelHeight()), s.z});
}

Vector3 Camera::WorldToScreenPoint(const Vector3& w) const {
    const Vector3 v = WorldToViewportPoint(w);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

}  // namespace engine
