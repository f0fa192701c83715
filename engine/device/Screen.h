#pragma once
// The screen as the game sees it: size in pixels and dpi, the safe area and the orientation. The
// window (or a test) sets them.
namespace engine {

// A rectangle in screen pixels, origin at the bottom left.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);

    // The part of the screen free of notches and rounded corners: the whole window on a desktop,
    // unless a test (or a device backend) sets one.
    static ScreenRect safeArea();
    static void SetSafeArea(const ScreenRect& area);
    static void ClearSafeArea();

    // The game is played upright; a test may say otherwise.
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
};

}  // namespace engine
