/*
 * Runs the prefs, the record store and the folder functions beneath them against real files in a
 * temporary folder. The fixture points the data folder at a fresh directory, and both stores then
 * build their paths from it. Tests either go in through the stores and look at the files, or write
 * files by hand and look at what the stores make of them. Prefs are held in memory behind static
 * calls, so a test that means to check the file must Save and then Reload before reading. Log
 * captures count error lines, which is how the tests tell a reported failure from a silent one.
 */
#include "engine/base/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/SaveStore.h"
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <variant>
#include <vector>

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::PlayerPrefs;
using engine::SaveStore;
using nlohmann::json;

namespace {

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unnamed stream closes at the end of the statement, so the text is in the file before the
// caller's next line reads it. Existing content is replaced, and a missing parent folder is not
// created.
void WriteBytes(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sorted because directory iteration has no fixed order, and callers compare whole lists. Folders
// are listed by name too, but not entered.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own empty data folder and starts with nothing in memory.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        std::string pattern = (fs::path(::testing::TempDir()) / "storage-test-XXXXXX").string();
        // mkdtemp writes the chosen letters over the XXXXXX in place, so it needs the string's own
        // writable buffer, and the name can be copied to dir_ after the call and not before.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::storage::SetDataDir(dir_.string());
    }
    void TearDown() override {
        // The prefs outlive this fixture object, so they are told to read afresh before the folder
        // under them goes.
        PlayerPrefs::Reload();
        fs::remove_all(dir_);
        engine::SetLogToStderr(true);
    }
    // Files in the data folder named "<name>.damaged-<UTC timestamp>[-n]".
    std::vector<std::string> Damaged(const std::string& name) const {
        // Dots in the name are escaped so that they match a dot and nothing else: "gameData.json"
        // becomes "gameData\.json". Other regex characters are left as they are, so names passed
        // in should not contain them.
        const std::regex re(std::regex_replace(name, std::regex(R"(\.)"), R"(\.)") +
                            R"(\.damaged-\d{8}T\d{6}Z(-\d+)?)");
        std::vector<std::string> found;
        // regex_match must cover the whole name, so "gameData.json" itself and "gameData.json.tmp"
        // are not counted.
        for (const std::string& n : Names(dir_))
            if (std::regex_match(n, re)) found.push_back(n);
        return found;
    }

    fs::path dir_;
};

// ---- PlayerPrefs ----

using Pref = std::variant<int, float, std::string>;

// The type held by the variant picks the setter. The last branch takes whatever is left as text,
// so a fourth type in Pref would need a branch of its own or std::get would throw.
void SetPref(const std::string& key, const Pref& v) {
    if (auto* i = std::get_if<int>(&v)) PlayerPrefs::SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&v)) PlayerPrefs::SetFloat(key, *f);
    else PlayerPrefs::SetString(key, std::get<std::string>(v));
}

