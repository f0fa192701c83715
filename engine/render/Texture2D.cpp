/*
 * Keeps a texture's pixels in CPU memory, four bytes each with the bottom row first, and finds
 * textures by resource path. Pixel writes go straight into the buffer but leave the version alone,
 * so a caller finishes a batch of edits with Apply to mark the change. A deferred texture has only
 * its size and a callback until a pixel is first needed. LoadAsset tries registered textures, then
 * built-in names, then the cache, and only then a PNG file.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "engine/base/Log.h"
#include "engine/render/RenderResources.h"
#include "engine/scene/Resources.h"

namespace engine {
namespace {
// Ids are not reused, so a release reported late cannot hit a newer texture.
std::atomic<uint64_t> g_nextTextureId{1};

// Clamps first, so out-of-range colours saturate instead of wrapping; 0.5 gives 127.5, which
// rounds to 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Holds strong references: a loaded texture lives at least until ClearCache.
std::map<std::string, std::shared_ptr<Texture2D>>& Cache() {
    static std::map<std::string, std::shared_ptr<Texture2D>> cache;
    return cache;
}
std::map<std::string, std::shared_ptr<Texture2D>>& Registered() {
    static std::map<std::string, std::shared_ptr<Texture2D>> reg;
    return reg;
}

std::shared_ptr<Texture2D> MakeChecker() {
    auto t = std::make_shared<Texture2D>(8, 8);
    // Integer division makes squares of 4 pixels: (1, 2) gives 0 + 0, white, and (5, 2) gives 1 +
    // 0, grey.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) t->SetPixel(x, y, ((x / 4 + y / 4) % 2) ? Color(0.85f, 0.85f, 0.85f) : Color::white());
    t->filterMode = FilterMode::Point;
    t->name = "Checker";
    t->Apply();
    return t;
}
}  // namespace

Texture2D::Texture2D(int width, int height, Color fill) : id_(g_nextTextureId++) {
    Reinitialize(width, height);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, fill);
}

Texture2D::~Texture2D() { RenderResources::ReleaseTexture(id_); }

// The 1 x 1 buffer is only a start; it is dropped and the real size set by hand, so width and
// height answer without drawing. The callback is stored after construction because Reinitialize
// clears it.
std::shared_ptr<Texture2D> Texture2D::Deferred(int width, int height, std::function<std::shared_ptr<Texture2D>()> draw) {
    auto t = std::make_shared<Texture2D>(1, 1);
    t->width_ = std::max(width, 1);
    t->height_ = std::max(height, 1);
    t->rgba_.clear();
    t->rgba_.shrink_to_fit();
    t->draw_ = std::move(draw);
    return t;
}

// Runs the stored callback at most once: it is moved out first, so a failure is not tried again.
// The result's buffer is taken over, so the callback should return a texture nobody else needs. No
// picture, or one of another size, leaves transparent black of the promised size.
void Texture2D::MakePixels() const {
    auto draw = std::move(draw_);
    draw_ = nullptr;
    std::shared_ptr<Texture2D> drawn = draw ? draw() : nullptr;
    if (drawn && drawn->width() == width_ && drawn->height() == height_) {
        rgba_ = std::move(drawn->mutableRgba());
    } else {
        LogError("Texture2D " + name + ": its drawing did not give a " + std::to_string(width_) + " x " + std::to_string(height_) + " picture");
        rgba_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    }
}

// Drops old pixels and any pending drawing. Sizes below 1 become 1, so the buffer is never empty
// afterwards.
void Texture2D::Reinitialize(int width, int height) {
    draw_ = nullptr;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    rgba_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    ++version_;
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    // Checked before the pending drawing, so a miss does not trigger it.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (draw_) MakePixels();
    // Widened before multiplying so big textures do not overflow int. With width 8, pixel (3, 2)
    // starts at byte (2 * 8 + 3) * 4 = 76.
    uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    if (draw_) MakePixels();
    const uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    // The count must match exactly; otherwise nothing is written.
    if (colors.size() != static_cast<size_t>(width_) * height_) {
        LogError("Texture2D " + name + ": SetPixels got " + std::to_string(colors.size()) + " colours for " +
                 std::to_string(width_) + " x " + std::to_string(height_));
        return;
    }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, colors[static_cast<size_t>(y) * width_ + x]);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.push_back(GetPixel(x, y));
    return out;
}

void Texture2D::Apply() { ++version_; }

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::string& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file has, matching our buffer.
    stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = file + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read the image");
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(w, h);
    // Files store the top row first; ours is the bottom row first.
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 4, our row 0 comes from file row 3 and our row 3 from file row 0.
    for (int y = 0; y < h; ++y) std::copy_n(data + static_cast<size_t>(h - 1 - y) * row, row, t->rgba_.begin() + y * row);
    stbi_image_free(data);
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> Texture2D::LoadAsset(const std::string& path, std::string& error) {
    // Looked up first, so a registered texture wins over a built-in or a file of the same path,
    // and its name need not pass the path check below.
    if (auto it = Registered().find(path); it != Registered().end()) return it->second;
    if (path == "Builtin/White") return white();
    if (path == "Builtin/Checker") {
        auto c = MakeChecker();
        c->assetPath = path;
        // Registering makes later calls return this same checker from the first lookup.
        Register(path, c);
        return c;
    }
    if (auto it = Cache().find(path); it != Cache().end()) return it->second;
    if (!Resources::IsSafePath(path)) {
        error = "texture " + path + ": not a resource path";
        return nullptr;
    }
    const std::string file = Resources::Resolve(path, ".png");
    if (file.empty()) {
        error = "texture " + path + ": no " + path + ".png under the content folders";
        return nullptr;
    }
    auto t = LoadPng(file, error);
    if (!t) return nullptr;
    t->name = path;
    t->assetPath = path;
    // Only successes are cached, so a failed path is tried again on the next call.
    Cache()[path] = t;
    return t;
}

// A second texture under the same path replaces the first for later loads; those already holding
// the old one keep it.
void Texture2D::Register(const std::string& path, std::shared_ptr<Texture2D> texture) {
    if (!texture) return;
    texture->assetPath = path;
    Registered()[path] = std::move(texture);
}

std::shared_ptr<Texture2D> Texture2D::white() {
    // One object shared by every caller, so editing it would show wherever white is used.
    static std::shared_ptr<Texture2D> w = [] {
        auto t = std::make_shared<Texture2D>(1, 1, Color::white());
        t->name = "White";
        t->assetPath = "Builtin/White";
        return t;
    }();
    return w;
}

// Registered textures stay. Current holders keep theirs, while the next load of a file path reads
// it again into a new object.
void Texture2D::ClearCache() { Cache().clear(); }

}  // namespace engine
