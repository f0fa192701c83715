/*
 * Stands in for a sound device: it logs requests and advances a position per voice as Update
 * passes time, so voices end, loop and pause without any sound. Requests naming an unknown voice
 * are still logged but change no voice.
 */
#include "engine/audio/NullAudioBackend.h"

#include <cmath>
#include <utility>

namespace engine {

VoiceId NullAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
    // Incrementing first keeps 0 free to mean no voice.
    const VoiceId id = ++next_;
    Record({Request::Kind::Play, id, clip ? clip->assetPath : std::string(), volume, loop});
    // A null clip gets length 0, so unless it loops, the next Update removes it.
    voices_[id] = Voice{0.0, clip ? static_cast<double>(clip->length()) : 0.0, loop, false};
    return id;
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    Record({Request::Kind::SetVolume, voice, {}, volume, false});
}

void NullAudioBackend::Pause(VoiceId voice) {
    Record({Request::Kind::Pause, voice, {}, 0, false});
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = true;
}

void NullAudioBackend::Resume(VoiceId voice) {
    Record({Request::Kind::Resume, voice, {}, 0, false});
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = false;
}

void NullAudioBackend::Stop(VoiceId voice) {
    Record({Request::Kind::Stop, voice, {}, 0, false});
    voices_.erase(voice);
}

void NullAudioBackend::Record(Request r) {
    // A full log loses its older half in one go, so not every request shifts the vector: with a
    // limit of 8, 4 go and the new one makes 5.
    if (requests.size() >= kMaxRequests) requests.erase(requests.begin(), requests.begin() + static_cast<long>(requests.size() / 2));
    requests.push_back(std::move(r));
}

bool NullAudioBackend::IsActive(VoiceId voice) const { return voices_.count(voice) != 0; }

void NullAudioBackend::Update(double realSeconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (!v.paused) v.position += realSeconds;
        if (v.position >= v.length) {
            if (!v.loop) {
                it = voices_.erase(it);
                continue;
            }
            // Keeps the overshoot when looping: a 2 s clip reaching 2.4 goes on from 0.4. Length 0
            // is handled apart because fmod by zero gives NaN.
            v.position = v.length > 0 ? std::fmod(v.position, v.length) : 0.0;
        }
        ++it;
    }
}

double NullAudioBackend::position(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? -1.0 : it->second.position;
}

bool NullAudioBackend::paused(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.paused;
}

// Covers just the plays still in the log, oldest first.
std::vector<NullAudioBackend::Request> NullAudioBackend::plays() const {
    std::vector<Request> out;
    for (const Request& r : requests)
        if (r.kind == Request::Kind::Play) out.push_back(r);
    return out;
}

}  // namespace engine