TEST_F(StorageTest, PrefsRoundTripEveryTypeThroughTheFile) {
    // Mostly values at the edge of their type. Infinity and NaN have no JSON number form, 1e-45f
    // rounds to the smallest positive float, and the quoted text needs escaping in JSON.
    const std::vector<std::pair<std::string, Pref>> cases = {
        {"zero", 0},
        {"intMin", INT_MIN},
        {"intMax", INT_MAX},
        {"tenth", 0.1f},
        {"negZero", -0.0f},
        {"denormal", 1e-45f},
        {"floatMax", FLT_MAX},
        {"third", 1.0f / 3.0f},
        {"inf", INFINITY},
        {"negInf", -INFINITY},
        {"nan", NAN},
        {"empty", std::string()},
        {"text", std::string("3|6|14|25")},
        {"quotes", std::string("a \"b\"\n\\c\t")},
        {"unicode", std::string("h\xC3\xA9ros \xE2\x98\x85")},
    };
    for (const auto& [key, v] : cases) SetPref(key, v);
    PlayerPrefs::Save();
    // Without this the reads below could be answered from memory and would say nothing about the
    // file.
    PlayerPrefs::Reload();

    for (const auto& [key, v] : cases) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(PlayerPrefs::HasKey(key));
        // The fallbacks 7, 7.0f and "default" are not among the cases, so a lost key cannot pass
        // by luck. Floats are compared by bits because NaN is unequal to itself and -0.0 equals
        // 0.0.
        if (auto* i = std::get_if<int>(&v)) EXPECT_EQ(PlayerPrefs::GetInt(key, 7), *i);
        else if (auto* f = std::get_if<float>(&v))
            EXPECT_EQ(std::bit_cast<std::uint32_t>(PlayerPrefs::GetFloat(key, 7.0f)), std::bit_cast<std::uint32_t>(*f));
        else EXPECT_EQ(PlayerPrefs::GetString(key, "default"), std::get<std::string>(v));
    }
    // A float is written as the float it is, not as its widened double.
    const std::string text = ReadBytes(dir_ / "prefs.json");
    // The newline in the search shows that the number ends there. 0.1f widened to double would
    // print as 0.10000000149 and more digits.
    EXPECT_NE(text.find("0.1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("0.10000000149"), std::string::npos) << text;
}

TEST_F(StorageTest, PrefsReadTheSavedFormLazilyAndGiveDefaultsForAbsentOrOtherTypes) {
    // Written before anything touches the prefs: the first read must load it.
    PlayerPrefs::Reload();
    WriteBytes(dir_ / "prefs.json", R"({"i": {"type": "int", "value": 5},
        "f": {"type": "float", "value": 2.5},
        "s": {"type": "string", "value": "x"}})");

    struct Case { const char* key; int i; float f; const char* s; };
    // Each row gives what the three getters return for one key. There is no conversion between
    // types: "f" holds 2.5, yet GetInt returns the fallback -1 and not 2.
    const Case cases[] = {
        {"i", 5, -1.0f, "d"},
        {"f", -1, 2.5f, "d"},
        {"s", -1, -1.0f, "x"},
        {"absent", -1, -1.0f, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.i);
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.0f), c.f);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "d"), c.s);
        // HasKey looks at the key alone, so it is true even where two of the getters fell back.
        EXPECT_EQ(PlayerPrefs::HasKey(c.key), std::string(c.key) != "absent");
    }
    // Setting another type replaces the value and its type.
    PlayerPrefs::SetString("i", "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

TEST_F(StorageTest, PrefsSaveWritesOnlyWhenSomethingChanged) {
    const fs::path file = dir_ / "prefs.json";
    // Reading an absent key gives 0 and must not count as a change, or the Save below would create
    // the file.
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 0);
    PlayerPrefs::Save();
    EXPECT_FALSE(fs::exists(file)) << "nothing changed, nothing written";

    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Flush();
    ASSERT_TRUE(fs::exists(file));

    // A marker written behind the prefs' back survives a Save with no real change.
    const std::string marker = R"({"a": {"type": "int", "value": 99}})";
    WriteBytes(file, marker);
    // Memory still holds 1 here, so setting 1 again and deleting a key that is not there both
    // change nothing. A write would put 1 in place of the marker's 99.
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::DeleteKey("absent");
    PlayerPrefs::Save();
    EXPECT_EQ(ReadBytes(file), marker);

    // 2 differs from the 1 in memory, so this Save does write, and the Reload then reads 2 and not
    // 99.
    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
}

TEST_F(StorageTest, PrefsDeleteKeyAndDeleteAllAreSaved) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetFloat("b", 2.0f);
    PlayerPrefs::SetString("c", "3");
    PlayerPrefs::Save();

    // A deletion has to count as a change. Otherwise Save would skip the write and Reload would
    // bring "b" back from the file.
    PlayerPrefs::DeleteKey("b");
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetFloat("b", 9.0f), 9.0f);

    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
}

// ---- Damaged files ----

struct DamagedCase {
    const char* name;
    const char* file;     // file name in the data folder
    // A std::string because one case holds a zero byte. That case passes the length 4 explicitly,
    // since a plain C string would end at its first byte.
    std::string content;  // written as is
    // Reads through the store; true when the store reported the data as absent.
    std::function<bool()> readsAsAbsent;
};

