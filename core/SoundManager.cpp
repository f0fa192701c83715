/*
 * Reads the sound data file into clips and plays effects and background music from it.
 * SoundData::Parse accepts a document whole or rejects it at the first fault. SoundManager::Awake
 * obtains that data and completes the music source, and Start then begins the delayed music start.
 * The saved switches in GlobalVariable::GameData decide whether anything is heard, and
 * _isPlayBgMusic keeps the delayed start and UpdateBgMusic from both starting the music.
 */
#include "core/SoundManager.h"

#include "core/GlobalVariable.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"

namespace Manager {
namespace {
// Returns the clip, or null with what holding the JSON path and the reason.
std::shared_ptr<engine::AudioClip> LoadClip(const nlohmann::json& j, const std::string& at, std::string& what) {
    if (!j.is_string()) {
        what = at + ": expected a resource path";
        return nullptr;
    }
    std::string error;
    auto clip = engine::Resources::Load<engine::AudioClip>(j.get<std::string>());
    if (!clip) {
        engine::AudioClip::LoadAsset(j.get<std::string>(), error);  // only to say why it did not load
        // If the second attempt gives no reason either, a general message with the path is used,
        // so what is never left empty on failure.
        what = at + ": " + (error.empty() ? "cannot load " + j.get<std::string>() : error);
    }
    return clip;
}
}  // namespace

std::shared_ptr<SoundData> SoundData::Parse(const nlohmann::json& doc, const std::string& file, std::string& error) {
    // Returning nullptr from here lets each check report its fault and leave Parse in one
    // statement; the partly filled data is discarded.
    auto fail = [&](const std::string& what) {
        error = file + ": " + what;
        return nullptr;
    };
    if (!doc.is_object()) return fail("/: expected an object");
    auto data = std::make_shared<SoundData>();
    bool hasList = false;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (key == "sampleRate") {
            if (!it->is_number_integer() || it->get<long long>() <= 0) return fail("/sampleRate: expected a positive whole number");
        } else if (key == "sfxData") {
            if (!it->is_array()) return fail("/sfxData: expected a list");
            hasList = true;
            for (size_t i = 0; i < it->size(); ++i) {
                const std::string at = "/sfxData/" + std::to_string(i);
                const nlohmann::json& e = (*it)[i];
                if (!e.is_object()) return fail(at + ": expected an object");
                SfxData entry;
                // Stays empty until a valid effect is read, which tells a missing "sfx" from the
                // default value in SfxData.
                std::optional<Sfx> sfx;
                for (auto f = e.begin(); f != e.end(); ++f) {
                    const std::string& k = f.key();
                    if (k == "sfx") {
                        if (f->is_string()) sfx = ParseSfx(f->get<std::string>());
                        else if (f->is_number_integer() && IsDefined(static_cast<Sfx>(f->get<int32_t>()))) sfx = static_cast<Sfx>(f->get<int32_t>());
                        // Reached with sfx still empty for an unknown name, an undefined number or
                        // any other type.
                        if (!sfx) return fail(at + "/sfx: not a sound effect");
                    } else if (k == "number") {
                        if (!f->is_number_integer()) return fail(at + "/number: expected a whole number");
                    } else if (k == "volume") {
                        if (!f->is_number() || f->get<double>() < 0 || f->get<double>() > 1) return fail(at + "/volume: expected a number from 0 to 1");
                    } else if (k == "audioClip") {
                        std::string what;
                        entry.audioClip = LoadClip(*f, at + "/audioClip", what);
                        if (!entry.audioClip) return fail(what);
                    } else {
                        return fail(at + "/" + k + ": unknown field");
                    }
                }
                if (!sfx) return fail(at + "/sfx: missing");
                if (!entry.audioClip) return fail(at + "/audioClip: missing");
                // Compared only after the loop, because the object's keys are visited in sorted
                // order and "number" comes before "sfx". An entry for effect 206 with "number":
                // 207 is rejected here.
                if (e.contains("number") && e["number"].get<int32_t>() != static_cast<int32_t>(*sfx))
                    return fail(at + "/number: " + std::to_string(e["number"].get<int32_t>()) + " is not the number of " + ToString(*sfx));
                entry.sfx = *sfx;
                // Entries with an effect already listed are kept as well; PlaySfx chooses among
                // them.
                data->sfxData.push_back(std::move(entry));
            }
        } else if (key == "music") {
            if (!it->is_object()) return fail("/music: expected an object");
            Music m;
            for (auto f = it->begin(); f != it->end(); ++f) {
                const std::string at = "/music/" + f.key();
                if (f.key() == "audioClip") {
                    std::string what;
                    m.audioClip = LoadClip(*f, at, what);
                    if (!m.audioClip) return fail(what);
                } else if (f.key() == "loop") {
                    if (!f->is_boolean()) return fail(at + ": expected true or false");
                    m.loop = f->get<bool>();
                } else if (f.key() == "volume") {
                    if (!f->is_number() || f->get<double>() < 0 || f->get<double>() > 1) return fail(at + ": expected a number from 0 to 1");
                    // Unlike the volume of an effect entry, this one is stored, and Awake sets it
                    // on the music source.
                    m.volume = f->get<float>();
                } else {
                    return fail(at + ": unknown field");
                }
            }
            if (!m.audioClip) return fail("/music/audioClip: missing");
            data->music = m;
        } else {
            return fail("/" + key + ": unknown field");
        }
    }
    // The list is required but may be empty, whereas "music" may be left out altogether.
    if (!hasList) return fail("/sfxData: missing");
    return data;
}

