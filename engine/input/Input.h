#pragma once
// The pointer and the keyboard as the game reads them in a frame. Backends (the SDL window, the input
// script, tests) queue raw events; at the input stage of each frame they are delivered into this frame's
// state, at most one press or release per button or key per frame: a later change waits for the next
// frame, so a press and release inside one frame still gives one frame in which the button is held.
//
// Pointer positions are in pixels with the origin at the bottom left of the screen (y up), the same
// space the camera's screen-to-world conversion takes.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/MathEx.h"
#include "engine/input/InputScript.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Input {
public:
    static constexpr int kButtonCount = 3;  // 0 left (and touch), 1 right, 2 middle
    // "Mouse X" / "Mouse Y" read the pointer's movement this frame in pixels times this factor.
    static constexpr float kMouseAxisPerPixel = 0.1f;

    // This frame's pointer state; false for a button outside 0..2.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    // Pixels, origin bottom left; z is 0.
    static Vector3 mousePosition();
    // "Mouse X" and "Mouse Y"; any other name is 0 with one error line per name.
    static float GetAxis(const std::string& axisName);

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name (see KeyFromName); an unknown name is false with one error line per name.
    static bool GetKeyDown(const std::string& keyName);
    static bool GetKey(const std::string& keyName);
    static bool GetKeyUp(const std::string& keyName);

    // ---- backends and tests: events wait for the next input stage ----
    static void QueuePointer(PointerPhase phase, Vector2 pixels, int button = 0);
    static void QueueKey(KeyCode key, bool down);
    // Releases every held button and key (the window lost focus, so their releases will never come).
    static void QueueReleaseAll();

    // The input stage: delivers what is due into this frame's state (the frame hook calls it).
    static void BeginFrame();
    // Adds the input-stage hook (after the window's event poll) and, when the command line names an
    // input script, loads it. Calling it again replaces the hook.
    static void Install();
    static void Uninstall();
    // Clears all state, queued events, the script and the world-to-screen converter.
    static void Reset();

    // ---- the input script (--input FILE) ----
    // Loads a script; a bad file gives one error line naming it and the JSON path, and no events.
    static bool LoadScript(const std::string& file);
    static void SetScript(std::vector<InputScriptEvent> events);
    static size_t pendingScriptEvents();
    // Turns a world point into screen pixels (origin bottom left) for "world" script events; the
    // camera's conversion, wired by whoever owns the main camera.
    static void SetWorldToScreen(std::function<Vector2(Vector2)> converter);
};

}  // namespace engine
