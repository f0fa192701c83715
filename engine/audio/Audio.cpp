/*
 * Owns the process's audio backend and ties it to the frame loop. Install or InstallNull puts a
 * backend in place and registers two hooks, one that updates it each frame and one that shuts it
 * down. The hooks look the backend up through Audio::backend() when they run, so SetBackend can
 * swap it without registering them again.
 */
#include "engine/audio/Audio.h"

#include "engine/async/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/scene/Registry.h"

namespace engine {
namespace {
struct State {
    std::unique_ptr<AudioBackend> backend;
    HookId update = 0, shutdown = 0;
};
State& S() {
    static State s;
    return s;
}

void AddHooks() {
    State& s = S();
    // Zero means no hook yet. Removing the earlier pair first keeps a repeated install from
    // updating the backend twice a frame.
    if (s.update) RemoveFrameHook(s.update);
    if (s.shutdown) RemoveFrameHook(s.shutdown);
    // Sound runs on real time: a paused game (time scale 0) still hears its music.
    s.update = AddFrameHook(FrameStage::Input, [] { Audio::backend().Update(Time::unscaledDeltaTime()); }, 200);
    s.shutdown = AddFrameHook(FrameStage::Shutdown, [] { Audio::Shutdown(); });
}
}  // namespace

void Audio::Install(bool headless) {
    if (headless) {
        SetBackend(std::make_unique<NullAudioBackend>());
    } else {
        std::string error;
        auto sdl = SdlMixerBackend::Open(error);
        if (sdl) {
            SetBackend(std::move(sdl));
        } else {
            LogWarning(error + "; the game runs without sound");
            SetBackend(std::make_unique<NullAudioBackend>());
        }
    }
    AddHooks();
}

NullAudioBackend* Audio::InstallNull() {
    auto null = std::make_unique<NullAudioBackend>();
    // Taken before ownership moves away; the pointer is good until the next SetBackend, which
    // Install and Shutdown also go through.
    NullAudioBackend* raw = null.get();
    SetBackend(std::move(null));
    AddHooks();
    return raw;
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    State& s = S();
    s.backend.reset();  // the old device is closed before a new one opens
    s.backend = std::move(backend);
}

AudioBackend& Audio::backend() {
    State& s = S();
    // Created on demand, so callers get a valid reference even before Install or after SetBackend
    // was given null.
    if (!s.backend) s.backend = std::make_unique<NullAudioBackend>();
    return *s.backend;
}

// The hooks stay registered, and later updates simply reach the null backend.
void Audio::Shutdown() { SetBackend(std::make_unique<NullAudioBackend>()); }

void RegisterAudioComponents() {
    Reflect<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace engine
