#pragma once
// Internal: an OpenGL 3.3 core context with no window, through EGL (Mesa's surfaceless platform, else a
// small pbuffer on the default display), for headless screenshots.
#include <string>

namespace engine {

class OffscreenContext {
public:
    static bool Open(std::string& error);
    static void Close();
    static bool isOpen();
    static void MakeCurrent();
    static void* GetProcAddress(const char* name);
};

}  // namespace engine
