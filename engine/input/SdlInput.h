#pragma once
// The SDL backend of Input: the window hands it every SDL event it polls, and it queues the pointer
// (mouse, or the first finger of a touch screen) and key events for the next input stage. It opens
// nothing itself.
#include <cstdint>

union SDL_Event;

namespace engine {

class SdlInput {
public:
    void OnEvent(const SDL_Event& event);

private:
    // Window coordinates (top left, in window units) to screen pixels with the origin at the bottom left.
    static void ToScreen(uint32_t windowId, float x, float y, float& outX, float& outY);
    bool fingerDown_ = false;
    int64_t finger_ = 0;
};

}  // namespace engine
