#include "engine/async/Time.h"

namespace engine {
namespace {
struct State {
    float deltaTime = 0;
    double time = 0;
    float unscaledDeltaTime = 0;
    double unscaledTime = 0;
    double realtime = 0;
    int frameCount = 0;
    float timeScale = 1;
    int holds = 0;
    // The frame whose callbacks were last delivered, and the frame that must still stand still
    // because the last hold ended after that delivery (-1: none).
    int callbacksFrame = -1;
    int stillFrame = -1;
    int targetFrameRate = -1;
    float fixedDeltaTime = 1.0f / 60.0f;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

float Time::deltaTime() { return S().deltaTime; }
double Time::time() { return S().time; }
float Time::unscaledDeltaTime() { return S().unscaledDeltaTime; }
double Time::unscaledTime() { return S().unscaledTime; }
double Time::realtimeSinceStartup() { return S().realtime; }
int Time::frameCount() { return S().frameCount; }
float Time::timeScale() { return S().timeScale; }
void Time::SetTimeScale(float scale) { S().timeScale = scale < 0 ? 0 : scale; }
void Time::Hold() { ++S().holds; }
void Time::Release() {
    State& s = S();
    if (s.holds <= 0) return;
    // Ended after this frame's callbacks went out: the game hears of it only at the next frame's
    // callback stage, so that frame stands still too.
    if (--s.holds == 0 && s.callbacksFrame == s.frameCount) s.stillFrame = s.frameCount + 1;
}
void Time::CallbacksDelivered() { S().callbacksFrame = S().frameCount; }
bool Time::held() { return S().holds > 0; }
int Time::targetFrameRate() { return S().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
float Time::fixedDeltaTime() { return S().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float dt) {
    if (dt > 0) S().fixedDeltaTime = dt;
}

void Time::BeginFrame(double realSeconds) {
    State& s = S();
    if (realSeconds < 0) realSeconds = 0;
    ++s.frameCount;
    s.unscaledDeltaTime = static_cast<float>(realSeconds);
    s.unscaledTime += realSeconds;
    s.realtime += realSeconds;
    const float scale = s.holds > 0 || s.stillFrame == s.frameCount ? 0.0f : s.timeScale;
    s.deltaTime = static_cast<float>(realSeconds) * scale;
    s.time += static_cast<double>(s.deltaTime);
}

// Clears holds and settings too, and restarts frameCount at 0; a Scheduler wait begun earlier is
// not counted down until the count passes its beganFrame.
void Time::Reset() { S() = State{}; }

}  // namespace engine
