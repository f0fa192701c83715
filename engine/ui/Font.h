#pragma once
// A TrueType face (through stb_truetype) with a glyph atlas made at run time: glyphs are rasterised
// the first time a size asks for them and packed into one coverage texture per face.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ui/UiTypes.h"

namespace engine {

class Font {
public:
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // The interface's faces, loaded once; null (with an error line, once) when the file is missing.
    static Font* Default(bool bold);
    // Null with `error` set when the file is not a readable font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
    ~Font();

    // Metrics at a pixel size (the em height in pixels).
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative: below the baseline
    float LineHeight(float pixelSize) const;
    float Advance(char32_t cp, float pixelSize) const;
    float Kerning(char32_t a, char32_t b, float pixelSize) const;

    struct Glyph {
        Rect uv;              // in the atlas, 0..1, y-down
        Vector2 offset;       // of the bitmap's upper left corner from the pen, y-down
        Vector2 size;         // bitmap size in pixels
        bool empty = true;    // a space: nothing to draw
    };
    // Rasterises on first use; the atlas texture's version changes when it does.
    const Glyph& GetGlyph(char32_t cp, int pixelSize);
    const std::shared_ptr<UiTexture>& atlas() const { return atlas_; }
    const std::string& path() const { return path_; }

private:
    Font() = default;
    float Scale(float pixelSize) const;
    bool Pack(int w, int h, int& x, int& y);

    std::string path_;
    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::shared_ptr<UiTexture> atlas_;
    std::map<std::pair<char32_t, int>, Glyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
};

// UTF-8 to code points; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(const std::string& s);

}  // namespace engine
