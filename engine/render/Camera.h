#pragma once
// An orthographic camera looking along its forward (+z unrotated), placed by its transform. The world is
// left-handed (x right, y up, +z away from the camera) and the picture is not mirrored: +x is drawn on
// the right, +y up, and a larger z along the view is farther away.
//
// Screen points are pixels from the bottom-left corner of the screen (x right, y up), with z the
// distance along the camera's forward from the camera.
#include <vector>

#include "engine/base/MathEx.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    // Half the visible height in world units.
    float orthographicSize = 7.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Cleared to when the sky gradient is off.
    Color backgroundColor{0.62f, 0.78f, 0.92f, 1};
    // The sky gradient behind everything: top of the screen to bottom.
    bool skyGradient = true;
    Color skyTop{0.43f, 0.66f, 0.90f, 1};
    Color skyBottom{0.86f, 0.92f, 0.97f, 1};

    // The first enabled camera on an active object tagged "MainCamera", else the first enabled camera;
    // null when there is none.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

    // From Screen (the window's drawable size, or the offscreen size).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World → camera space (x right, y up, z forward), ignoring the transform's scale.
    Matrix4x4 worldToCameraMatrix() const;
    // Camera space → clip space, for GL's normalised device coordinates (z −1 near, +1 far).
    Matrix4x4 projectionMatrix() const;

    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // Viewport points: 0..1 from the bottom left, z as for screen points.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
};

}  // namespace engine
