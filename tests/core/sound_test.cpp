#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/CameraShake.h"
#include "core/CoreRegistry.h"
#include "core/GlobalVariable.h"
#include "core/SoundManager.h"
#include "core/Vibration.h"
#include "engine/async/Time.h"
#include "engine/audio/Audio.h"
#include "engine/base/Random.h"
#include "engine/device/RecordingVibrator.h"
#include "engine/scene/Registry.h"
#include "support/Frames.h"

using namespace engine;
using Manager::SoundData;
using Manager::SoundManager;
using testing_support::Step;
using Kind = NullAudioBackend::Request::Kind;
namespace fs = std::filesystem;

namespace {

// Creates the parent folders on the way. The temporary stream closes at the end of its statement,
// so the text is on disk before anything reads it.
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A content root with a few clips and a sound data file shaped like the generated one.
struct SoundTest : testing_support::WorldTest {
    // Folder that serves as the content root of one test.
    fs::path root;
    // The roots in force before the test, which TearDown puts back.
    std::vector<std::string> savedRoots;
    // Borrowed from Audio, which holds the installed backend. It must not be used after
    // Audio::Shutdown().
    NullAudioBackend* audio = nullptr;

    // HeroHappy has three entries and so three variants, while Click has one. The last HeroHappy
    // entry gives the effect as the bare number 206 and leaves out the volume, which covers the
    // second way of writing an entry.
    static constexpr const char* kData = R"({"sampleRate": 1000, "sfxData": [
        {"sfx": "Click", "number": 0, "audioClip": "Sounds/Click_0", "volume": 0.7},
        {"sfx": "HeroHappy", "number": 206, "audioClip": "Sounds/HeroHappy_0", "volume": 0.9},
        {"sfx": "HeroHappy", "number": 206, "audioClip": "Sounds/HeroHappy_1", "volume": 0.9},
        {"sfx": 206, "audioClip": "Sounds/HeroHappy_2"}],
      "music": {"audioClip": "Sounds/Music", "loop": true, "volume": 0.6}})";

    void SetUp() override {
        WorldTest::SetUp();
        GlobalVariable::GameData = ::GameData();
        // The test's name is part of the path, so two tests do not share a folder, and the removal
        // below clears what an aborted run left behind.
        root = fs::temp_directory_path() / ("io-sound-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        for (const char* clip : {"Click_0", "HeroHappy_0", "HeroHappy_1", "HeroHappy_2", "Music"}) {
            // At 1000 samples a second the music lasts 30 s and each effect 0.2 s, so the music
            // outlasts the frames that any test here steps through.
            const auto wav = AudioClip::Create(clip, 1000, 1, std::vector<int16_t>(std::string(clip) == "Music" ? 30000 : 200, 100))->EncodeWav();
            fs::create_directories(root / "Sounds");
            std::ofstream(root / "Sounds" / (std::string(clip) + ".wav"), std::ios::binary)
                .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        }
        WriteText(root / "Data" / "SoundData.json", kData);
        savedRoots = Resources::Roots();
        Resources::SetRoots({root.string()});
        audio = Audio::InstallNull();
    }
    void TearDown() override {
        // The world goes down before the audio backend and the content roots that its objects were
        // using.
        WorldTest::TearDown();
        Audio::Shutdown();
        Resources::SetRoots(savedRoots);
        GlobalVariable::GameData = ::GameData();
        fs::remove_all(root);
    }

    // The manager as the main scene sets it up: two sources on children, wired before it wakes.
    SoundManager* MakeManager(const std::string& name = "SoundManager") {
        GameObject* go = GameObject::Create(name);
        // Adding a component to an active object wakes it at once, when both source fields would
        // still be empty. Keeping the object inactive puts the wake off until the last step.
        go->SetActive(false);
        auto* sfx = GameObject::Create("Sfx", go->transform)->AddComponent<AudioSource>();
        auto* music = GameObject::Create("Music", go->transform)->AddComponent<AudioSource>();
        auto* m = go->AddComponent<SoundManager>();
        m->sfxAudioSource = sfx;
        m->musicAudioSource = music;
        go->SetActive(true);
        return m;
    }
    // Returns copies in the order the requests were made, so a list taken earlier does not change
    // when more requests arrive. The clip is given as its asset path without extension, such as
    // Sounds/Music.
    std::vector<NullAudioBackend::Request> Plays(const std::string& clip) const {
        std::vector<NullAudioBackend::Request> out;
        for (const auto& r : audio->plays())
            if (r.clip == clip) out.push_back(r);
        return out;
    }
    int Count(Kind kind) const {
        int n = 0;
        for (const auto& r : audio->requests) n += r.kind == kind;
        return n;
    }
};

