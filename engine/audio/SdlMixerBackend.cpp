/*
 * Plays clips as SDL_mixer chunks and hands out voice ids instead of channel numbers. Play turns a
 * clip into a chunk, cached by clip id, starts it on a channel and records the new id as that
 * channel's owner. Later calls look the id up among the owners and do nothing once its sound has
 * finished or been replaced. Update frees the chunks of clips that are gone, so it has to be
 * called regularly for that memory to come back.
 */
#include "engine/audio/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {
constexpr int kLoopChannel = 0;

// Clamps, then adds a half so that the cast rounds to the nearest step: with MIX_MAX_VOLUME at
// 128, 0.7 gives 89.6 + 0.5, cut to 90.
int MixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

struct SdlMixerBackend::Impl {
    struct Chunk {
        std::weak_ptr<AudioClip> clip;
        Mix_Chunk* chunk = nullptr;
    };
    std::unordered_map<uint64_t, Chunk> chunks;  // by clip id
    std::vector<VoiceId> owner;                  // voice on each channel, 0 for none
    VoiceId next = 0;
    bool reportedFull = false;

    Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip) {
        auto it = chunks.find(clip->id());
        if (it != chunks.end()) return it->second.chunk;
        // SDL_mixer converts a WAV image to the device's format itself.
        const std::vector<uint8_t> wav = clip->EncodeWav();
        // The stream reads wav in place, so wav must outlive the load. The 1 passed below makes
        // the loader close the stream, on failure too.
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            LogError("audio: cannot play " + clip->assetPath + ": " + Mix_GetError());
            return nullptr;
        }
        chunks[clip->id()] = Chunk{clip, chunk};
        return chunk;
    }
    // A channel keeps its owner after the sound ends, so Mix_Playing decides whether the voice
    // still counts. It is true for a paused channel as well, so a paused voice stays active. Voice
    // 0 is turned away first because 0 marks channels without an owner.
    int ChannelOf(VoiceId voice) const {
        if (!voice) return -1;
        for (size_t c = 0; c < owner.size(); ++c)
            if (owner[c] == voice) return Mix_Playing(static_cast<int>(c)) ? static_cast<int>(c) : -1;
        return -1;
    }
};

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("audio: no audio device: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = std::string("audio: cannot open the audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->owner.assign(static_cast<size_t>(Mix_AllocateChannels(kChannels)), 0);
    Mix_ReserveChannels(1);  // channel 0: effects asked for "any channel" never land on the music's
    return std::unique_ptr<SdlMixerBackend>(new SdlMixerBackend(std::move(impl)));
}

SdlMixerBackend::SdlMixerBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlMixerBackend::~SdlMixerBackend() {
    // Playback stops before the chunks it reads are freed, and the device closes after that.
    Mix_HaltChannel(-1);
    for (auto& [id, c] : impl_->chunks) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

VoiceId SdlMixerBackend::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
    if (!clip || clip->samples() == 0) return 0;
    Mix_Chunk* chunk = impl_->ChunkFor(clip);
    if (!chunk) return 0;
    int channel = -1;
    // A loop takes channel 0 if it is idle; a second loop played meanwhile shares the other
    // channels with the effects.
    if (loop && !Mix_Playing(kLoopChannel)) channel = Mix_PlayChannel(kLoopChannel, chunk, -1);
    if (channel < 0) channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 && static_cast<int>(impl_->owner.size()) < kMaxChannels) {
        // Every channel is busy: widen the mixer rather than drop the sound.
        const int more = std::min(kMaxChannels, static_cast<int>(impl_->owner.size()) * 2);
        // Doubles from 32 to 64 to 128; sounds already playing keep their channels.
        impl_->owner.resize(static_cast<size_t>(Mix_AllocateChannels(more)), 0);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
        if (!impl_->reportedFull) LogWarning("audio: every channel is busy; sounds are dropped");
        impl_->reportedFull = true;
        return 0;
    }
    // A channel keeps the volume of its previous sound, so each new one sets its own.
    Mix_Volume(channel, MixVolume(volume));
    if (static_cast<size_t>(channel) >= impl_->owner.size()) impl_->owner.resize(static_cast<size_t>(channel) + 1, 0);
    // Counts up before use, so the first id is 1 and 0 stays free to mean failure.
    const VoiceId id = ++impl_->next;
    impl_->owner[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlMixerBackend::SetVolume(VoiceId voice, float volume) {
    const int c = impl_->ChannelOf(voice);
    if (c >= 0) Mix_Volume(c, MixVolume(volume));
}

void SdlMixerBackend::Pause(VoiceId voice) {
    const int c = impl_->ChannelOf(voice);
    if (c >= 0) Mix_Pause(c);
}

void SdlMixerBackend::Resume(VoiceId voice) {
    const int c = impl_->ChannelOf(voice);
    if (c >= 0) Mix_Resume(c);
}

void SdlMixerBackend::Stop(VoiceId voice) {
    const int c = impl_->ChannelOf(voice);
    if (c < 0) return;
    Mix_HaltChannel(c);
    impl_->owner[static_cast<size_t>(c)] = 0;
}

bool SdlMixerBackend::IsActive(VoiceId voice) const { return impl_->ChannelOf(voice) >= 0; }

void SdlMixerBackend::Update(double) {
    // A chunk outlives its clip only until the clip is gone and no channel plays it.
    for (auto it = impl_->chunks.begin(); it != impl_->chunks.end();) {
        if (it->second.clip.expired()) {
            bool inUse = false;
            // Mix_GetChunk still names the last chunk after a channel has finished, so Mix_Playing
            // is asked too.
            for (size_t c = 0; c < impl_->owner.size(); ++c)
                if (Mix_Playing(static_cast<int>(c)) && Mix_GetChunk(static_cast<int>(c)) == it->second.chunk) inUse = true;
            if (!inUse) {
                Mix_FreeChunk(it->second.chunk);
                it = impl_->chunks.erase(it);
                continue;
            }
        }
        ++it;
    }
}

}  // namespace engine
