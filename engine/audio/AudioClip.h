#pragma once
// A sound, decoded once into 16-bit samples. Loaded from WAV files by resource path
// ("Sounds/Click_0" → Sounds/Click_0.wav in the first content root that has it).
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
    std::vector<int16_t> data;  // interleaved

    // Sample frames (one per channel group) and seconds.
    int64_t samples() const { return channels > 0 ? static_cast<int64_t>(data.size()) / channels : 0; }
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
    uint64_t id_;
};

}  // namespace engine
