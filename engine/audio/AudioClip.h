#pragma once
// A sound as 16-bit samples. Loaded from WAV files by resource path ("Sounds/Click_0" →
// Sounds/Click_0.wav in the first content root that has it): loading reads and checks the file's
// header (format, rate, length); the samples are decoded the first time something asks for them, so
// a run that never plays a sound (headless) never holds them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    std::string assetPath;  // resource path it was loaded from, or the name given to Create
    int frequency = 44100;
    int channels = 1;
    // Interleaved samples, decoded on first use for a clip loaded from a file.
    const std::vector<int16_t>& data() const;
    bool decoded() const { return !pending_; }

    // Sample frames (one per channel group) and seconds; known without decoding.
    int64_t samples() const { return frames_; }
    float length() const { return frequency > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency) : 0.0f; }
    // Process-unique, so a backend can keep its own copy of the clip without holding the clip.
    uint64_t id() const { return id_; }

    // A clip made in code (tests, generated tones).
    static std::shared_ptr<AudioClip> Create(const std::string& name, int frequency, int channels, std::vector<int16_t> data);
    // Resource loading for the registry and Resources::Load.
    static std::shared_ptr<AudioClip> LoadAsset(const std::string& path, std::string& error);
    // PCM (8, 16, 24 or 32-bit integers, or 32-bit floats) WAV bytes; error says what is wrong.
    static std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, const std::string& name, std::string& error);
    // The clip as a 16-bit PCM WAV file.
    std::vector<uint8_t> EncodeWav() const;

    AudioClip();

private:
    struct Pending;  // where the samples of a clip not yet decoded are
    void SetData(std::vector<int16_t> samples);
    uint64_t id_;
    int64_t frames_ = 0;
    mutable std::vector<int16_t> data_;
    mutable std::shared_ptr<Pending> pending_;
};

}  // namespace engine
