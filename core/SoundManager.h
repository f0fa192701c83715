#pragma once
// The main scene's player of sound effects and background music. Effects are played by their Sfx value
// from the sound data (several entries of one value are variants, one drawn at random per request);
// the music starts one second after the scene starts and follows the music switch.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Enums.h"
#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Registry.h"

namespace Manager {

// One sound entry: the effect and the clip it plays for it.
struct SfxData {
    Sfx sfx = Sfx::Click;
    std::shared_ptr<engine::AudioClip> audioClip;

    static void Reflect(engine::StructFields<SfxData>& f) { f.Field("sfx", &SfxData::sfx).Field("audioClip", &SfxData::audioClip); }
};

// The sound data file (Data/SoundData.json): every effect clip of the game, and the music track that
// the music source plays when the scene gives it none of its own.
//   {"sfxData": [{"sfx": "HeroHappy" (or its number), "audioClip": "Sounds/HeroHappy_0",
//                 "number": 206, "volume": 0.9}, ...],
//    "music": {"audioClip": "Sounds/Music", "loop": true, "volume": 0.6}, "sampleRate": 44100}
// "number" (when given) must agree with "sfx"; "volume" and "sampleRate" describe the files and are
// checked, not used.
class SoundData {
public:
    struct Music {
        std::shared_ptr<engine::AudioClip> audioClip;
        bool loop = true;
        float volume = 1.0f;
    };

    std::vector<SfxData> sfxData;
    std::optional<Music> music;
    std::string assetPath;

    // By resource path ("Data/SoundData"); every clip named must load. On a fault: null, and error is
    // "<file>: <JSON path>: <what is wrong>".
    static std::shared_ptr<SoundData> LoadAsset(const std::string& path, std::string& error);
    static std::shared_ptr<SoundData> Parse(const nlohmann::json& doc, const std::string& file, std::string& error);
};

class SoundManager : public engine::Behaviour {
public:
    static constexpr const char* kDefaultSoundData = "Data/SoundData";
    static constexpr double kMusicDelay = 1.0;

    // The manager that woke first (while it lives).
    static inline engine::Ref<SoundManager> Instance;

    // Effects, each as a one-shot so that they overlap.
    engine::Ref<engine::AudioSource> sfxAudioSource;
    engine::Ref<engine::AudioSource> musicAudioSource;
    // Not used: the clips come from soundData.
    std::vector<SfxData> sfxData;
    // Loaded from kDefaultSoundData when the scene sets none.
    std::shared_ptr<SoundData> soundData;

    void Awake() override;
    void Start() override;

    // One clip of the effect at volume (a factor of the source's volume); nothing when the sound
    // switch is off or the effect has no entry.
    void PlaySfx(Sfx sfx, float volume);
    void PlayClickSound();
    // The music switch changed: on starts the music if it never started, and resumes it; off pauses it.
    void UpdateBgMusic(bool value);

    bool isPlayBgMusic() const { return _isPlayBgMusic; }

private:
    engine::Task<> StartBgMusicLater();
    void PlayBgMusic();
    void StartMusic();

    bool _isPlayBgMusic = false;
    bool reportedNoSfxSource_ = false;
    bool reportedNoData_ = false;
};

}  // namespace Manager
