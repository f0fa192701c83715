#pragma once
// A component that plays clips: its own clip (Play, Pause, UnPause, Stop, looped or not) and any number
// of overlapping one-shots. Pause, UnPause and Stop act on everything the source is playing; Play
// restarts only its own clip. Volume changes reach sounds already playing by the next frame (at once
// through SetVolume); `loop` is read when Play starts the clip.
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // 0..1
    bool loop = false;
    bool playOnAwake = false;

    // The clip from its start (stopping the clip if it was playing; one-shots go on).
    void Play();
    // Plays a clip once at volume × volumeScale, over whatever this source already plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    // Holds everything this source plays at its place; UnPause goes on from there and does nothing
    // to a source that is not paused.
    void Pause();
    void UnPause();
    void Stop();
    void SetVolume(float v);

    // Something of this source is sounding (not paused, not finished).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct OneShot {
        VoiceId voice;
        float scale;
    };
    void Prune() const;
    VoiceId voice_ = 0;
    mutable std::vector<OneShot> oneShots_;
    bool paused_ = false;
    float appliedVolume_ = 1.0f;
};

}  // namespace engine
