#pragma once
// Game time (scaled, frame by frame) and real time (unscaled, runs on while game time stands still).
#include <cstdint>

namespace engine {

class Time {
public:
    // Scaled seconds of this frame (never clamped) and since start.
    static float deltaTime();
    static double time();
    // Unscaled.
    static float unscaledDeltaTime();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static int frameCount();

    static float timeScale();
    static void SetTimeScale(float scale);
    // Holds game time still without touching timeScale (a full-screen advertisement); counted, so
    // nested holds need as many releases. A hold that ends after the frame's callbacks were delivered
    // (its close button pressed at the UI stage) keeps the next frame still as well: the game learns
    // of the end only at that frame's callback stage, and what it does then (a retry's fresh level)
    // must not meet a physics step before it has started.
    static void Hold();
    static void Release();
    // The loop's side: this frame's queued callbacks have been delivered.
    static void CallbacksDelivered();
    static bool held();

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    // Fixed physics step.
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float dt);

    // The loop's side: start a frame that lasted `realSeconds`.
    static void BeginFrame(double realSeconds);
    static void Reset();
};

}  // namespace engine
