#pragma once
// A 2D RGBA texture kept on the CPU (so headless runs and tests can read it) and uploaded by the GL
// backend whenever Apply() bumps its version. Pixel (0, 0) is the bottom-left corner, rows go up, the
// same way uv (0, 0) is the bottom left. PNG files are read with stb_image; procedural textures are
// drawn by code with SetPixel(s) and registered under a name so materials can refer to them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/MathEx.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture2D {
public:
    // A width × height texture filled with `fill`; sizes below 1 become 1.
    Texture2D(int width, int height, Color fill = Color::white());
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // By resource path: a registered procedural texture ("Builtin/White", "Builtin/Checker", or one
    // given to Register), else <root>/<path>.png. Cached: one instance per path.
    static std::shared_ptr<Texture2D> LoadAsset(const std::string& path, std::string& error);
    // Reads a PNG file; null with `error` set when it cannot be read.
    static std::shared_ptr<Texture2D> LoadPng(const std::string& file, std::string& error);
    // Makes a texture drawn by code loadable by name.
    static void Register(const std::string& path, std::shared_ptr<Texture2D> texture);
    // A width × height texture whose pixels `draw` makes the first time anything reads or writes them
    // (uploads included): a run that never draws it (headless) never pays for them. `draw` returns a
    // texture of the same size whose pixels are taken over.
    static std::shared_ptr<Texture2D> Deferred(int width, int height, std::function<std::shared_ptr<Texture2D>()> draw);
    bool pixelsMade() const { return !draw_; }
    static std::shared_ptr<Texture2D> white();
    static void ClearCache();

    std::string name;
    std::string assetPath;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    int width() const { return width_; }
    int height() const { return height_; }
    // Out-of-range coordinates are ignored (set) or read as clear (get).
    void SetPixel(int x, int y, const Color& c);
    Color GetPixel(int x, int y) const;
    // Row-major from the bottom row; a list of the wrong length is refused with an error line.
    void SetPixels(const std::vector<Color>& colors);
    std::vector<Color> GetPixels() const;
    // Resizes, keeping nothing.
    void Reinitialize(int width, int height);
    // Marks the pixels for upload; changes made since the last Apply are not drawn before it.
    void Apply();

    // RGBA8, bottom row first.
    const std::vector<uint8_t>& rgba() const {
        if (draw_) MakePixels();
        return rgba_;
    }
    std::vector<uint8_t>& mutableRgba() {
        if (draw_) MakePixels();
        return rgba_;
    }
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }

private:
    void MakePixels() const;
    int width_ = 1, height_ = 1;
    mutable std::vector<uint8_t> rgba_;
    mutable std::function<std::shared_ptr<Texture2D>()> draw_;
    uint64_t id_ = 0;
    uint64_t version_ = 1;
};

}  // namespace engine
