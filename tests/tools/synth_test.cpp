// The sound tool: its WAV writer, and what a run of sfxgen leaves in the generated folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tools/synth/Synth.h"

// The build names the tool it tests: -DSFXGEN_PATH="$<TARGET_FILE:sfxgen>".
#ifndef SFXGEN_PATH
#error "SFXGEN_PATH must name the sfxgen executable"
#endif

namespace fs = std::filesystem;

namespace {

// Tests the sound tool from two sides: its WAV encoder in memory, and the files that the sfxgen
// executable writes to disk. Both go through ReadWav, which checks the header and decodes the
// samples; the tests then judge length, peak and the values at both ends. The suite runs the tool
// twice into sibling folders and shares the outcome in static members, so each test asserts that
// the runs it needs succeeded before it reads their output.
uint32_t Le(const std::vector<uint8_t>& b, std::size_t at, int bytes) {
    uint32_t v = 0;
    // Goes from the last byte down because WAV stores the lowest byte first: 44 AC 00 00 in hex
    // becomes 0xAC44, which is 44100.
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[at + k];
    return v;
}

// Needs four bytes from the given offset; ReadWav's length check ensures them.
std::string Tag(const std::vector<uint8_t>& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// Opens at the end so that the position gives the size, then rewinds. A file that cannot be opened
// gives an empty vector, which ReadWav reports as 0 bytes.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(file ? static_cast<std::size_t>(file.tellg()) : 0);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Samples stay empty unless the whole header is valid.
struct Wav {
    bool valid = false;
    std::vector<int16_t> samples;
};

// Checks every header field of a 16-bit mono 44100 Hz PCM file and returns its samples.
Wav ReadWav(const std::vector<uint8_t>& b) {
    Wav wav;
    // The fields below reach up to byte 43. This failure does not end the test, so callers must
    // assert the valid flag.
    if (b.size() < 44) {
        ADD_FAILURE() << "a WAV file of " << b.size() << " bytes";
        return wav;
    }
    const uint32_t data = Le(b, 40, 4);
    // All fields are evaluated first, so one run names every wrong one. For five samples the file
    // has 54 bytes, the RIFF size is 46 and the data size 10.
    const std::vector<std::pair<const char*, bool>> fields = {
        {"RIFF tag", Tag(b, 0) == "RIFF"},
        {"RIFF size", Le(b, 4, 4) == b.size() - 8},
        {"WAVE tag", Tag(b, 8) == "WAVE"},
        {"fmt tag", Tag(b, 12) == "fmt "},
        {"fmt size", Le(b, 16, 4) == 16},
        {"PCM format", Le(b, 20, 2) == 1},
        {"mono", Le(b, 22, 2) == 1},
        {"sample rate", Le(b, 24, 4) == 44100},
        {"byte rate", Le(b, 28, 4) == 44100 * 2},
        {"block align", Le(b, 32, 2) == 2},
        {"16 bits", Le(b, 34, 2) == 16},
        {"data tag", Tag(b, 36) == "data"},
        {"data size", data == b.size() - 44 && data % 2 == 0},
    };
    wav.valid = true;
    for (const auto& [field, ok] : fields) {
        EXPECT_TRUE(ok) << "WAV header: " << field;
        wav.valid = wav.valid && ok;
    }
    if (!wav.valid) return wav;
    // The even data size checked above keeps the last pair inside the buffer. The cast restores
    // the sign: 0x8001 becomes -32767.
    for (std::size_t at = 44; at < b.size(); at += 2) wav.samples.push_back(static_cast<int16_t>(Le(b, at, 2)));
    return wav;
}

// Gives 0 for no samples, and 32768 for a sample of -32768.
int PeakOf(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

TEST(SynthWav, EncodesHeaderAndClampedRoundedSamples) {
    const std::vector<uint8_t> bytes = synth::EncodeWav({0.0f, 0.5f, -1.0f, 2.0f, -3.0f});
    ASSERT_EQ(bytes.size(), 44u + 10u);
    const Wav wav = ReadWav(bytes);
    ASSERT_TRUE(wav.valid);
    // 0.5 times 32767 is 16383.5, which rounds to 16384. 2 and -3 are clamped to 1 and -1, so the
    // lowest value is -32767, not -32768.
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{0, 16384, -32767, 32767, -32767}));
}

// One run of sfxgen for the whole suite, and a second one into another folder to compare bytes.
class SfxgenRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running side by side out of each other's folders;
        // the removal below clears leftovers under a reused id.
        base_ = fs::temp_directory_path() / ("synth_test_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        first_ = Run(base_ / "a");
        second_ = Run(base_ / "b");
        // With exceptions off, broken JSON gives a discarded value that is not an object, so the
        // tests report it instead of the suite set-up throwing.
        if (first_) data_ = nlohmann::json::parse(ReadBytes(base_ / "a" / "Data" / "SoundData.json"), nullptr, false);
    }
    static void TearDownTestSuite() { fs::remove_all(base_); }

    static bool Run(const fs::path& out) {
        // The quotes keep paths with spaces whole. Only standard output is silenced, so the tool's
        // error messages still show.
        const std::string command = std::string("\"") + SFXGEN_PATH + "\" \"" + out.string() + "\" > /dev/null";
        return std::system(command.c_str()) == 0;
    }
    static fs::path Dir() { return base_ / "a"; }

