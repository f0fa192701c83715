/*
 * Brings up the engine's services for a run and clears their state between runs that share one
 * process. Input comes from the window's SDL events through one static listener object, and world
 * points are turned into screen points through whichever camera is the main one at the time of the
 * call.
 */
#include "game/EngineSetup.h"

#include <SDL.h>

#include "engine/anim/Anim.h"
#include "engine/async/Scheduler.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Random.h"
#include "engine/audio/Audio.h"
#include "engine/device/Device.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/render/Window.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/ColliderPointer.h"
#include "engine/ui/Ui.h"

void InstallEngineServices(const engine::Options& options) {
    using namespace engine;
    Device::LoadSettings();
    Physics::Install();
    Tweens::Install();
    Anim::Install();
    Audio::Install(options.headless);
    Render::Install(options);
    Ui::Install();
    ColliderPointer::Install();

    // Pointer and keys: from the window's own event poll, and from a script when one is given.
    static SdlInput sdlInput;
    // Without an open window no listener is added, so `sdlInput` receives no events.
    if (Window::isOpen()) Window::AddEventListener([](const SDL_Event& e) { sdlInput.OnEvent(e); });
    Input::SetWorldToScreen([](Vector2 world) {
        Camera* cam = Camera::main();
        // With no main camera the world point is passed back unchanged, so the caller still gets a
        // value.
        if (!cam) return world;
        const Vector3 p = cam->WorldToScreenPoint(Vector3(world.x, world.y, 0.0f));
        return Vector2(p.x, p.y);
    });
    Input::Install();
}

void ResetEngineForNextRun(uint64_t seed) {
    engine::Scheduler::Reset();
    engine::MainThreadQueue::Clear();
    engine::Physics::Reset();
    engine::Time::Reset();
    engine::Random::Seed(seed);
    engine::Input::QueueReleaseAll();
    engine::Input::SetScript({});
    engine::Input::BeginFrame();  // nothing held from the run before
}