TEST_F(SoundTest, MusicSwitchedOffAtStartStaysSilentUntilTheSwitchStartsItThenPausesAndResumes) {
    GlobalVariable::GameData.MusicEnable = false;
    SoundManager* m = MakeManager();
    // 120 frames are two seconds, well past the one-second delay after which enabled music would
    // begin.
    Step(120);
    EXPECT_TRUE(audio->requests.empty());
    EXPECT_FALSE(m->isPlayBgMusic());

    m->UpdateBgMusic(true);
    auto plays = Plays("Sounds/Music");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);
    // No frame has passed since the start, so the voice has not advanced.
    EXPECT_EQ(audio->position(plays[0].voice), 0.0);
    Step(30);
    m->UpdateBgMusic(false);
    const double at = audio->position(plays[0].voice);
    // Thirty frames are 0.5 s of playback; the bound of 0.4 leaves room for a frame or so of
    // difference.
    EXPECT_GT(at, 0.4);
    Step(30);
    // Exact equality is right here, because a paused voice does not move at all.
    EXPECT_EQ(audio->position(plays[0].voice), at);
    m->UpdateBgMusic(true);
    Step(1);
    EXPECT_GT(audio->position(plays[0].voice), at);
    // Still one play request: switching back on resumed the same voice, so the voice number taken
    // above stays the right one to ask about.
    EXPECT_EQ(Plays("Sounds/Music").size(), 1u);
    EXPECT_EQ(Count(Kind::Pause), 1);
    EXPECT_EQ(Count(Kind::Resume), 1);
}

TEST_F(SoundTest, MusicSwitchedOnStartsOneSecondAfterStartAndTogglingNeverRestartsIt) {
    MakeManager();
    int startedAt = 0;
    // Stops at the first frame that has a music request. Zero can mean "not yet", since the frame
    // counter has passed it after the first Step.
    for (int f = 0; f < 90 && !startedAt; ++f) {
        Step();
        if (!Plays("Sounds/Music").empty()) startedAt = Time::frameCount();
    }
    // Started at frame 1; a second of 1/60 s frames has passed by frame 61.
    EXPECT_GE(startedAt, 61);
    // One frame of slack, because sixty added float steps of 1/60 can end just short of a full
    // second.
    EXPECT_LE(startedAt, 62);
    SoundManager* m = SoundManager::Instance.Get();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isPlayBgMusic());
    m->UpdateBgMusic(false);
    m->UpdateBgMusic(true);
    // Switching on what is already on must add neither a play nor a resume, which the counts of
    // one below confirm.
    m->UpdateBgMusic(true);
    Step(120);
    EXPECT_EQ(Plays("Sounds/Music").size(), 1u);
    EXPECT_EQ(Count(Kind::Pause), 1);
    EXPECT_EQ(Count(Kind::Resume), 1);
}

TEST_F(SoundTest, MusicStartedByTheSwitchDuringTheFirstSecondIsNotStartedAgain) {
    SoundManager* m = MakeManager();
    Step(10);
    // Frame 10 lies inside the delay. The 80 frames that follow run past frame 61, where the
    // delayed start would otherwise add a second play request.
    m->UpdateBgMusic(true);
    Step(80);
    EXPECT_EQ(Plays("Sounds/Music").size(), 1u);
}

