/*
 * Loads TrueType faces and serves their metrics and glyph bitmaps, and decodes the text that is
 * drawn with them. Load keeps the file's bytes and sets up an empty atlas; GetGlyph looks in the
 * glyph map first, and on a miss reserves room through Pack, draws into the atlas and raises its
 * version. The metrics are stored in font units and scaled on each call. The define below emits
 * the stb_truetype function bodies, so it must appear in just one source file of the program.
 */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "engine/ui/Font.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr int kAtlasSize = 1024;
}

struct Font::Info {
    stbtt_fontinfo font;
};

// Defined here because destroying info_ needs the complete Info type, which the header only
// declares.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font());
    f->path_ = path;
    // stb_truetype keeps a pointer into these bytes, so data_ must stay unchanged for as long as
    // info_ is used.
    f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->info_ = std::make_unique<Info>();
    const int offset = f->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
        error = "not a TrueType font: " + path;
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f->info_->font, &f->ascent_, &f->descent_, &f->lineGap_);
    f->atlas_ = std::make_shared<UiTexture>();
    f->atlas_->width = f->atlas_->height = kAtlasSize;
    f->atlas_->channels = 1;
    f->atlas_->pixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    f->atlas_->version = 1;
    return f;
}

Font* Font::Default(bool bold) {
    struct Slot {
        std::unique_ptr<Font> font;
        bool tried = false;
    };
    static Slot slots[2];
    Slot& s = slots[bold ? 1 : 0];
    if (!s.tried) {
        // Set before loading, so a missing file is not opened again on later calls.
        s.tried = true;
        std::string error;
        s.font = Load(bold ? kBoldPath : kRegularPath, error);
        if (!s.font && !bold) s.font = Load(kBoldPath, error);  // one face is better than no text
        if (!s.font) LogError("ui: " + error);
    }
    return s.font.get();
}

float Font::Scale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info_->font, pixelSize); }
float Font::Ascent(float pixelSize) const { return ascent_ * Scale(pixelSize); }
float Font::Descent(float pixelSize) const { return descent_ * Scale(pixelSize); }
// Descent is negative, so subtracting it adds: 1900, -500 and a gap of 0 make 2400 units, which is
// 37.5 pixels at size 32 with 2048 units per em.
float Font::LineHeight(float pixelSize) const { return (ascent_ - descent_ + lineGap_) * Scale(pixelSize); }

float Font::Advance(char32_t cp, float pixelSize) const {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info_->font, static_cast<int>(cp), &advance, &lsb);
    return advance * Scale(pixelSize);
}

float Font::Kerning(char32_t a, char32_t b, float pixelSize) const {
    return stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(a), static_cast<int>(b)) * Scale(pixelSize);
}

bool Font::Pack(int w, int h, int& x, int& y) {
    // A bitmap this large would not fit even in an empty atlas.
    if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
    // Shelves fill left to right with a texel between glyphs. At shelfX_ 930 a width of 100 needs
    // 1031, so a new shelf opens; from y 1 with height 30 it starts at y 32.
    if (shelfX_ + w + 1 > kAtlasSize) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const Font::Glyph& Font::GetGlyph(char32_t cp, int pixelSize) {
    auto key = std::make_pair(cp, pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph g;
    const float scale = Scale(static_cast<float>(pixelSize));
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info_->font, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        int ax = 0, ay = 0;
        if (!Pack(w, h, ax, ay)) {
            // A full atlas starts over: the glyphs still needed are rasterised again as they are asked for.
            LogWarning("ui: glyph atlas full, starting it over");
            // This ends the references returned earlier, and the areas behind their uv get reused.
            glyphs_.clear();
            std::fill(atlas_->pixels.begin(), atlas_->pixels.end(), 0);
            shelfX_ = shelfY_ = 1;
            shelfH_ = 0;
            // Stored as empty, so asking again is answered from the map.
            if (!Pack(w, h, ax, ay)) return glyphs_[key] = g;
        }
        // The atlas width is passed as the stride, so the bitmap is drawn straight into its place.
        stbtt_MakeCodepointBitmap(&info_->font, &atlas_->pixels[static_cast<size_t>(ay) * kAtlasSize + ax], w, h, kAtlasSize,
                                  scale, scale, static_cast<int>(cp));
        ++atlas_->version;
        const float inv = 1.0f / kAtlasSize;
        g.uv = Rect(ax * inv, ay * inv, w * inv, h * inv);
        g.offset = Vector2(static_cast<float>(x0), static_cast<float>(y0));
        g.size = Vector2(static_cast<float>(w), static_cast<float>(h));
        g.empty = false;
    }
    return glyphs_[key] = g;
}

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length. C3 A9 has length 2: C3 leaves 3, and 3
        // shifted by 6 joined with 29 hex gives U+00E9.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the string is replaced byte by byte.
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // After a bad continuation only the lead byte is consumed, so C3 followed by A yields
        // U+FFFD and then A.
        i += ok ? len : 1;
    }
    return out;
}

}  // namespace engine
