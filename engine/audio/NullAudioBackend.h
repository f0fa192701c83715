#pragma once
// The audio backend of headless runs and tests: no device; it records the latest requests and keeps time
// for its voices (on real time), so a clip that is not looped ends after its length.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
public:
    struct Request {
        enum class Kind { Play, SetVolume, Pause, Resume, Stop } kind = Kind::Play;
        VoiceId voice = 0;
        std::string clip;  // the clip's asset path (Play only)
        float volume = 0;  // Play and SetVolume
        bool loop = false;
    };
    // The latest requests, oldest first. A headless run may go on for hours, so the record is bounded:
    // when it is full, the older half is dropped (the vector keeps its memory, so it never grows again).
    std::vector<Request> requests;
    static constexpr size_t kMaxRequests = 1024;

    VoiceId Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override;
    void SetVolume(VoiceId voice, float volume) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    bool IsActive(VoiceId voice) const override;
    void Update(double realSeconds) override;

    // Voices still active, and one voice's place in its clip in seconds (-1 when it is not active).
    size_t activeVoices() const { return voices_.size(); }
    double position(VoiceId voice) const;
    bool paused(VoiceId voice) const;
    // The Play requests, in order.
    std::vector<Request> plays() const;

private:
    void Record(Request r);

    struct Voice {
        double position = 0, length = 0;
        bool loop = false, paused = false;
    };
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId next_ = 0;
};

}  // namespace engine