std::vector<DamagedCase> DamagedCases() {
    // No case stores 42, so getting it back means the default was used.
    auto prefsAbsent = [] { return PlayerPrefs::GetInt("a", 42) == 42 && !PlayerPrefs::HasKey("a"); };
    // A failed Load must leave the caller's value alone, which the "untouched" text shows.
    auto loadAbsent = [] {
        json out = "untouched";
        return !SaveStore::Load("gameData", out) && out == "untouched";
    };
    // Has runs first, so it is Has that meets the damage and moves the file, and Load then finds
    // nothing. The inner lambda is captured by copy because it is used after this function has
    // returned.
    auto hasThenLoadAbsent = [loadAbsent] { return !SaveStore::Has("gameData") && loadAbsent(); };
    // One bad entry condemns the whole prefs file. 2147483648 is one more than INT_MAX, and 1e39
    // is above the largest float, about 3.4e38.
    return {
        {"prefs not JSON", "prefs.json", "{\"a\": {\"type\": \"int\", \"val", prefsAbsent},
        {"prefs array", "prefs.json", "[1, 2]", prefsAbsent},
        {"prefs bad entry", "prefs.json", R"({"a": {"type": "int", "value": "x"}})", prefsAbsent},
        {"prefs int too big", "prefs.json", R"({"a": {"type": "int", "value": 2147483648}})", prefsAbsent},
        {"prefs float too big", "prefs.json", R"({"a": {"type": "float", "value": 1e39}})", prefsAbsent},
        {"prefs unknown type", "prefs.json", R"({"a": {"type": "bool", "value": true}})", prefsAbsent},
        {"save not JSON", "gameData.json", "{\"Coins\": 20", loadAbsent},
        {"save empty file", "gameData.json", "", loadAbsent},
        {"save not an object", "gameData.json", "[{\"Coins\": 2000}]", loadAbsent},
        {"save binary", "gameData.json", std::string("\x00\xff{}", 4), hasThenLoadAbsent},
        {"save checked by Has", "gameData.json", "null", hasThenLoadAbsent},
    };
}

TEST_F(StorageTest, DamagedFileIsMovedAsideWithOneErrorLineThenAbsent) {
    for (const DamagedCase& c : DamagedCases()) {
        SCOPED_TRACE(c.name);
        // All cases share one folder and one set of prefs, so without this the state loaded for
        // the previous case would answer and the new file would not be read.
        PlayerPrefs::Reload();
        const fs::path file = dir_ / c.file;
        WriteBytes(file, c.content);

        LogCapture log;
        EXPECT_TRUE(c.readsAsAbsent());
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        // Together with the count above, this shows that the single error line is the one naming
        // the full path.
        EXPECT_EQ(log.Count(LogLevel::Error, file.string()), 1);
        EXPECT_FALSE(fs::exists(file));
        const auto aside = Damaged(c.file);
        // Fatal, because aside[0] is used next.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(dir_ / aside[0]), c.content) << "kept byte for byte";

        // Once moved aside it is simply absent: no further error lines.
        EXPECT_TRUE(c.readsAsAbsent());
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        // Several cases use the same file name, so the copy must go for the next one to find
        // exactly one.
        fs::remove(dir_ / aside[0]);
    }
}

