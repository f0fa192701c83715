/*
 * Keeps a list of the cameras that exist, picks the main one, and converts points between world,
 * viewport and screen. Everything rests on pixelRect, which fits the viewport to the current
 * screen size: its shape sets the visible width, and its offset separates screen points from
 * viewport points. The projection and the viewport conversions share the same half extents, so
 * they must change together.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/device/Screen.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
std::vector<Camera*>& List() {
    // Created on first use, so a camera constructed during static initialisation still finds it.
    static std::vector<Camera*> list;
    return list;
}
}  // namespace

Camera::Camera() { List().push_back(this); }
Camera::~Camera() {
    auto& l = List();
    // Keeps the order of the remaining cameras, which decides ties in main().
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

const std::vector<Camera*>& Camera::allCameras() { return List(); }

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : List()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

ScreenRect Camera::FitViewport(int screenWidth, int screenHeight, float minAspect, float maxAspect) {
    // A screen reported as 0 in size counts as 1 pixel, so the divisions stay finite.
    const float w = static_cast<float>(std::max(screenWidth, 1)), h = static_cast<float>(std::max(screenHeight, 1));
    const float shape = w / h;
    if (maxAspect > 0 && shape > maxAspect) {
        // Wider than allowed: full height, bars left and right, whole pixels so edges stay crisp.
        const float fw = std::max(1.0f, std::round(h * maxAspect));
        // A 2560×1080 screen with a maxAspect of 16/9 gets a width of 1920 at x 320. An odd gap
        // leaves its extra pixel on the right.
        return ScreenRect{std::floor((w - fw) * 0.5f), 0, fw, h};
    }
    if (minAspect > 0 && shape < minAspect) {
        const float fh = std::max(1.0f, std::round(w / minAspect));
        return ScreenRect{0, std::floor((h - fh) * 0.5f), w, fh};
    }
    return ScreenRect{0, 0, w, h};
}

ScreenRect Camera::pixelRect() const { return FitViewport(Screen::width(), Screen::height(), minAspect, maxAspect); }

ScreenRect Camera::mainPixelRect() {
    if (Camera* c = main()) return c->pixelRect();
    return ScreenRect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }
float Camera::aspect() const {
    const ScreenRect r = pixelRect();
    return r.width / std::max(r.height, 1.0f);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Quaternion r = transform ? transform->rotation() : Identity();
    const Vector3 p = transform ? transform->position() : Vector3(0);
    // Inverse of (translate p · rotate r).
    Matrix4x4 m = glm::mat4_cast(glm::inverse(r));
    // The offset has to be rotated too: an unrotated camera at z −10 sees the world origin at z
    // 10.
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
    // Needs a non-zero orthographicSize, and far different from near. At size 7 and aspect 2, x =
    // 14 lands on 1.
    m[0][0] = 1.0f / halfW;
    m[1][1] = 1.0f / halfH;
    m[2][2] = 2.0f / (f - n);
    m[3][2] = -(f + n) / (f - n);
    return m;
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
    const float halfH = orthographicSize, halfW = orthographicSize * aspect();
    // Maps 0..1 to −1..1 and then to world units, so 0.5 is the view's centre.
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
    const ScreenRect r = pixelRect();
    // Points over the bars are not clamped; they fall outside 0..1.
    return ViewportToWorldPoint({(s.x - r.x) / std::max(r.width, 1.0f), (s.y - r.y) / std::max(r.height, 1.0f), s.z});
}

Vector3 Camera::WorldToScreenPoint(const Vector3& w) const {
    const ScreenRect r = pixelRect();
    const Vector3 v = WorldToViewportPoint(w);
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

}  // namespace engine
