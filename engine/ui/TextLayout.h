#pragma once
// Lays a text out in a rectangle: explicit line breaks, word wrap at spaces, nine-way alignment.
// Pure measuring on the font's metrics, in pixels, y-down from the rectangle's upper left corner.
#include <string>
#include <vector>

#include "engine/ui/UiTypes.h"

namespace engine {

class Font;

struct TextLine {
    std::u32string text;
    float x = 0;         // left edge of the line's ink run
    float baseline = 0;  // y of the baseline
    float width = 0;
};

struct TextLayoutResult {
    std::vector<TextLine> lines;
    float lineHeight = 0;
    float width = 0;   // the widest line
    float height = 0;  // lines × line height
};

TextLayoutResult LayoutText(Font& font, const std::string& text, float pixelSize, Rect rect, TextAnchor anchor, bool wrap);
// Width of one line of text at a size, kerning included.
float MeasureLine(Font& font, const std::u32string& line, float pixelSize);

}  // namespace engine