TEST_F(StorageTest, UnreadableRecordIsMovedAside) {
    // A folder where the record should be cannot be read, whoever runs the test.
    fs::create_directory(dir_ / "gameData.json");
    // A file inside the folder lets the test see that the folder was moved whole and not emptied.
    WriteBytes(dir_ / "gameData.json" / "inside", "kept");
    LogCapture log;
    EXPECT_FALSE(SaveStore::Has("gameData"));
    EXPECT_EQ(log.Count(LogLevel::Error, "gameData.json"), 1);
    const auto aside = Damaged("gameData.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(dir_ / aside[0] / "inside"), "kept");
    // Moving the folder away frees the name, so a new record can be saved there.
    EXPECT_TRUE(SaveStore::Save("gameData", {{"Coins", 1}}));
}

// Builds the same stamp as the names matched by Damaged: eight digits, T, six digits and Z. That
// is 16 characters plus the terminator, well within the buffer.
std::string UtcStamp(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

TEST_F(StorageTest, DamagedAgainNeverOverwritesAnEarlierDamagedCopy) {
    const fs::path file = dir_ / "gameData.json";
    // Copies already taken under this second's name (and the next one's, should the clock tick).
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    for (std::time_t t : {now, now + 1}) {
        taken.push_back("gameData.json.damaged-" + UtcStamp(t));
        WriteBytes(dir_ / taken.back(), "earlier");
    }
    // Two more files damaged in quick succession must each get a free name, for example "-1" and
    // then "-2" when both fall in the same second.
    for (const char* content : {"second", "third"}) {
        WriteBytes(file, content);
        // MoveAside returns the full new path, or an empty string on failure.
        const std::string aside = engine::storage::MoveAside(file.string());
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(ReadBytes(aside), content);
    }
    for (const std::string& t : taken) EXPECT_EQ(ReadBytes(dir_ / t), "earlier");
    const auto all = Damaged("gameData.json");
    // Two copies taken beforehand plus the two just moved.
    EXPECT_EQ(all.size(), 4u);
    EXPECT_TRUE(std::find(all.begin(), all.end(), taken[0] + "-1") != all.end() ||
                std::find(all.begin(), all.end(), taken[1] + "-1") != all.end());
}

TEST_F(StorageTest, MoveAsideOfAMissingFileSaysWhy) {
    std::string why;
    // The second argument is optional and receives the reason when the move fails.
    EXPECT_EQ(engine::storage::MoveAside((dir_ / "none.json").string(), &why), "");
    EXPECT_FALSE(why.empty());
}

// ---- SaveStore ----

TEST_F(StorageTest, SaveStoreRoundTripAndDelete) {
    // Nested lists, a null and a zero are included, since the record must come back equal in every
    // part.
    const json record = {{"Coins", 2000},
                         {"SniperRifleSlot", 3},
                         {"ListHeroGameData", json::array({{{"Hero", 0}, {"UnlockedSkins", {0}}, {"ListLevelData", nullptr}}})},
                         {"FirstTouchDateTime", "0001-01-01T00:00:00"}};
    EXPECT_FALSE(SaveStore::Has("gameData"));
    json out = "untouched";
    EXPECT_FALSE(SaveStore::Load("gameData", out));
    EXPECT_EQ(out, "untouched");

    LogCapture log;
    ASSERT_TRUE(SaveStore::Save("gameData", record));
    EXPECT_EQ(SaveStore::PathOf("gameData"), (dir_ / "gameData.json").string());
    // Compares the whole folder listing, so any extra file fails the test.
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"gameData.json"}) << "no temporary file left behind";
    EXPECT_TRUE(SaveStore::Has("gameData"));
    ASSERT_TRUE(SaveStore::Load("gameData", out));
    EXPECT_EQ(out, record);

    // A save replaces the whole record.
    ASSERT_TRUE(SaveStore::Save("gameData", {{"Coins", 5}}));
    ASSERT_TRUE(SaveStore::Load("gameData", out));
    EXPECT_EQ(out, json({{"Coins", 5}}));

    SaveStore::Delete("gameData");
    EXPECT_FALSE(SaveStore::Has("gameData"));
    // Deleting a record that is already gone is allowed and, by the count below, logs no error.
    SaveStore::Delete("gameData");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(StorageTest, FailedSaveKeepsWhatWasStoredAndSaysSoOnce) {
    const json before = {{"Coins", 100}};
    struct Case {
        const char* name;
        json value;
        bool blockTemp;  // a folder where the temporary file must go makes the write fail
    };
    // The bytes ff and fe cannot occur in UTF-8, and nlohmann's dump throws on them by default.
    // Save must turn that into a false return.
    const Case cases[] = {
        {"temporary file cannot be created", {{"Coins", 200}}, true},
        {"not an object", json::array({1, 2}), false},
        {"text not UTF-8", {{"Name", "\xff\xfe"}}, false},
    };
    const fs::path temp = dir_ / "gameData.json.tmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SaveStore::Save("gameData", before));
        if (c.blockTemp) {
            fs::create_directory(temp);
            // With a file inside, a plain remove of the folder would fail too, so Save cannot
            // clear its way by deleting one path.
            WriteBytes(temp / "keep", "x");
        }
        // Begun after the good save, so that the count covers the failing one alone.
        LogCapture log;
        EXPECT_FALSE(SaveStore::Save("gameData", c.value));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, "gameData.json"), 1);
        json out;
        ASSERT_TRUE(SaveStore::Load("gameData", out));
        EXPECT_EQ(out, before);
        if (c.blockTemp) {
            EXPECT_TRUE(fs::exists(temp / "keep")) << "what blocked the write is not ours to remove";
            // The next round begins with a save that must succeed, and it needs this name free.
            fs::remove_all(temp);
        }
    }
}

