/*
 * Sets up OpenGL on a window or an offscreen framebuffer and draws each frame through frame hooks.
 * DrawSceneHook draws the 3D scene and then opens the 2D target; hooks ordered after it add
 * overlays; PresentHook flushes them, takes screenshots and swaps the window. All of them share
 * the single State returned by S(). Install fills it and registers the hooks, and Shutdown
 * releases everything and returns it to RenderBackend::None, so Install can run again.
 */
#include "engine/render/Render.h"

#include <chrono>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/app/App.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/device/Screen.h"
#include "engine/render/GL.h"
#include "engine/render/GLRenderer.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Render2DBackend.h"
#include "engine/render/Window.h"

namespace engine {
namespace {

constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;

struct State {
    RenderBackend backend = RenderBackend::None;
    std::vector<HookId> hooks;
    GLRenderer gl;
    bool glReady = false;
    // Offscreen target.
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    // The size the renderbuffers were allocated with, which EnsureFbo compares to detect a resize.
    int fboW = 0, fboH = 0;
    int framesDrawn = 0;
    // Screenshots: one asked for the next frame, and the one of the last frame asked at exit.
    std::string pendingShot;
    std::string exitShot;
    // The latest frame's pixels, kept only while exitShot is set; lastW and lastH give their size.
    std::vector<uint8_t> lastFrame;
    int lastW = 0, lastH = 0;
};
State& S() {
    static State s;
    return s;
}

void* SdlProc(const char* name) { return SDL_GL_GetProcAddress(name); }
void* EglProc(const char* name) { return OffscreenContext::GetProcAddress(name); }

// Runs after a context has been opened, since the entry points are looked up through that
// context's loader.
bool StartGL(gl::ProcLoader loader, std::string& error) {
    const char* missing = nullptr;
    if (!gl::Load(loader, &missing)) {
        error = std::string("OpenGL lacks ") + (missing ? missing : "an entry point");
        return false;
    }
    return S().gl.Init(error);
}

// Zeroing the names and sizes makes a repeated call harmless and forces EnsureFbo to build anew.
void FreeFbo() {
    State& s = S();
    if (s.fbo) gl::DeleteFramebuffers(1, &s.fbo);
    if (s.colorRb) gl::DeleteRenderbuffers(1, &s.colorRb);
    if (s.depthRb) gl::DeleteRenderbuffers(1, &s.depthRb);
    s.fbo = s.colorRb = s.depthRb = 0;
    s.fboW = s.fboH = 0;
}

// Reuses the framebuffer while the size stays the same and rebuilds it otherwise. The size is
// recorded only after the completeness check, so a failed attempt is never mistaken for a usable
// target.
bool EnsureFbo(int w, int h) {
    State& s = S();
    if (s.fbo && s.fboW == w && s.fboH == h) return true;
    FreeFbo();
    gl::GenFramebuffers(1, &s.fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    gl::GenRenderbuffers(1, &s.colorRb);
    gl::BindRenderbuffer(GL_RENDERBUFFER, s.colorRb);
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colorRb);
    gl::GenRenderbuffers(1, &s.depthRb);
    gl::BindRenderbuffer(GL_RENDERBUFFER, s.depthRb);
    // The stencil bits are needed for Render2D's masks.
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depthRb);
    if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        LogError("offscreen framebuffer is incomplete");
        FreeFbo();
        return false;
    }
    s.fboW = w;
    s.fboH = h;
    return true;
}

void MakeCurrent() {
    // The Offscreen backend may run on EGL or on a hidden window, so an open window is checked as
    // well as the backend.
    if (S().backend == RenderBackend::Window || Window::isOpen()) Window::MakeCurrent();
    else OffscreenContext::MakeCurrent();
}

// Step 12, first part: the 3D scene.
void DrawSceneHook() {
    State& s = S();
    // Comes before the early returns, so the quad count restarts and the old target is dropped
    // even in frames that draw nothing.
    Render2DBackend::StartFrame();
    if (!s.glReady) return;
    MakeCurrent();
    int w = Screen::width(), h = Screen::height();
    GLuint target = 0;
    if (s.backend == RenderBackend::Window) {
        Window::GetDrawableSize(w, h);
        // Follows window resizes before the scene and overlays are drawn. A zero size leaves
        // Screen unchanged, and the frame is skipped below.
        if (w > 0 && h > 0) Screen::SetSize(w, h);
    } else {
        if (!EnsureFbo(w, h)) return;
        target = s.fbo;
    }
    if (w <= 0 || h <= 0) return;
    s.gl.DrawScene(target, w, h);
    s.lastW = w;
    s.lastH = h;
    // Set last, so a non-null target tells PresentHook that the scene was drawn in this frame.
    Render2DBackend::SetTarget(&s.gl);
}

// Step 12, last part: 2D overlays are flushed, screenshots taken, the frame shown.
void PresentHook() {
    State& s = S();
    // A skipped scene is neither counted nor swapped, and a pending screenshot waits for the next
    // drawn frame.
    if (!s.glReady || !Render2DBackend::current()) {
        Render2DBackend::SetTarget(nullptr);
        return;
    }
    // The overlays must be flushed before the pixels are read, or the screenshot would lack them.
    s.gl.Flush2D();
    Render2DBackend::SetTarget(nullptr);
    ++s.framesDrawn;
    if (!s.pendingShot.empty() || !s.exitShot.empty()) {
        std::vector<uint8_t> pixels;
        // Read before SwapBuffers, after which the back buffer's contents are undefined. One read
        // serves both kinds of screenshot.
        s.gl.ReadPixels(s.lastW, s.lastH, pixels);
        if (!s.pendingShot.empty()) {
            Render::WritePng(s.pendingShot, s.lastW, s.lastH, pixels.data());
            s.pendingShot.clear();
        }
        // Which frame will be the last is not known in advance, so each one is kept. The move
        // comes after the pending shot has used the pixels.
        if (!s.exitShot.empty()) s.lastFrame = std::move(pixels);
    }
    if (s.backend == RenderBackend::Window) Window::SwapBuffers();
}

