/*
 * Keeps the screen's facts in process-wide variables, at first a 540 by 960 portrait screen at 160
 * dpi.
 */
#include "engine/device/Screen.h"

#include <optional>

namespace engine {
namespace {
int g_width = 540;
int g_height = 960;
float g_dpi = 160.0f;
std::optional<ScreenRect> g_safeArea;
ScreenOrientation g_orientation = ScreenOrientation::Portrait;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
// Each side is checked by itself: SetSize(0, 720) keeps the width and sets the height to 720.
void Screen::SetSize(int width, int height) {
    if (width > 0) g_width = width;
    if (height > 0) g_height = height;
}
void Screen::SetDpi(float dpi) {
    if (dpi > 0) g_dpi = dpi;
}

ScreenRect Screen::safeArea() {
    if (g_safeArea) return *g_safeArea;
    // Computed on each call, so it follows a later SetSize; an area that was set stays as it is
    // until replaced or cleared.
    return ScreenRect{0, 0, static_cast<float>(g_width), static_cast<float>(g_height)};
}
void Screen::SetSafeArea(const ScreenRect& area) { g_safeArea = area; }
void Screen::ClearSafeArea() { g_safeArea.reset(); }

ScreenOrientation Screen::orientation() { return g_orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) { g_orientation = orientation; }

}  // namespace engine