    static inline fs::path base_;
    static inline bool first_ = false, second_ = false;
    static inline nlohmann::json data_;
};

TEST_F(SfxgenRun, EverySfxHasValidClipsAtTheEffectLevel) {
    ASSERT_TRUE(first_);
    ASSERT_TRUE(data_.is_object()) << "SoundData.json does not parse";
    const std::map<std::string, int> sfx = {
        {"Click", 0}, {"Pop", 1}, {"Win", 2}, {"Lose", 3}, {"Buy", 4}, {"SniperLoad", 5}, {"SniperShoot", 6},
        {"DuskhandThrow", 100}, {"HookdiscHitMetal", 101}, {"HookdiscHitImpaling", 102}, {"HookdiscEquip", 103},
        {"HookdiscPrepare", 104}, {"HookdiscHitWall", 105}, {"HookdiscHitCharacter", 106}, {"CharacterDie", 200},
        {"CharacterHitGround", 201}, {"CharacterFemaleDie", 202}, {"CharacterScare", 203},
        {"CharacterFemaleScare", 204}, {"HeroAngry", 205}, {"HeroHappy", 206}, {"EnemyHappy", 207},
        {"EnemyFemaleHappy", 208}, {"TntExplosion", 300}, {"WoodBreak", 301}, {"RocketExplosion", 420},
        {"RocketLaunch", 421}, {"RocketPrepare", 422},
    };
    std::map<std::string, int> clipsPer;
    for (const auto& entry : data_.at("sfxData")) {
        const std::string name = entry.at("sfx");
        const std::string clip = entry.at("audioClip");
        SCOPED_TRACE(clip);
        // Must stop here for an unknown name, because the lookup with at() below would throw.
        ASSERT_TRUE(sfx.count(name)) << "not an Sfx value: " << name;
        EXPECT_EQ(entry.at("number").get<int>(), sfx.at(name));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "Click" needs "Sounds/Click_".
        EXPECT_EQ(clip.rfind("Sounds/" + name + "_", 0), 0u);
        const double volume = entry.at("volume");
        EXPECT_GT(volume, 0.0);
        EXPECT_LE(volume, 1.0);
        ++clipsPer[name];

        const Wav wav = ReadWav(ReadBytes(Dir() / (clip + ".wav")));
        ASSERT_TRUE(wav.valid);
        const double seconds = wav.samples.size() / 44100.0;
        EXPECT_GE(seconds, 0.05);
        EXPECT_LE(seconds, 1.5);
        // Normalised to about -3 dBFS: loud enough, never at full scale.
        const int peak = PeakOf(wav.samples);
        // -3 dBFS is about 0.708 of full scale, or 23200; the bounds allow roughly 21299 to 24575.
        EXPECT_LT(peak, 32767 * 0.75);
        EXPECT_GT(peak, 32767 * 0.65);
        // Faded at both ends, so playing it starts and stops without a click.
        EXPECT_LT(std::abs(wav.samples.front()), 100);
        EXPECT_LT(std::abs(wav.samples.back()), 100);
    }
    // Indexing adds a count of 0 for a name never seen, so a sound without clips is reported by
    // name.
    for (const auto& [name, number] : sfx) EXPECT_GE(clipsPer[name], 1) << name << " (" << number << ") has no clip";
    EXPECT_GE(clipsPer["HookdiscHitWall"], 2);
    EXPECT_GE(clipsPer["CharacterDie"], 2);
}

TEST_F(SfxgenRun, MusicLoopsWithoutAClick) {
    ASSERT_TRUE(first_);
    ASSERT_TRUE(data_.is_object());
    const std::string clip = data_.at("music").at("audioClip");
    EXPECT_TRUE(data_.at("music").at("loop").get<bool>());
    const Wav wav = ReadWav(ReadBytes(Dir() / (clip + ".wav")));
    ASSERT_TRUE(wav.valid);
    const double seconds = wav.samples.size() / 44100.0;
    EXPECT_GE(seconds, 16.0);
    EXPECT_LE(seconds, 24.0);
    EXPECT_LT(PeakOf(wav.samples), 32767);
    // Across the seam the wave takes an ordinary small step, and the first play starts from silence.
    const int seam = std::abs(wav.samples.back() - wav.samples.front());
    // On repeat the first sample follows the last, so their difference is the step at the seam; it
    // may be at most 655.
    EXPECT_LT(seam, 32767 * 0.02) << "first " << wav.samples.front() << ", last " << wav.samples.back();
    EXPECT_LT(std::abs(wav.samples.front()), 32767 * 0.02);
}

TEST_F(SfxgenRun, TwoRunsWriteIdenticalBytes) {
    ASSERT_TRUE(first_);
    ASSERT_TRUE(second_);
    int files = 0;
    for (const auto& item : fs::recursive_directory_iterator(base_ / "a")) {
        if (!item.is_regular_file()) continue;
        const fs::path relative = fs::relative(item.path(), base_ / "a");
        SCOPED_TRACE(relative.string());
        ASSERT_TRUE(fs::exists(base_ / "b" / relative));
        // Compared inside EXPECT_TRUE so that a mismatch does not print whole files.
        EXPECT_TRUE(ReadBytes(item.path()) == ReadBytes(base_ / "b" / relative));
        ++files;
    }
    // The 28 sounds need a clip each, besides the music and SoundData.json; this also stops an
    // empty folder from passing.
    EXPECT_GT(files, 28);
}

}  // namespace
