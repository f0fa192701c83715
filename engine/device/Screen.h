#pragma once
// The screen as the game sees it: size in pixels and dpi. The window (or a test) sets them.
namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
};

}  // namespace engine
