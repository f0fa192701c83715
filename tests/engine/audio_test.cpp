/*
 * Checks audio playback and WAV decoding, for the most part without a sound device. AudioTest
 * installs a null backend that records each request and moves voice positions on as frames are
 * stepped, so tests drive an AudioSource and then read the requests, positions and active voices.
 * The AudioClips tests go below that level: they encode clips to WAV bytes, alter or cut them, and
 * decode them directly or through the Resources roots. The last test opens the real mixer on SDL's
 * dummy driver.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;
using Kind = NullAudioBackend::Request::Kind;

namespace {

// A clip of `seconds` at 1000 frames per second (short, and its length is exact).
std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds) {
    // One channel at 1000 frames per second makes the vector size the length in milliseconds: 0.25
    // s gives 250 samples. The cast drops any fraction of a sample.
    return AudioClip::Create(name, 1000, 1, std::vector<int16_t>(static_cast<size_t>(seconds * 1000), 1000));
}

struct AudioTest : testing_support::WorldTest {
    NullAudioBackend* audio = nullptr;
    AudioSource* source = nullptr;
    void SetUp() override {
        // The world has to exist before the Speaker object can be created in it, and the backend
        // is installed before the source that will use it.
        WorldTest::SetUp();
        audio = Audio::InstallNull();
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        // The world is taken down while the null backend is still installed, the reverse of the
        // order in SetUp.
        WorldTest::TearDown();
        Audio::Shutdown();
    }
};

TEST_F(AudioTest, OneShotsOverlapAtTheSourceVolumeTimesTheirFactor) {
    source->volume = 0.5f;
    auto a = Tone("A", 1.0), b = Tone("B", 1.0);
    source->PlayOneShot(a, 0.8f);
    source->PlayOneShot(b);
    source->PlayOneShot(a, 4.0f);  // the device cannot go above full
    const auto plays = audio->plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].clip, "A");
    // Source volume times factor: 0.5 * 0.8 = 0.4. Without a factor it stays 0.5, and 0.5 * 4.0 =
    // 2.0 is held at 1.0.
    EXPECT_FLOAT_EQ(plays[0].volume, 0.4f);
    EXPECT_EQ(plays[1].clip, "B");
    EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(plays[2].volume, 1.0f);
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(audio->activeVoices(), 3u);
    EXPECT_TRUE(source->isPlaying());
    // No one-shot stopped another.
    for (const auto& r : audio->requests) EXPECT_EQ(r.kind, Kind::Play);
}

TEST_F(AudioTest, PauseHoldsThePlaceAndUnPauseGoesOnFromIt) {
    source->clip = Tone("Music", 10.0);
    source->loop = true;
    source->Play();
    const VoiceId voice = audio->plays().at(0).voice;
    EXPECT_TRUE(audio->plays()[0].loop);
    Step(30);
    const double at = audio->position(voice);
    // 30 frames at 1/60 s are 0.5 s of playback.
    EXPECT_NEAR(at, 0.5, 1e-6);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    Step(30);
    // Exact equality is right here, because a paused voice must not advance at all.
    EXPECT_EQ(audio->position(voice), at);
    source->UnPause();
    source->UnPause();  // on a source that is not paused: nothing
    EXPECT_TRUE(source->isPlaying());
    Step(6);
    // 0.5 s before the pause plus 6 / 60 = 0.1 s after it. The 30 paused frames add nothing.
    EXPECT_NEAR(audio->position(voice), 0.6, 1e-6);
    // Still one Play request: resuming goes on with the same voice and does not start another.
    EXPECT_EQ(audio->plays().size(), 1u);
    int resumes = 0;
    // The comparison adds 1 for each Resume, so a total of 1 shows that the second UnPause sent no
    // request.
    for (const auto& r : audio->requests) resumes += r.kind == Kind::Resume;
    EXPECT_EQ(resumes, 1);

    // Play starts over, on a new voice.
    source->Play();
    ASSERT_EQ(audio->plays().size(), 2u);
    // Play ends the voice it replaces, unlike PlayOneShot, which leaves running voices alone.
    EXPECT_FALSE(audio->IsActive(voice));
    EXPECT_EQ(audio->position(audio->plays()[1].voice), 0.0);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio->activeVoices(), 0u);
}

TEST_F(AudioTest, AClipThatIsNotLoopedEndsAfterItsLength) {
    source->clip = Tone("Hit", 0.1);
    source->Play();
    // The clip lasts 0.1 s, or 6 frames. The checks fall at 5 frames (0.083 s) and 7 (0.117 s), so
    // rounding at the exact end can't decide the result.
    Step(5);
    EXPECT_TRUE(source->isPlaying());
    Step(2);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, VolumeChangesReachWhatIsPlayingAndSwitchingOffSilences) {
    source->clip = Tone("Music", 10.0);
    source->Play();
    source->PlayOneShot(Tone("Pop", 10.0), 0.5f);
    source->volume = 0.6f;
    // The levels are read after one frame, in which the changed volume is passed on to the voices
    // already playing.
    Step();
    std::vector<float> levels;
    for (const auto& r : audio->requests)
        if (r.kind == Kind::SetVolume) levels.push_back(r.volume);
    ASSERT_EQ(levels.size(), 2u);
    // The clip plays at the source volume, 0.6. The one-shot keeps its own factor, so it gets 0.6
    // * 0.5 = 0.3.
    EXPECT_FLOAT_EQ(levels[0], 0.6f);
    EXPECT_FLOAT_EQ(levels[1], 0.3f);
    // Both clips last 10 s, so the voices can't have ended by themselves; switching off the object
    // ends the one-shot as well as the main clip.
    source->gameObject->SetActive(false);
    EXPECT_EQ(audio->activeVoices(), 0u);
}

TEST_F(AudioTest, PlayWithoutAClipWarnsAndPlaysNothing) {
    LogCapture log;
    source->Play();
    source->PlayOneShot(nullptr);
    // Each of the two calls warns with the name of the object, and neither reaches the backend.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Speaker"), 2);
    EXPECT_TRUE(audio->requests.empty());
}

// A headless process that plays level after level for hours must not keep every request it was ever
// given: the record holds the latest ones, in order, and its memory stops growing once it is full.
TEST_F(AudioTest, TheRequestRecordKeepsTheLatestAndStopsGrowing) {
    constexpr size_t kMax = NullAudioBackend::kMaxRequests;
    auto pop = Tone("Pop", 0.001);
    size_t capacityWhenFull = 0;
    for (size_t i = 0; i < 10 * kMax; ++i) {
        source->PlayOneShot(pop);
        // By now kMax + 1 plays have been made, one more than the record may hold, so its storage
        // must have reached its final size. The later rounds must not enlarge it.
        if (i == kMax) capacityWhenFull = audio->requests.capacity();
        if (i % 64 == 0) Step();  // the one-shots end, as they would over a long run
    }
    EXPECT_LE(audio->requests.size(), kMax);
    // Dropping old requests may make room in bulk, but at least half of the limit has to remain.
    EXPECT_GE(audio->requests.size(), kMax / 2);
    EXPECT_EQ(audio->requests.capacity(), capacityWhenFull);
    // Oldest first, the very last request last, none lost in between.
    const auto plays = audio->plays();
    ASSERT_FALSE(plays.empty());
    // Voice ids count up from 1 with each play, so the last of 10 * kMax plays has that number as
    // its id. The same numbering makes a gap in the record visible below.
    EXPECT_EQ(plays.back().voice, static_cast<VoiceId>(10 * kMax));
    for (size_t i = 1; i < plays.size(); ++i) ASSERT_EQ(plays[i].voice, plays[i - 1].voice + 1);
    // A pop lasts 1 ms, less than a frame, so each Step ends those before it. Steps come every 64
    // plays, which leaves at most 63 started since the last one.
    EXPECT_LE(audio->activeVoices(), 64u);
}

TEST(AudioClips, WavFilesDecodeToTheirSamplesAndLength) {
    auto clip = AudioClip::Create("c", 22050, 2, {0, 100, -32768, 32767, 5, -5});
    std::string error;
    auto back = AudioClip::DecodeWav(clip->EncodeWav(), "c.wav", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->frequency, 22050);
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->data(), clip->data());
    // samples() counts per channel: 6 values in 2 channels are 3, and the length is 3 / 22050 s.
    EXPECT_EQ(back->samples(), 3);
    EXPECT_FLOAT_EQ(back->length(), 3.0f / 22050.0f);

    // Other sample formats: rewrite the format chunk of a 16-bit file and its data.
    auto with = [](uint16_t format, uint16_t bits, const std::vector<uint8_t>& pcm) {
        std::vector<uint8_t> w = AudioClip::Create("x", 8000, 1, {})->EncodeWav();
        // In the 44-byte header the format tag is at byte 20 and the bits per sample at byte 34.
        // Only the low byte of each is replaced, so both values must stay below 256.
        w[20] = static_cast<uint8_t>(format);
        w[34] = static_cast<uint8_t>(bits);
        // Cutting at 40 keeps the "data" tag and drops its old size. The loop then appends the new
        // size, low byte first, and the sample bytes follow.
        w.resize(40);
        const uint32_t n = static_cast<uint32_t>(pcm.size());
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(n >> (8 * i)));
        w.insert(w.end(), pcm.begin(), pcm.end());
        return w;
    };
    auto u8 = AudioClip::DecodeWav(with(1, 8, {128, 255, 0}), "u8", error);
    ASSERT_TRUE(u8) << error;
    // Eight-bit samples are unsigned around 128: 128 becomes 0, 255 becomes 127 << 8 = 32512, and
    // 0 becomes -128 * 256 = -32768.
    EXPECT_EQ(u8->data(), (std::vector<int16_t>{0, 127 << 8, -32768}));
    std::vector<uint8_t> f(8);
    const float half = 0.5f, two = 2.0f;
    std::memcpy(f.data(), &half, 4);
    std::memcpy(f.data() + 4, &two, 4);
    auto fl = AudioClip::DecodeWav(with(3, 32, f), "f32", error);
    ASSERT_TRUE(fl) << error;
    // 0.5 is half of full scale, 16384. 2.0 lies beyond it and is held at 32767 instead of
    // wrapping round.
    EXPECT_EQ(fl->data(), (std::vector<int16_t>{16384, 32767}));

    const std::vector<uint8_t> whole = clip->EncodeWav();
    // In turn: too short to hold a header, a format and bit depth the decoder doesn't take, and a
    // header cut at byte 36, just before the data chunk starts.
    const std::vector<std::pair<std::vector<uint8_t>, const char*>> bad = {
        {{'R', 'I', 'F', 'F'}, "not a WAV file"},
        {with(2, 4, {1, 2}), "unsupported sample format"},
        {std::vector<uint8_t>(whole.begin(), whole.begin() + 36), "no data chunk"},
    };
    for (const auto& [bytes, what] : bad) {
        // The string is shared by all the cases, so clearing it makes sure the message comes from
        // this call.
        error.clear();
        EXPECT_FALSE(AudioClip::DecodeWav(bytes, "bad.wav", error));
        EXPECT_NE(error.find(std::string("bad.wav: ") + what), std::string::npos) << error;
    }
}

TEST(AudioClips, ARegisteredSourceLoadsItsClipByResourcePath) {
    // The lookup by name further down needs the audio components to be registered first.
    RegisterAudioComponents();
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "io-audio-clips";
    fs::create_directories(root / "Sounds");
    const auto bytes = Tone("t", 0.25)->EncodeWav();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything loads it.
    std::ofstream(root / "Sounds" / "Beep.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The roots are shared by the whole process; they are kept here and put back at the end for
    // the tests that follow.
    const auto roots = Resources::Roots();
    Resources::SetRoots({root.string()});
    const TypeInfo* type = ComponentRegistry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    auto made = type->create();
    ReadContext ctx;
    // The field is read from a resource path without an extension. The error for the missing clip
    // below shows that .wav is added to it.
    ASSERT_TRUE(type->FindField("clip")->read(*made, "Sounds/Beep", ctx)) << ctx.error;
    auto* src = static_cast<AudioSource*>(made.get());
    ASSERT_TRUE(src->clip);
    EXPECT_EQ(src->clip->assetPath, "Sounds/Beep");
    EXPECT_FLOAT_EQ(src->clip->length(), 0.25f);
    EXPECT_FALSE(type->FindField("clip")->read(*made, "Sounds/Missing", ctx));
    EXPECT_NE(ctx.error.find("Sounds/Missing.wav: not found"), std::string::npos) << ctx.error;
    Resources::SetRoots(roots);
    fs::remove_all(root);
}

// A clip loaded from a file knows its length from the header and decodes its samples only when
// asked (headless runs never play one); a file that is not a usable WAV is refused at load.
TEST(AudioClips, AFileClipDecodesOnFirstUseAndIsCheckedAtLoad) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("io-audio-lazy-" + std::to_string(::getpid()));
    fs::create_directories(root / "Sounds");
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(root / "Sounds" / (name + ".wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    auto stereo = AudioClip::Create("s", 8000, 2, {1, -1, 300, -300, 32767, -32768, 7, 8});
    write("Stereo", stereo->EncodeWav());
    const std::vector<uint8_t> whole = stereo->EncodeWav();
    // The stereo data is 16 bytes, so 13 remain. At 4 bytes for a left and right pair that is 3
    // whole pairs, and the odd byte is dropped.
    write("Truncated", std::vector<uint8_t>(whole.begin(), whole.end() - 3));  // a sample and a half short
    write("Headless", std::vector<uint8_t>(whole.begin(), whole.begin() + 36));
    write("Text", {'h', 'e', 'l', 'l', 'o'});
    const auto roots = Resources::Roots();
    Resources::SetRoots({root.string()});

    std::string error;
    auto clip = AudioClip::LoadAsset("Sounds/Stereo", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_FALSE(clip->decoded());
    EXPECT_EQ(clip->samples(), 4);
    EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000.0f);
    // Asked again because samples() and length() have been called in between: neither may trigger
    // decoding, while data() does.
    EXPECT_FALSE(clip->decoded());
    EXPECT_EQ(clip->data(), stereo->data());
    EXPECT_TRUE(clip->decoded());

    auto truncated = AudioClip::LoadAsset("Sounds/Truncated", error);
    ASSERT_TRUE(truncated) << error;
    EXPECT_EQ(truncated->samples(), 3);
    EXPECT_EQ(truncated->data(), (std::vector<int16_t>{1, -1, 300, -300, 32767, -32768}));

    for (const auto& [name, what] : std::vector<std::pair<std::string, std::string>>{{"Headless", "no data chunk"}, {"Text", "not a WAV file"}}) {
        error.clear();
        EXPECT_FALSE(AudioClip::LoadAsset("Sounds/" + name, error));
        EXPECT_NE(error.find(name + ".wav: " + what), std::string::npos) << error;
    }
    Resources::SetRoots(roots);
    fs::remove_all(root);
}

// The real mixer on SDL's dummy driver: it opens, takes voices and lets them go.
TEST(SdlMixer, OpensAndPlaysOnTheDummyDriver) {
    // SDL picks its driver when audio is opened, so the variable has to be set before Open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto mixer = SdlMixerBackend::Open(error);
    if (!mixer) GTEST_SKIP() << error;
    auto clip = AudioClip::Create("tone", 44100, 1, std::vector<int16_t>(44100, 2000));
    std::vector<VoiceId> voices;
    // Four more voices than there are channels: each must still get a nonzero id and stay active.
    // The clip lasts one second, which keeps the voices that don't loop alive during the checks.
    for (int i = 0; i < SdlMixerBackend::kChannels + 4; ++i) voices.push_back(mixer->Play(clip, 0.5f, i == 0));
    for (VoiceId v : voices) {
        EXPECT_NE(v, 0u);
        EXPECT_TRUE(mixer->IsActive(v));
    }
    mixer->Pause(voices[0]);
    // A paused voice still counts as active in the backend, although AudioSource::isPlaying
    // reports false while paused. Stop ends this voice and leaves the next one running.
    EXPECT_TRUE(mixer->IsActive(voices[0]));
    mixer->Stop(voices[0]);
    EXPECT_FALSE(mixer->IsActive(voices[0]));
    EXPECT_TRUE(mixer->IsActive(voices[1]));
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
