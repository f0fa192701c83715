#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context, portrait 540 × 960 unless told, resizable.
// Its events are polled once per frame at the input stage; every listener sees every event (the input
// module reads pointer, touch and key events from here), after the window has handled quit, focus and
// resize itself (quit → App::Quit, focus lost / minimised → application paused, regained → resumed,
// resized → Screen::SetSize from the drawable size).
#include <functional>
#include <string>

#include <SDL.h>

namespace engine {

class Window {
public:
    using ListenerId = int;

    // Opens the window and makes its GL context current; `hidden` for offscreen drawing through a
    // window no one sees. False, with `error` set, when SDL or GL cannot be had.
    static bool Open(int width, int height, bool hidden, std::string& error);
    static void Close();
    static bool isOpen();
    static bool isHidden();
    // Null when no window is open.
    static SDL_Window* sdlWindow();
    static void* glContext();

    static ListenerId AddEventListener(std::function<void(const SDL_Event&)> listener);
    static void RemoveEventListener(ListenerId id);

    // Drains SDL's queue: the window's own handling, then the listeners. Called at FrameStage::Input.
    static void PollEvents();
    static void SwapBuffers();
    static void MakeCurrent();
    // The size in pixels drawn into (may differ from the window size on high-dpi screens).
    static void GetDrawableSize(int& width, int& height);
};

}  // namespace engine
