#pragma once
// The one audio backend of the process, chosen at start-up.
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

namespace engine {

class Audio {
public:
    // Headless: the null backend. Otherwise SDL2_mixer, or the null backend with a warning line when
    // there is no audio device. Adds the per-frame update and the shutdown hook; calling it again
    // replaces the backend.
    static void Install(bool headless);
    // For tests: installs a fresh null backend and returns it (owned here).
    static NullAudioBackend* InstallNull();
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    // The installed backend; a null backend when none has been installed.
    static AudioBackend& backend();
    // Closes the device (the shutdown hook calls it); the null backend takes its place.
    static void Shutdown();
};

// Registers AudioSource with the component registry.
void RegisterAudioComponents();

}  // namespace engine
