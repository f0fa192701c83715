/*
 * Plays a source's own clip on one voice and its one-shots on a list of others, all through the
 * shared backend. Voices run out there by themselves, so Prune drops finished one-shots before the
 * list is paused, resumed or added to, while voice_ may go on holding a finished id. Play, Pause,
 * UnPause and Stop share paused_, which also decides how a new one-shot begins. Update compares
 * the public volume with appliedVolume_ to catch direct writes to the field.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
float Level(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// Const because isPlaying calls it; oneShots_ is mutable for this reason.
void AudioSource::Prune() const {
    AudioBackend& b = Audio::backend();
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [&](const OneShot& s) { return !b.IsActive(s.voice); }),
                    oneShots_.end());
}

void AudioSource::Play() {
    AudioBackend& b = Audio::backend();
    if (voice_) b.Stop(voice_);
    voice_ = 0;
    if (!clip) {
        LogWarning("AudioSource on " + gameObject->PathName() + ": no clip to play");
        return;
    }
    // Playing again ends a pause of the whole source.
    if (paused_) {
        // The held one-shots must be resumed here: with paused_ false, a later UnPause returns at
        // once and would leave them stuck.
        paused_ = false;
        Prune();
        for (const OneShot& s : oneShots_) b.Resume(s.voice);
    }
    appliedVolume_ = volume;
    voice_ = b.Play(clip, Level(volume), loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        LogWarning("AudioSource on " + gameObject->PathName() + ": PlayOneShot without a clip");
        return;
    }
    Prune();
    // The product is clamped, not its factors: volume 0.5 at scale 3 plays at 1.0. The raw scale
    // is stored, so lowering volume to 0.2 later gives 0.6.
    const VoiceId v = Audio::backend().Play(oneShot, Level(volume * volumeScale), false);
    if (!v) return;
    // A one-shot started during a pause waits with the rest for UnPause.
    if (paused_) Audio::backend().Pause(v);
    oneShots_.push_back({v, volumeScale});
}

void AudioSource::Pause() {
    if (paused_) return;
    paused_ = true;
    AudioBackend& b = Audio::backend();
    Prune();
    if (voice_) b.Pause(voice_);
    for (const OneShot& s : oneShots_) b.Pause(s.voice);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    AudioBackend& b = Audio::backend();
    Prune();
    if (voice_ && b.IsActive(voice_)) b.Resume(voice_);
    for (const OneShot& s : oneShots_) b.Resume(s.voice);
}

void AudioSource::Stop() {
    AudioBackend& b = Audio::backend();
    if (voice_) b.Stop(voice_);
    voice_ = 0;
    for (const OneShot& s : oneShots_) b.Stop(s.voice);
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::SetVolume(float v) {
    volume = v;
    appliedVolume_ = v;
    AudioBackend& b = Audio::backend();
    Prune();
    if (voice_ && b.IsActive(voice_)) b.SetVolume(voice_, Level(volume));
    for (const OneShot& s : oneShots_) b.SetVolume(s.voice, Level(volume * s.scale));
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    AudioBackend& b = Audio::backend();
    if (voice_ && b.IsActive(voice_)) return true;
    Prune();
    return !oneShots_.empty();
}

void AudioSource::Awake() {
    appliedVolume_ = volume;
    if (playOnAwake && clip) Play();
}

void AudioSource::Update() {
    if (volume != appliedVolume_) SetVolume(volume);
}

// A source switched off or destroyed falls silent, and does not come back by itself.
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
