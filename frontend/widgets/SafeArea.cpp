/*
 * Every frame compares the safe area, screen size and orientation with the values kept from the
 * last fit, and refits only on a difference. The area travels in pixels, either straight from the
 * screen or scaled from a simulated device's fractions, and ApplySafeArea turns it into anchor
 * fractions of the layout rectangle. Refresh stores the size and orientation and ApplySafeArea
 * stores the area, so a change made to one half of that bookkeeping must fit the other.
 */
#include "frontend/widgets/SafeArea.h"

#include <charconv>
#include <string>

#include "engine/base/Log.h"
#include "engine/device/Application.h"
#include "engine/scene/GameObject.h"

namespace Utils {

namespace {
// Shortest text that reads back as the same float: 1870 as "1870", a fraction as "0.5".
std::string Num(float v) {
    // The shortest form of a float takes about 15 characters at most, so 32 are enough. to_chars
    // writes no terminator, hence the string built from its end pointer.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}
}  // namespace

SafeArea::SafeArea()
    : NSA_iPhoneX{{{0.0f, 0.041872f, 1.0f, 0.903941f}, {0.054187f, 0.056f, 0.891626f, 0.944f}}},
      NSA_iPhoneXsMax{{{0.0f, 0.037946f, 1.0f, 0.912946f}, {0.049107f, 0.050725f, 0.901786f, 0.949275f}}},
      NSA_Pixel3XL_LSL{{{0.0f, 0.0f, 1.0f, 0.94223f}, {0.0f, 0.0f, 0.94223f, 1.0f}}},
      NSA_Pixel3XL_LSR{{{0.0f, 0.0f, 1.0f, 0.94223f}, {0.05777f, 0.0f, 0.94223f, 1.0f}}} {}

void SafeArea::Awake() {
    Panel = GetComponent<engine::RectTransform>();
    if (!Panel) {
        engine::LogError("Cannot apply safe area - no RectTransform found on " + gameObject->name);
        engine::Destroy(gameObject);
        return;
    }
    Refresh();
}

void SafeArea::Update() { Refresh(); }

void SafeArea::Refresh() {
    // An object without a rectangle is on its way out (see Awake); nothing to fit.
    if (!Panel) return;
    const engine::ScreenRect r = GetSafeArea();
    const int32_t w = engine::Screen::width();
    const int32_t h = engine::Screen::height();
    const engine::ScreenOrientation o = engine::Screen::orientation();
    // LastOrientation starts empty, and an empty optional differs from every value, so the first
    // pass always applies an area.
    if (r != LastSafeArea || w != LastScreenSize[0] || h != LastScreenSize[1] || LastOrientation != o) {
        LastScreenSize = {w, h};
        LastOrientation = o;
        ApplySafeArea(r);
    }
}

engine::ScreenRect SafeArea::GetSafeArea() const {
    engine::ScreenRect area = engine::Screen::safeArea();
    if (!engine::Application::isEditor() || Sim == SimDevice::None) return area;
    const std::array<engine::ScreenRect, 2>* nsa = nullptr;
    switch (Sim) {
        case SimDevice::iPhoneX: nsa = &NSA_iPhoneX; break;
        case SimDevice::iPhoneXsMax: nsa = &NSA_iPhoneXsMax; break;
        case SimDevice::Pixel3XL_LSL: nsa = &NSA_Pixel3XL_LSL; break;
        case SimDevice::Pixel3XL_LSR: nsa = &NSA_Pixel3XL_LSR; break;
        default: return area;
    }
    const float sw = static_cast<float>(engine::Screen::width());
    const float sh = static_cast<float>(engine::Screen::height());
    // A square screen is not taller than wide, so it takes the second entry.
    const engine::ScreenRect& n = engine::Screen::height() > engine::Screen::width() ? (*nsa)[0] : (*nsa)[1];
    // Fractions become pixels: iPhoneX at 1125 by 2436 gives about x 0, y 102, width 1125, height
    // 2202.
    return {n.x * sw, n.y * sh, n.width * sw, n.height * sh};
}

void SafeArea::ApplySafeArea(engine::ScreenRect r) {
    // Kept before the axis overrides below, because Refresh compares it with the raw reading. An
    // overridden copy would differ every frame and cause a refit each time.
    LastSafeArea = r;
    const int32_t w = engine::Screen::width();
    const int32_t h = engine::Screen::height();
    if (!ConformX) {
        r.x = 0;
        r.width = static_cast<float>(w);
    }
    if (!ConformY) {
        r.y = 0;
        r.height = static_cast<float>(h);
    }
    engine::RectTransform* panel = Panel.Get();
    // The size test prevents a division by zero while the screen has no extent.
    if (panel && w >= 1 && h >= 1) {
        const engine::Vector2 size(static_cast<float>(w), static_cast<float>(h));
        const engine::Vector2 anchorMin = engine::Vector2(r.x, r.y) / size;
        const engine::Vector2 anchorMax = engine::Vector2(r.x + r.width, r.y + r.height) / size;
        // Negative anchors are dropped and the rectangle keeps its previous ones. For the example
        // of y 102 and height 2202 on 2436, the vertical anchors become about 0.042 and 0.946.
        if (anchorMin.x >= 0 && anchorMin.y >= 0 && anchorMax.x >= 0 && anchorMax.y >= 0) {
            panel->anchorMin = anchorMin;
            panel->anchorMax = anchorMax;
        }
    }
    if (Logging)
        engine::Log("New safe area applied to " + gameObject->name + ": x=" + Num(r.x) + ", y=" + Num(r.y) + ", w=" +
                    Num(r.width) + ", h=" + Num(r.height) + " on full extents w=" + std::to_string(w) +
                    ", h=" + std::to_string(h));
}

}  // namespace Utils
