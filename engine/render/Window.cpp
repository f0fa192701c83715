/*
 * Owns the single SDL window, its GL context and the list of event listeners, all in one static
 * state. Open builds these up in order and calls Close to undo a partial start. PollEvents then
 * takes each event from the queue, lets the window react to it first and passes it to the
 * listeners. The other calls do nothing, or return null or zero, while no window is open, except
 * for listener registration and the hidden flag.
 */
#include "engine/render/Window.h"

#include <map>

#include "engine/app/App.h"
#include "engine/base/Log.h"
#include "engine/device/Screen.h"

namespace engine {
namespace {
struct State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool hidden = false;
    bool sdlStarted = false;
    int nextListener = 0;
    std::map<int, std::function<void(const SDL_Event&)>> listeners;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

bool Window::Open(int width, int height, bool hidden, std::string& error) {
    State& s = S();
    // An open window is kept as it is: the new size and hidden flag are ignored, and the call
    // counts as success.
    if (s.window) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    // Set before the window exists, so that Close also shuts the subsystems down when a later step
    // fails.
    s.sdlStarted = true;
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    s.window = SDL_CreateWindow("Ricochet Heroes", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!s.window) {
        // The message is copied before Close, whose own SDL calls could replace it.
        error = std::string("cannot open the window: ") + SDL_GetError();
        Close();
        return false;
    }
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    // Pacing is the frame clock's job (it honours the target frame rate); vsync only avoids tearing.
    SDL_GL_SetSwapInterval(hidden ? 0 : 1);
    s.hidden = hidden;
    return true;
}

void Window::Close() {
    State& s = S();
    // The context goes before the window it was made for. Clearing the pointers and the flag makes
    // a second Close harmless. Listeners are not touched, so they still receive events if the
    // window is opened again.
    if (s.context) SDL_GL_DeleteContext(s.context);
    if (s.window) SDL_DestroyWindow(s.window);
    s.context = nullptr;
    s.window = nullptr;
    if (s.sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s.sdlStarted = false;
}

bool Window::isOpen() { return S().window != nullptr; }
bool Window::isHidden() { return S().hidden; }
SDL_Window* Window::sdlWindow() { return S().window; }
void* Window::glContext() { return S().context; }

Window::ListenerId Window::AddEventListener(std::function<void(const SDL_Event&)> listener) {
    State& s = S();
    // Ids start at 1 and are not reused after removal, so an old id cannot remove a newer
    // listener.
    s.listeners[++s.nextListener] = std::move(listener);
    return s.nextListener;
}

void Window::RemoveEventListener(ListenerId id) { S().listeners.erase(id); }

void Window::GetDrawableSize(int& width, int& height) {
    width = height = 0;
    if (S().window) SDL_GL_GetDrawableSize(S().window, &width, &height);
}

void Window::PollEvents() {
    State& s = S();
    // With no window the queue is left undrained.
    if (!s.window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            App::Quit();
        } else if (e.type == SDL_WINDOWEVENT && !s.hidden) {
            // Reached only for a visible window: a hidden one neither pauses the application nor
            // resizes the screen, though quit still works.
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                    App::SetApplicationPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                    App::SetApplicationPaused(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: {
                    // The size carried by the event is in window units, so the pixel size is asked
                    // for instead.
                    int w = 0, h = 0;
                    GetDrawableSize(w, h);
                    Screen::SetSize(w, h);
                    break;
                }
                default:
                    break;
            }
        }
        // A listener may add or remove listeners; walk a copy.
        auto listeners = s.listeners;
        // Because of the copy, a listener removed during this event may still be called for it,
        // and one added now first hears the next event. A std::exception from one listener is
        // logged and the rest still run.
        for (auto& [id, fn] : listeners) {
            try {
                fn(e);
            } catch (const std::exception& ex) {
                LogError(std::string("window event listener: ") + ex.what());
            }
        }
    }
}

void Window::SwapBuffers() {
    if (S().window) SDL_GL_SwapWindow(S().window);
}

void Window::MakeCurrent() {
    if (S().window && S().context) SDL_GL_MakeCurrent(S().window, S().context);
}

}  // namespace engine
