/*
 * Turns a label call into one TextDraw on the renderer kept in a function-local static. SetTarget
 * has to run before Label; with a null target or empty text nothing is drawn.
 */
#include "engine/ui/Gui.h"

#include "engine/ui/UiRenderer.h"

namespace engine {

namespace {
UiRenderer*& Target() {
    static UiRenderer* target = nullptr;
    return target;
}
}  // namespace

void Gui::SetTarget(UiRenderer* renderer) { Target() = renderer; }

void Gui::Label(const Rect& rect, const std::string& text, const GuiStyle& style) {
    UiRenderer* r = Target();
    if (!r || text.empty()) return;
    TextDraw d;
    d.text = text;
    d.rect = rect;
    // A negative size also falls back to the default.
    d.pixelSize = static_cast<float>(style.fontSize > 0 ? style.fontSize : kDefaultFontSize);
    d.bold = style.fontStyle == FontStyle::Bold;
    d.wrap = style.wordWrap;
    d.anchor = style.alignment;
    d.color = style.normal.textColor;
    r->DrawText(d);
}

}  // namespace engine