TEST_F(SoundTest, VariantsAreDrawnFromTheSeededEngineAndASingleEntryIsAlwaysItsClip) {
    SoundManager* m = MakeManager();
    // Clears the recorded requests and reseeds before drawing, so the returned list depends on the
    // seed alone and holds exactly the 300 clips of this run.
    auto draw = [&](uint64_t seed) {
        audio->requests.clear();
        Random::Seed(seed);
        for (int i = 0; i < 300; ++i) m->PlaySfx(Sfx::HeroHappy, 0.9f);
        std::vector<std::string> clips;
        for (const auto& r : audio->plays()) clips.push_back(r.clip);
        return clips;
    };
    const auto first = draw(7);
    ASSERT_EQ(first.size(), 300u);
    std::map<std::string, int> heard;
    for (const auto& c : first) ++heard[c];
    EXPECT_EQ(heard.size(), 3u);
    // Even odds give about 100 of each in 300 draws. The floor of 60 is loose, and as the seed is
    // fixed the outcome is the same on each run.
    for (const auto& [clip, n] : heard) EXPECT_GT(n, 60) << clip;
    EXPECT_EQ(draw(7), first);
    EXPECT_NE(draw(8), first);

    audio->requests.clear();
    for (int i = 0; i < 20; ++i) m->PlaySfx(Sfx::Click, 0.5f);
    ASSERT_EQ(audio->plays().size(), 20u);
    for (const auto& r : audio->plays()) {
        EXPECT_EQ(r.clip, "Sounds/Click_0");
        // The volume passed to PlaySfx is the one used, 0.5, and not the 0.7 in the Click entry.
        EXPECT_FLOAT_EQ(r.volume, 0.5f);
    }
}

TEST_F(SoundTest, SoundSwitchedOffPlaysNoEffectNotEvenTheClickButLeavesTheMusic) {
    SoundManager* m = MakeManager();
    // Changed after the manager woke, so this passes only if the switch is read at each effect.
    GlobalVariable::GameData.SoundEnable = false;
    m->PlaySfx(Sfx::HeroHappy, 1.0f);
    m->PlayClickSound();
    Step(70);
    // Seventy frames take the music past its delay, and it is the single request: both effects
    // above were dropped, not held back for later.
    EXPECT_EQ(audio->plays().size(), 1u);
    EXPECT_EQ(Plays("Sounds/Music").size(), 1u);
    GlobalVariable::GameData.SoundEnable = true;
    m->PlayClickSound();
    ASSERT_EQ(Plays("Sounds/Click_0").size(), 1u);
    // The click is played at full volume, not at the 0.7 of its data entry.
    EXPECT_FLOAT_EQ(Plays("Sounds/Click_0")[0].volume, 1.0f);
}

