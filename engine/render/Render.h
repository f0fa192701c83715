#pragma once
// The renderer's entry points. Install picks the backend from the options:
//   windowed           an SDL2 window with an OpenGL 3.3 core context, drawn every frame
//   --headless         the null backend: renderers exist and keep their state, nothing is drawn
//   --headless with --screenshot   drawn offscreen (EGL, else a hidden SDL window) so the PNG can be
//                      written; when no GL can be had, one error line and no file
// and installs its frame hooks: window events at FrameStage::Input, drawing at FrameStage::Render
// (the scene at kSceneOrder, 2D overlays between, presenting at kPresentOrder), the screenshot of the last
// frame at FrameStage::Shutdown, and, windowed, a frame clock that honours Time::targetFrameRate().
#include <string>

#include "engine/app/Options.h"

namespace engine {

enum class RenderBackend { None, Null, Window, Offscreen };

class Render {
public:
    static constexpr int kSceneOrder = 0;
    static constexpr int kOverlayOrder = 100;  // Render2D callers: the UI, overlays
    static constexpr int kPresentOrder = 1000000;

    // Sets the backend up as described above. False (with an error line) when the window or the offscreen
    // context the options ask for cannot be had; the null backend is installed then.
    static bool Install(const Options& options);
    // Writes a pending screenshot, frees GL objects, closes the window or context, removes the hooks.
    static void Shutdown();
    static RenderBackend backend();
    // GL is drawing frames (windowed or offscreen).
    static bool drawing();
    static int framesDrawn();

    // Writes a PNG of the next drawn frame to path (RGB, the window's or offscreen size). With nothing
    // drawing, one error line and no file.
    static void RequestScreenshot(const std::string& path);
    // Writes RGBA rows (top row first) to a PNG; false with an error line when it cannot.
    static bool WritePng(const std::string& path, int width, int height, const unsigned char* rgba);
};

}  // namespace engine
