/*
 * Splits decoded text at newlines, wraps each paragraph if asked, then places the finished lines
 * by their measured widths. Wrapping and placement both go through MeasureLine, so a line that
 * passed the wrap test has the same width when it is aligned.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Font.h"

namespace engine {

float MeasureLine(Font& font, const std::u32string& line, float pixelSize) {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        w += font.Advance(line[i], pixelSize);
        // Kerning belongs to a pair, so the last character adds none.
        if (i + 1 < line.size()) w += font.Kerning(line[i], line[i + 1], pixelSize);
    }
    return w;
}

namespace {
// Breaks one paragraph into lines no wider than maxWidth at spaces; a word wider than the whole width
// stands on a line of its own (and overflows) rather than being cut.
void WrapParagraph(Font& font, const std::u32string& para, float size, float maxWidth, std::vector<std::u32string>& out) {
    std::u32string line;
    size_t i = 0;
    while (i < para.size()) {
        size_t j = para.find(U' ', i);
        if (j == std::u32string::npos) j = para.size();
        std::u32string word = para.substr(i, j - i);
        // An empty line takes the word without a space, so leading spaces vanish, while doubled
        // spaces inside a line survive as empty words.
        std::u32string candidate = line.empty() ? word : line + U' ' + word;
        if (!line.empty() && MeasureLine(font, candidate, size) > maxWidth) {
            out.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        i = j + 1;
    }
    // Runs for an empty paragraph too, which keeps blank lines.
    out.push_back(line);
}
}  // namespace

TextLayoutResult LayoutText(Font& font, const std::string& text, float pixelSize, Rect rect, TextAnchor anchor, bool wrap) {
    TextLayoutResult r;
    r.lineHeight = font.LineHeight(pixelSize);
    std::vector<std::u32string> lines;
    const std::u32string all = DecodeUtf8(text);
    size_t start = 0;
    while (true) {
        size_t nl = all.find(U'\n', start);
        std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        if (wrap && rect.width > 0)
            WrapParagraph(font, para, pixelSize, rect.width, lines);
        else
            lines.push_back(para);
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    const int a = static_cast<int>(anchor);
    // The enum runs row by row, three to a row: MiddleRight is 5, giving column 2 and row 1.
    const int column = a % 3, row = a / 3;
    r.height = r.lineHeight * static_cast<float>(lines.size());
    float top = rect.y;
    // Two lines of 20 in a rectangle at y 10, height 100: middle starts at 40, lower at 70. Text
    // taller than the rectangle starts above it.
    if (row == 1) top = rect.y + (rect.height - r.height) * 0.5f;
    if (row == 2) top = rect.y + rect.height - r.height;
    const float ascent = font.Ascent(pixelSize);
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLine l;
        l.text = lines[i];
        l.width = MeasureLine(font, l.text, pixelSize);
        l.x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - l.width) * 0.5f : rect.x + rect.width - l.width;
        l.baseline = top + r.lineHeight * static_cast<float>(i) + ascent;
        r.width = std::max(r.width, l.width);
        r.lines.push_back(std::move(l));
    }
    return r;
}

}  // namespace engine