// Called by the Shutdown frame stage and by Render::Shutdown; clearing exitShot makes the second
// call do nothing.
void ShutdownHook() {
    State& s = S();
    if (s.exitShot.empty()) return;
    if (s.lastFrame.empty()) {
        LogError("screenshot " + s.exitShot + ": no frame was drawn");
    } else {
        Render::WritePng(s.exitShot, s.lastW, s.lastH, s.lastFrame.data());
    }
    s.exitShot.clear();
}

// Sleeps until one frame period after the previous call and returns the real seconds elapsed. At a
// target of 50 the period is 20 ms: after 5 ms of work it sleeps about 15, while after 30 ms it
// does not sleep and returns about 0.03. Since last becomes now, a late frame is not made up by
// shorter ones. Without a positive target it uses 60.
double FrameClock() {
    using clock = std::chrono::steady_clock;
    static clock::time_point last = clock::now();
    const int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
    const auto next = last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    std::this_thread::sleep_until(next);
    const auto now = clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    return dt;
}

}  // namespace

bool Render::Install(const Options& options) {
    State& s = S();
    if (s.backend != RenderBackend::None) Shutdown();
    s.exitShot = options.screenshot;
    bool ok = true;
    std::string error;
    if (!options.headless) {
        if (Window::Open(kDefaultWidth, kDefaultHeight, false, error) && StartGL(SdlProc, error)) {
            s.backend = RenderBackend::Window;
            int w = 0, h = 0;
            Window::GetDrawableSize(w, h);
            Screen::SetSize(w, h);
            App::SetFrameClock(FrameClock);
        } else {
            LogError("render: " + error + "; nothing will be drawn");
            Window::Close();
            ok = false;
        }
    } else if (!options.screenshot.empty()) {
        // The EGL error is kept apart from the window's, so that the final message can report
        // both.
        std::string eglError;
        if (OffscreenContext::Open(eglError) && StartGL(EglProc, eglError)) {
            s.backend = RenderBackend::Offscreen;
        } else {
            OffscreenContext::Close();
            if (Window::Open(Screen::width(), Screen::height(), true, error) && StartGL(SdlProc, error)) {
                s.backend = RenderBackend::Offscreen;
            } else {
                Window::Close();
                LogError("render: no OpenGL for the offscreen screenshot (" + eglError + "; " + error + "); " +
                         options.screenshot + " will not be written");
                // The failure has just been logged, and clearing the path keeps ShutdownHook from
                // reporting it again.
                s.exitShot.clear();
                ok = false;
            }
        }
    }
    // Reached with None when headless without a screenshot or after a failed setup. The drawing
    // hooks are still installed, but without GL they only reset the 2D state.
    if (s.backend == RenderBackend::None) s.backend = RenderBackend::Null;
    s.glReady = s.backend == RenderBackend::Window || s.backend == RenderBackend::Offscreen;
    if (s.backend == RenderBackend::Window) s.hooks.push_back(AddFrameHook(FrameStage::Input, [] { Window::PollEvents(); }));
    s.hooks.push_back(AddFrameHook(FrameStage::Render, DrawSceneHook, kSceneOrder));
    s.hooks.push_back(AddFrameHook(FrameStage::Render, PresentHook, kPresentOrder));
    s.hooks.push_back(AddFrameHook(FrameStage::Shutdown, ShutdownHook));
    return ok;
}

void Render::Shutdown() {
    State& s = S();
    if (s.backend == RenderBackend::None) return;
    // The exit screenshot is written first, while its pixels and size are still held.
    ShutdownHook();
    if (!s.pendingShot.empty()) LogError("screenshot " + s.pendingShot + ": no frame was drawn after it was asked for");
    s.pendingShot.clear();
    for (HookId id : s.hooks) RemoveFrameHook(id);
    s.hooks.clear();
    Render2DBackend::SetTarget(nullptr);
    if (s.glReady) {
        // GL objects can only be deleted with their context current, so this precedes closing the
        // window and the EGL context.
        MakeCurrent();
        FreeFbo();
        s.gl.Destroy();
    }
    if (s.backend == RenderBackend::Window) App::SetFrameClock(nullptr);
    Window::Close();
    OffscreenContext::Close();
    s.glReady = false;
    s.backend = RenderBackend::None;
    s.framesDrawn = 0;
    s.lastFrame.clear();
}

RenderBackend Render::backend() { return S().backend; }
bool Render::drawing() { return S().glReady; }
int Render::framesDrawn() { return S().framesDrawn; }

// Only one path is held: a second request before the next drawn frame replaces the first.
void Render::RequestScreenshot(const std::string& path) {
    if (!S().glReady) {
        LogError("screenshot " + path + ": nothing is drawn in this run");
        return;
    }
    S().pendingShot = path;
}

bool Render::WritePng(const std::string& path, int width, int height, const unsigned char* rgba) {
    // Rows are tightly packed at four bytes per pixel, so a width of 540 gives a stride of 2160
    // bytes.
    if (width <= 0 || height <= 0 || !rgba || !stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        LogError("screenshot " + path + ": cannot write the PNG");
        return false;
    }
    Log("wrote " + path);
    return true;
}

}  // namespace engine
