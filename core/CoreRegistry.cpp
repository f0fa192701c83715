/*
 * Puts three component types into the engine's registry under fixed names. Only SoundManager lists
 * fields there; the other two are known by name alone.
 */
#include "core/CoreRegistry.h"

#include "core/CameraShake.h"
#include "core/ShowFPS.h"
#include "core/SoundManager.h"
#include "engine/scene/Registry.h"

void RegisterCoreComponents() {
    engine::Reflect<Manager::SoundManager>("SoundManager")
        .Field("sfxAudioSource", &Manager::SoundManager::sfxAudioSource)
        .Field("musicAudioSource", &Manager::SoundManager::musicAudioSource)
        .Field("sfxData", &Manager::SoundManager::sfxData)
        .Field("soundData", &Manager::SoundManager::soundData);
    engine::Reflect<Utils::CameraShake>("CameraShake");
    engine::Reflect<Utils::ShowFPS>("ShowFPS");
}
