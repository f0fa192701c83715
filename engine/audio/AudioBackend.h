#pragma once
// What the audio sources ask of the sound device: voices that play a clip at a volume, once or looping,
// and can be paused, resumed, re-levelled and stopped. The SDL2_mixer backend plays them; the null
// backend only records them.
#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace engine {

using VoiceId = uint64_t;  // 0 is no voice

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a voice; 0 when it cannot (no free voice, a clip the device refuses). volume is in 0..1.
    virtual VoiceId Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // The voice has not finished nor been stopped (paused counts as active).
    virtual bool IsActive(VoiceId voice) const = 0;
    // Once a frame, with the real seconds that passed.
    virtual void Update(double /*realSeconds*/) {}
};

}  // namespace engine