TEST_F(StorageTest, FailedPrefsSaveKeepsTheChangesForTheNextSave) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    const std::string before = ReadBytes(dir_ / "prefs.json");

    const fs::path temp = dir_ / "prefs.json.tmp";
    fs::create_directory(temp);
    WriteBytes(temp / "keep", "x");
    PlayerPrefs::SetInt("a", 2);
    {
        // The inner scope ends the capture before the retry below.
        LogCapture log;
        PlayerPrefs::Save();
        EXPECT_EQ(log.Count(LogLevel::Error, "prefs.json"), 1);
    }
    EXPECT_EQ(ReadBytes(dir_ / "prefs.json"), before);

    fs::remove_all(temp);
    // No setter is called between the two saves. If the failed one had cleared the changed state,
    // this one would write nothing and the reload would give 1.
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
}

// ---- Data folder ----

TEST_F(StorageTest, SetDataDirSwitchesBothStoresToTheNewFolder) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    ASSERT_TRUE(SaveStore::Save("gameData", {{"Coins", 1}}));

    // Neither level exists yet, so SetDataDir has to create the parents as well.
    const fs::path other = dir_ / "nested" / "other";
    engine::storage::SetDataDir(other.string());
    EXPECT_TRUE(fs::is_directory(other));
    EXPECT_EQ(engine::storage::DataDir(), other.string());
    EXPECT_FALSE(PlayerPrefs::HasKey("a")) << "prefs were reloaded from the new folder";
    EXPECT_FALSE(SaveStore::Has("gameData"));
    EXPECT_EQ(SaveStore::PathOf("gameData"), (other / "gameData.json").string());

    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::Save();
    engine::storage::SetDataDir(dir_.string());
    // No Reload is needed, as switching folders makes the prefs read the new folder's file. Each
    // folder keeps its own value for "a".
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    engine::storage::SetDataDir(other.string());
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 2);
}

TEST(StorageDefaultDir, FollowsXdgThenHomeThenLocalFolder) {
    // Copies the value, since a later setenv may invalidate the pointer from getenv. An unset
    // variable gives nullopt, which is kept apart from an empty one.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");
    // Null removes the variable, while "" leaves it set but empty. The cases need both.
    auto set = [](const char* name, const char* value) {
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    };
    struct Case { const char* xdg; const char* home; const char* expected; };
    // An empty or relative XDG path is passed over in favour of HOME, and with neither variable
    // set the result is a folder under the working directory.
    const Case cases[] = {
        {"/x/data", "/home/p", "/x/data/ricochet-heroes"},
        {"", "/home/p", "/home/p/.local/share/ricochet-heroes"},
        {"relative", "/home/p", "/home/p/.local/share/ricochet-heroes"},
        {nullptr, "/home/p", "/home/p/.local/share/ricochet-heroes"},
        {nullptr, nullptr, "./data"},
    };
    for (const Case& c : cases) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        // A non-fatal check, because leaving the test here would skip restoring the environment
        // below.
        EXPECT_EQ(engine::storage::DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    set("HOME", home ? home->c_str() : nullptr);
}

}  // namespace
