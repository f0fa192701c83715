/*
 * Measures the frame rate in Update and draws it in OnGUI through DrawText. The two meet only in
 * fps, which changes once per interval, so the text holds steady between measurements.
 */
#include "core/ShowFPS.h"

#include <cmath>

#include "engine/async/Time.h"
#include "engine/device/Screen.h"

namespace Utils {

namespace {
constexpr int kTextSize = 50;
// The outline is four one-pixel copies, which only frame the white text when they are its size.
constexpr int kOutlineSize = kTextSize;
}  // namespace

std::unique_ptr<engine::GuiStyle> ShowFPS::whiteStyle;
std::unique_ptr<engine::GuiStyle> ShowFPS::blackStyle;

void ShowFPS::Update() {
    counter += engine::Time::deltaTime();
    frames += 1;
    if (counter >= 1.0f) {
        // Dividing by the time really elapsed accounts for the overshoot past one second: 61
        // frames in 1.02 seconds give about 59.8. The overshoot is therefore not carried into the
        // next interval.
        fps = static_cast<float>(frames) / counter;
        counter = 0;
        frames = 0;
    }
}

std::string ShowFPS::Label() const {
    // Halves round away from zero, as the "0" number format does.
    return "FPS: " + std::to_string(std::lround(fps));
}

void ShowFPS::OnGUI() {
    // The rate is 0 until the first interval completes, so nothing is drawn before then.
    if (fps > 0) DrawText(Label(), engine::TextAnchor::UpperCenter, 15, 15);
}

void ShowFPS::DrawText(const std::string& text, engine::TextAnchor anchor, int offsetX, int offsetY) {
    if (text.empty()) return;
    if (!whiteStyle || !blackStyle) {
        auto make = [](engine::Color colour, int size) {
            auto s = std::make_unique<engine::GuiStyle>();
            s->normal = engine::GuiStyleState{};
            s->normal.textColor = colour;
            s->fontStyle = engine::FontStyle::Bold;
            s->wordWrap = true;
            s->fontSize = size;
            return s;
        };
        whiteStyle = make(engine::Color(1, 1, 1, 1), kTextSize);
        blackStyle = make(engine::Color(0, 0, 0, 1), kOutlineSize);
    }
    // The styles are shared by all calls, so the alignment is set each time.
    whiteStyle->alignment = anchor;
    blackStyle->alignment = anchor;
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    // The offsets are margins on both sides: a 1920 by 1080 screen with offsets of 15 gives a
    // rectangle 1890 by 1050.
    const engine::Rect r(static_cast<float>(offsetX), static_cast<float>(offsetY), w - 2.0f * offsetX, h - 2.0f * offsetY);
    const float moves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& m : moves) engine::Gui::Label(engine::Rect(r.x + m[0], r.y + m[1], r.width, r.height), text, *blackStyle);
    // Drawn last, so the white text covers the middle of the black copies.
    engine::Gui::Label(r, text, *whiteStyle);
}

}  // namespace Utils
