/*
 * Opens one process-wide OpenGL 3.3 core context through EGL without a window. Open first tries
 * Mesa's surfaceless platform, then the default display with a small pbuffer, and both go through
 * TryDisplay. The handles live in a single static State that is filled only on full success, so
 * isOpen, MakeCurrent and Close can rely on it.
 */
#include "engine/render/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace engine {
namespace {
struct State {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
};
State& S() {
    static State s;
    return s;
}

// Matches whole names in a space-separated list. A plain substring search would accept
// "EGL_EXT_platform" inside "EGL_EXT_platform_base"; here the character after the match must be a
// space or the end.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + n, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Tries one display: initialise, choose a desktop-GL config, make a 3.3 core context current.
bool TryDisplay(EGLDisplay dpy, bool surfaceless, std::string& error) {
    State& s = S();
    // Returns without touching `error`, so a message from an earlier attempt survives and Open
    // fills in its own if there is none.
    if (dpy == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(dpy, &major, &minor)) {
        error = "eglInitialize failed";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "this EGL has no desktop OpenGL";
        eglTerminate(dpy);
        return false;
    }
    // A surface type of 0 asks for no surface support. Leaving the attribute out would make EGL
    // default to window-capable configs, which a surfaceless display may not offer.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) {
        error = "no EGL config for desktop OpenGL";
        eglTerminate(dpy);
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        error = "cannot create an OpenGL 3.3 core context through EGL";
        eglTerminate(dpy);
        return false;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (!surfaceless) {
        // The size is nominal: the pbuffer gives the context a surface to be made current with.
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surface = eglCreatePbufferSurface(dpy, config, pbufferAttribs);
        if (surface == EGL_NO_SURFACE) {
            error = "cannot create an EGL pbuffer";
            eglDestroyContext(dpy, ctx);
            eglTerminate(dpy);
            return false;
        }
    }
    // On failure everything made so far is undone in reverse order: surface, context, then
    // display.
    if (!eglMakeCurrent(dpy, surface, surface, ctx)) {
        error = "cannot make the EGL context current";
        if (surface != EGL_NO_SURFACE) eglDestroySurface(dpy, surface);
        eglDestroyContext(dpy, ctx);
        eglTerminate(dpy);
        return false;
    }
    s.display = dpy;
    s.context = ctx;
    s.surface = surface;
    return true;
}
}  // namespace

bool OffscreenContext::Open(std::string& error) {
    if (isOpen()) return true;
    // Querying with no display asks for client extensions. EGL implementations that lack this
    // return null, which HasExtension treats as an empty list.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") && HasExtension(clientExtensions, "EGL_EXT_platform_base")) {
        // An extension entry point has to be looked up at run time, and the result is tested
        // before the call.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay && TryDisplay(getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr), true, error))
            return true;
    }
    if (TryDisplay(eglGetDisplay(EGL_DEFAULT_DISPLAY), false, error)) return true;
    if (error.empty()) error = "no EGL display";
    return false;
}

void OffscreenContext::Close() {
    State& s = S();
    if (s.display == EGL_NO_DISPLAY) return;
    // Unbinding comes first because EGL puts off destroying a context or surface while it is still
    // current.
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
    if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
    eglTerminate(s.display);
    // Back to empty handles, so a second Close does nothing and Open can start again.
    s = State{};
}

bool OffscreenContext::isOpen() { return S().context != EGL_NO_CONTEXT; }

void OffscreenContext::MakeCurrent() {
    State& s = S();
    // Does nothing before Open has succeeded or after Close.
    if (isOpen()) eglMakeCurrent(s.display, s.surface, s.surface, s.context);
}

void* OffscreenContext::GetProcAddress(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

}  // namespace engine