std::shared_ptr<SoundData> SoundData::LoadAsset(const std::string& path, std::string& error) {
    auto doc = engine::Resources::LoadJson(path, error);
    if (!doc) return nullptr;
    // The resolved file name serves the error messages; assetPath keeps the resource path as it
    // was given.
    const std::string file = engine::Resources::Resolve(path, ".json");
    auto data = Parse(*doc, file, error);
    if (data) data->assetPath = path;
    return data;
}

void SoundManager::Awake() {
    // A manager that wakes later does not replace a living one, but it still sets itself up and
    // plays through its own sources.
    if (!Instance) Instance = this;
    if (!soundData) {
        std::string error;
        soundData = SoundData::LoadAsset(kDefaultSoundData, error);
        // The manager carries on without data: effects then stay silent, and the music source
        // keeps whatever clip the scene gave it.
        if (!soundData) engine::LogError(error);
    }
    // The scene may leave the music source's clip to the sound data.
    if (soundData && soundData->music)
        if (engine::AudioSource* music = musicAudioSource.Get(); music && !music->clip) {
            music->clip = soundData->music->audioClip;
            music->loop = soundData->music->loop;
            music->SetVolume(soundData->music->volume);
        }
}

// The task is detached, so Start returns at once while the delay runs.
void SoundManager::Start() { StartBgMusicLater().Forget(); }

engine::Task<> SoundManager::StartBgMusicLater() {
    co_await engine::Delay(kMusicDelay);
    PlayBgMusic();
}

void SoundManager::StartMusic() {
    engine::AudioSource* music = musicAudioSource.Get();
    if (!music) {
        engine::LogError("SoundManager on " + gameObject->PathName() + ": no music audio source");
        return;
    }
    music->Play();
    // Set only after a real start, so a missing source leaves it false and a later switch-on tries
    // again. It stays true while the music is paused: it means started, not audible.
    _isPlayBgMusic = true;
}

void SoundManager::PlayBgMusic() {
    // The switch may have started the music during the wait; it is started once per scene.
    if (_isPlayBgMusic) return;
    // The switch is read after the delay, so a change made during the wait counts. If it is off,
    // the music stays unstarted until UpdateBgMusic(true).
    if (GlobalVariable::GameData.MusicEnable) StartMusic();
}

void SoundManager::PlaySfx(Sfx sfx, float volume) {
    if (!GlobalVariable::GameData.SoundEnable) return;
    if (!soundData) {
        // Effects can be requested very often, so each manager logs this fault once only.
        if (!reportedNoData_) engine::LogError("SoundManager on " + gameObject->PathName() + ": no sound data");
        reportedNoData_ = true;
        return;
    }
    std::vector<const SfxData*> matches;
    // The pointers refer into the shared list and are used only within this call, during which the
    // list does not change.
    for (const SfxData& e : soundData->sfxData)
        if (e.sfx == sfx) matches.push_back(&e);
    if (matches.empty()) return;
    // A single match is taken without a random draw. With three variants the bounds passed are 0
    // and 3, for the indexes 0 to 2.
    const SfxData* pick = matches.size() == 1 ? matches[0] : matches[engine::Random::Range(0, static_cast<int>(matches.size()))];
    engine::AudioSource* source = sfxAudioSource.Get();
    if (!source) {
        if (!reportedNoSfxSource_) engine::LogError("SoundManager on " + gameObject->PathName() + ": no effects audio source");
        reportedNoSfxSource_ = true;
        return;
    }
    source->PlayOneShot(pick->audioClip, volume);
}

void SoundManager::PlayClickSound() { PlaySfx(Sfx::Click, 1.0f); }

// Acts on the audio source only and does not write MusicEnable. The caller has to keep that field
// in step, since PlayBgMusic reads it when the delay ends.
void SoundManager::UpdateBgMusic(bool value) {
    if (value && !_isPlayBgMusic) StartMusic();
    engine::AudioSource* music = musicAudioSource.Get();
    if (!music) {
        // When the music was to be started just now, StartMusic has already logged the missing
        // source, so this line is limited to the other cases and the fault is not logged twice.
        if (_isPlayBgMusic || !value) engine::LogError("SoundManager on " + gameObject->PathName() + ": no music audio source");
        return;
    }
    if (value) music->UnPause();
    else music->Pause();
}

}  // namespace Manager