TEST_F(SoundTest, AnEffectWithoutAnEntryPlaysNothingAndSaysNothing) {
    SoundManager* m = MakeManager();
    // Starts after the manager has woken, so whatever waking may log does not count against the
    // silence of PlaySfx.
    LogCapture log;
    m->PlaySfx(Sfx::WoodBreak, 1.0f);
    EXPECT_TRUE(audio->requests.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SoundTest, TheFirstManagerToWakeIsTheInstanceWhileItLives) {
    SoundManager* first = MakeManager("First");
    SoundManager* second = MakeManager("Second");
    EXPECT_EQ(SoundManager::Instance.Get(), first);
    Destroy(first->gameObject);
    Step();
    // The second manager is still alive but does not take over. The reference stays empty until
    // another manager wakes, which is why the third one gets the place.
    EXPECT_FALSE(SoundManager::Instance);
    SoundManager* third = MakeManager("Third");
    EXPECT_EQ(SoundManager::Instance.Get(), third);
    (void)second;
}

TEST_F(SoundTest, MissingSourcesAreReportedNotFollowed) {
    GameObject* go = GameObject::Create("Bare");
    // The object is active, so the manager wakes right here with neither source assigned.
    auto* m = go->AddComponent<SoundManager>();
    LogCapture log;
    m->PlaySfx(Sfx::Click, 1.0f);
    m->PlaySfx(Sfx::Click, 1.0f);
    m->UpdateBgMusic(true);
    // Two effects were asked for but one error is logged, so a missing source does not fill the
    // log with a line for each sound.
    EXPECT_EQ(log.Count(LogLevel::Error, "no effects audio source"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "no music audio source"), 1);
    EXPECT_TRUE(audio->requests.empty());
}

TEST_F(SoundTest, ABadSoundDataFileNamesItselfAndThePath) {
    struct Bad {
        const char* text;
        const char* where;
    };
    // Each text breaks one rule, and "where" is the JSON path of the offending value, counting
    // list items from 0, with the start of the message in some cases. In the second case the name
    // Click and the number 5 disagree, as Click is number 0.
    const std::vector<Bad> cases = {
        {R"({"sfxData": [{"sfx": "Nope", "audioClip": "Sounds/Click_0"}]})", "/sfxData/0/sfx: not a sound effect"},
        {R"({"sfxData": [{"sfx": "Click", "number": 5, "audioClip": "Sounds/Click_0"}]})", "/sfxData/0/number"},
        {R"({"sfxData": [{"sfx": "Click", "audioClip": "Sounds/Gone"}]})", "/sfxData/0/audioClip: Sounds/Gone.wav: not found"},
        {R"({"sfxData": [{"sfx": "Click"}]})", "/sfxData/0/audioClip: missing"},
        {R"({"sfxData": [{"sfx": "Click", "audioClip": "Sounds/Click_0", "pitch": 2}]})", "/sfxData/0/pitch: unknown field"},
        {R"({"sfxData": [], "music": {"audioClip": "Sounds/Music", "volume": 3}})", "/music/volume"},
        {R"({"music": {"audioClip": "Sounds/Music"}})", "/sfxData: missing"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        // The same file is rewritten for each case, so the loop relies on LoadAsset reading it
        // anew after a failure and not remembering the earlier result.
        WriteText(root / "Data" / "Bad.json", c.text);
        std::string error;
        EXPECT_FALSE(SoundData::LoadAsset("Data/Bad", error));
        EXPECT_NE(error.find((root / "Data" / "Bad.json").string() + ": " + c.where), std::string::npos) << error;
    }
    // The manager reports a data file that does not load, once, and plays nothing.
    fs::remove(root / "Data" / "SoundData.json");
    // Must exist before the manager is made, since the data file is loaded, and its absence
    // reported, without a frame being stepped.
    LogCapture log;
    SoundManager* m = MakeManager();
    EXPECT_EQ(log.Count(LogLevel::Error, "Data/SoundData.json: not found"), 1);
    m->PlaySfx(Sfx::Click, 1.0f);
    EXPECT_TRUE(audio->plays().empty());
}

TEST_F(SoundTest, TheRegisteredManagerTakesItsSoundDataByPath) {
    RegisterCoreComponents();
    const TypeInfo* type = ComponentRegistry::Find("SoundManager");
    ASSERT_NE(type, nullptr);
    for (const char* f : {"sfxAudioSource", "musicAudioSource", "sfxData", "soundData"}) EXPECT_NE(type->FindField(f), nullptr) << f;
    EXPECT_NE(ComponentRegistry::Find("CameraShake"), nullptr);
    // Made from its type description, outside any GameObject, so the data checked below comes from
    // the field reader. "made" owns the component and m merely borrows it.
    auto made = type->create();
    ReadContext ctx;
    ASSERT_TRUE(type->FindField("soundData")->read(*made, "Data/SoundData", ctx)) << ctx.error;
    auto* m = static_cast<SoundManager*>(made.get());
    ASSERT_TRUE(m->soundData);
    EXPECT_EQ(m->soundData->sfxData.size(), 4u);
    // The fourth entry names its effect by the number 206, which has to resolve to the same value
    // as the name HeroHappy.
    EXPECT_EQ(m->soundData->sfxData[3].sfx, Sfx::HeroHappy);
}

// ---- vibration ----

struct VibrationTest : ::testing::Test {
    // Borrowed pointer. Vibrator owns the recorder, so this dangles once TearDown installs
    // nullptr.
    RecordingVibrator* rec = nullptr;
    void SetUp() override {
        SetLogToStderr(false);
        GlobalVariable::GameData = ::GameData();
        auto r = std::make_unique<RecordingVibrator>();
        // Taken before the move below, which leaves r empty.
        rec = r.get();
        Vibrator::Install(std::move(r));
    }
    void TearDown() override {
        Vibrator::Install(nullptr);
        GlobalVariable::GameData = ::GameData();
        SetLogToStderr(true);
    }
};

TEST_F(VibrationTest, TheSwitchDecidesAtEachVibration) {
    GlobalVariable::GameData.VibrateEnable = false;
    Utils::Vibration::Vibrate(60);
    Utils::Vibration::Vibrate({0, 50}, -1);
    EXPECT_TRUE(rec->calls.empty());
    GlobalVariable::GameData.VibrateEnable = true;
    Utils::Vibration::Vibrate(300);
    Utils::Vibration::Vibrate({0, 50, 20}, 1);
    ASSERT_EQ(rec->calls.size(), 2u);
    EXPECT_EQ(rec->calls[0].kind, RecordingVibrator::Call::Kind::Once);
    EXPECT_EQ(rec->calls[0].milliseconds, 300);
    EXPECT_EQ(rec->calls[1].pattern, (std::vector<int64_t>{0, 50, 20}));
    EXPECT_EQ(rec->calls[1].repeat, 1);
    // Cancel goes through whatever the switch.
    GlobalVariable::GameData.VibrateEnable = false;
    Utils::Vibration::Cancel();
    ASSERT_EQ(rec->calls.size(), 3u);
    EXPECT_EQ(rec->calls[2].kind, RecordingVibrator::Call::Kind::Cancel);
    // Answers for the device, so it stays true while the switch is off.
    EXPECT_TRUE(Utils::Vibration::HasVibrator());
}

TEST_F(VibrationTest, ARepeatIndexOutsideThePatternIsRefused) {
    LogCapture log;
    // A pattern of two entries has the indices 0 and 1, so 2 is one past the end. The two logged
    // errors show that the index check stopped these calls, not the switch.
    Utils::Vibration::Vibrate({0, 50}, 2);
    Utils::Vibration::Vibrate({0, 50}, -2);
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(log.Count(LogLevel::Error, "repeat index"), 2);
}

// ---- camera shake ----

struct CameraShakeTest : testing_support::WorldTest {
    // Different on each axis and nonzero, so a mixed-up or dropped axis would show.
    const Vector3 rest{1, 2, -10};
    Utils::CameraShake* shake = nullptr;
    Transform* cam = nullptr;
    void SetUp() override {
        WorldTest::SetUp();
        Random::Seed(42);
        GameObject* go = GameObject::Create("Main Camera");
        go->transform->SetPosition(rest);
        shake = go->AddComponent<Utils::CameraShake>();
        cam = go->transform;
        Step();  // starts; its first frame shakes with power 0 and eases to rest
    }
};

TEST_F(CameraShakeTest, StartingRegistersItAndTakesTheRestPosition) {
    EXPECT_EQ(Utils::CameraShake::Instance.Get(), shake);
    EXPECT_EQ(shake->defaultPos(), rest);
    EXPECT_EQ(cam->position(), rest);
    // A timer below zero means that no shake is running; at exactly 0 a frame still shakes.
    EXPECT_LT(shake->shakeTimer(), 0.0f);
}

TEST_F(CameraShakeTest, AShortShakeMovesTheCameraForFiveFramesAtSixtyThenHalvesBackToRest) {
    shake->Shake(0.08f, 0.08f);
    // Index f holds the state after frame f, and index 0 the state before the first one.
    std::vector<Vector3> at{cam->position()};
    std::vector<float> timer{shake->shakeTimer()};
    for (int f = 0; f < 12; ++f) {
        Step();
        at.push_back(cam->position());
        timer.push_back(shake->shakeTimer());
    }
    // 0.08 s less four frames of 1/60 s leaves about 0.013, and a fifth frame takes it to about
    // -0.003. A frame shakes if the timer is not negative when it begins, so five frames do.
    EXPECT_GE(timer[4], 0.0f);  // so frame 5 still shakes
    EXPECT_LT(timer[5], 0.0f);
    // Frames 1 to 4: a pure random step of at most the power in x and y, never in z.
    for (int f = 1; f <= 4; ++f) {
        const Vector3 d = at[f] - at[f - 1];
        EXPECT_EQ(d.z, 0.0f);
        EXPECT_LE(std::hypot(d.x, d.y), 0.08f + 1e-6f);
        EXPECT_GT(std::hypot(d.x, d.y), 0.0f);
    }
    // Frame 5 is the last shaking one; from then on the distance to rest halves every frame.
    EXPECT_LT(shake->shakeTimer(), 0.0f);
    for (int f = 6; f <= 12; ++f) {
        const Vector3 before = at[f - 1] - rest, after = at[f] - rest;
        EXPECT_NEAR(after.x, before.x * 0.5f, 1e-5f);
        EXPECT_NEAR(after.y, before.y * 0.5f, 1e-5f);
    }
    Step(30);
    // Five steps of at most 0.08 leave the camera no more than 0.4 from rest. Seven halvings in
    // the loop and thirty more here reduce that far below the tolerance.
    EXPECT_NEAR(glm::length(cam->position() - rest), 0.0f, 1e-5f);
}

TEST_F(CameraShakeTest, ANewShakeReplacesTheRunningOne) {
    shake->Shake(0.08f, 0.08f);
    Step(2);
    shake->Shake(0.25f, 0.1f);
    EXPECT_FLOAT_EQ(shake->shakePower(), 0.25f);
    // The new time replaces the old one: about 0.047 s was left of the first shake, and adding it
    // would give about 0.147.
    EXPECT_FLOAT_EQ(shake->shakeTimer(), 0.1f);
    int shaking = 0;
    // The cap of 100 ends the loop if the timer should fail to run down, so the test fails instead
    // of hanging.
    while (shake->shakeTimer() >= 0 && shaking < 100) {
        Step();
        ++shaking;
    }
    // 0.1 s at 1/60 s a frame: six frames, and a seventh when the timer lands on exactly 0.
    EXPECT_GE(shaking, 6);
    EXPECT_LE(shaking, 7);
}

TEST_F(CameraShakeTest, EveryOtherMoverIsPulledBackTowardRest) {
    cam->SetPosition(rest + Vector3(0, 0, 5));  // the sniper scope moving the camera
    Step();
    // With no shake running, one frame halves the distance: z goes from -10 to -5 by hand and is
    // back at -7.5 after the step.
    EXPECT_NEAR(cam->position().z, rest.z + 2.5f, 1e-5f);
}

}  // namespace

namespace {

// The sound data the build writes must pass the same checks as any other.
TEST(GeneratedSounds, TheBuildsSoundDataLoadsWithAllItsClips) {
    const fs::path file = fs::path(GAME_GENERATED_DIR) / "Data" / "SoundData.json";
    // The data is a product of the build, so its absence is a skipped test and not a failure.
    if (!fs::exists(file)) GTEST_SKIP() << "build the generated_sounds target first";
    const auto roots = Resources::Roots();
    Resources::SetRoots({GAME_GENERATED_DIR});
    std::string error;
    auto data = SoundData::LoadAsset(SoundManager::kDefaultSoundData, error);
    // Put back before the assertion below, because a failed ASSERT leaves the test at once and
    // later tests would inherit the changed roots.
    Resources::SetRoots(roots);
    ASSERT_TRUE(data) << error;
    std::set<Sfx> effects;
    for (const auto& e : data->sfxData) {
        effects.insert(e.sfx);
        EXPECT_GT(e.audioClip->length(), 0.0f) << e.audioClip->assetPath;
    }
    // The set folds variants of one effect together, so equal sizes mean that each named effect
    // has at least one clip.
    EXPECT_EQ(effects.size(), EnumNames::kSfx.size());
    ASSERT_TRUE(data->music);
    EXPECT_GT(data->music->audioClip->length(), 1.0f);
}

}  // namespace
