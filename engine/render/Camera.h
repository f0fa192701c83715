#pragma once
// An orthographic camera looking along its forward (+z unrotated), placed by its transform. The world is
// left-handed (x right, y up, +z away from the camera) and the picture is not mirrored: +x is drawn on
// the right, +y up, and a larger z along the view is farther away.
//
// Screen points are pixels from the bottom-left corner of the screen (x right, y up), with z the
// distance along the camera's forward from the camera.
//
// The camera draws into its viewport: the whole screen, unless the screen's shape (width / height)
// lies outside [minAspect, maxAspect], when it is the largest centred rectangle of the nearest shape
// inside, with black bars left and right (a wider screen) or above and below (a taller one). The
// orthographic size always spans the viewport's height, so a level shows the same height of world
// on every window. The UI's canvases are laid out in the main camera's viewport too.
#include <vector>

#include "engine/base/MathEx.h"
#include "engine/device/Screen.h"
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
    // Narrowest and widest shapes (width / height) the viewport takes; 0 leaves that side open.
    float minAspect = 0;
    float maxAspect = 0;

    // The first enabled camera on an active object tagged "MainCamera", else the first enabled camera;
    // null when there is none.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

    // The viewport in screen pixels (the window's drawable size, or the offscreen size, less the bars).
    ScreenRect pixelRect() const;
    // The viewport of the main camera, the whole screen when there is none.
    static ScreenRect mainPixelRect();
    // Where a viewport of these shape limits lies on a screen of this size.
    static ScreenRect FitViewport(int screenWidth, int screenHeight, float minAspect, float maxAspect);
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World → camera space (x right, y up, z forward), ignoring the transform's scale.
    Matrix4x4 worldToCameraMatrix() const;
    // Camera space → clip space, for GL's normalised device coordinates (z −1 near, +1 far).
    Matrix4x4 projectionMatrix() const;

    // Screen points are of the whole screen; the viewport's offset is taken into account.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    // Viewport points: 0..1 from the bottom left, z as for screen points.
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
};

}  // namespace engine
