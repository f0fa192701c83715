// The game program run as a player's machine would run it: headless, with its own data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// status is the exit code, or -1 when the command did not exit normally; err is the whole of the
// program's stderr.
struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the program through the shell, which splits args into words, with stderr sent to a file
// whose name holds the test's process id. Test programs running side by side thus keep apart;
// calls within one process reuse the name, which works because a call waits for the program, reads
// the file whole and removes it.
Outcome Game(const std::string& args) {
    const std::string errFile = fs::temp_directory_path() / ("game_err_" + std::to_string(::getpid()));
    const std::string cmd = std::string(GAME_EXE) + " " + args + " 2>" + errFile;
    const int rc = std::system(cmd.c_str());
    Outcome r;
    // system() returns a wait status, not the exit code itself, so an exit with 2 has to be
    // unpacked to give 2.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    fs::remove(errFile);
    return r;
}

// The search goes on one character after a hit, so overlapping hits count too: "aa" is found twice
// in "aaa".
int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Gives a test its own data folder, named by process id and test name. It is cleared before the
// test as well as after it, so that a save left by an aborted run is not loaded.
struct GameProgram : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("game_e2e_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Parsing throws when the dump is absent or broken, so the tests check the exit status first.
    nlohmann::json State() {
        std::ifstream in(dir / "state.json");
        return nlohmann::json::parse(in);
    }
    std::string Base() { return "--headless --frames 60 --data-dir " + dir.string() + " --state-out " + (dir / "state.json").string(); }
};

TEST_F(GameProgram, HeadlessRunWritesTheDefaultRecordToTheStateDump) {
    Outcome r = Game(Base());
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json s = State();
    EXPECT_EQ(s["frame"], 60);
    EXPECT_EQ(s["gameData"]["Coins"], 2000);
    EXPECT_EQ(s["gameData"]["SniperRifleSlot"], 3);
    // The first session stamps the first-touch time and saves the record.
    EXPECT_NE(s["gameData"]["FirstTouchDateTime"], "0001-01-01T00:00:00");
    EXPECT_TRUE(fs::exists(dir / "gameData.json"));
    ASSERT_EQ(s["gameData"]["ListHeroGameData"].size(), 1u);
    EXPECT_EQ(s["gameData"]["ListHeroGameData"][0]["UnlockedSkins"], nlohmann::json::array({0}));
    EXPECT_TRUE(s["level"].is_null());
    EXPECT_EQ(Count(r.err, "error: "), 0) << r.err;
}

TEST_F(GameProgram, ADamagedSaveGivesOneErrorLineIsKeptAsideAndTheDefaultRecordIsUsed) {
    std::ofstream(dir / "gameData.json") << "{\"Coins\": 99, broken";
    Outcome r = Game(Base());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(r.err, "error: "), 1) << r.err;
    EXPECT_EQ(State()["gameData"]["Coins"], 2000);
    // The test does not know how the name of the file kept aside ends, so it searches the folder
    // by prefix. The content must be exactly the bytes written above.
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("gameData.json.damaged-", 0) == 0) {
            ++aside;
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            EXPECT_EQ(ss.str(), "{\"Coins\": 99, broken");
        }
    EXPECT_EQ(aside, 1);
}

TEST_F(GameProgram, ASavedRecordIsLoaded) {
    std::ofstream(dir / "gameData.json") << R"({"Coins": 1234, "SelectedHero": 0,
        "ListHeroGameData": [{"Hero": 0, "IsUnlock": true, "CurrentSkinId": 2, "CurrentLevelId": 7, "UnlockedSkins": [0, 2], "ListLevelData": []}]})";
    Outcome r = Game(Base());
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json s = State();
    EXPECT_EQ(s["gameData"]["Coins"], 1234);
    EXPECT_EQ(s["gameData"]["ListHeroGameData"][0]["CurrentLevelId"], 7);
    // An empty list comes back as [], not as null.
    EXPECT_EQ(s["gameData"]["ListHeroGameData"][0]["ListLevelData"], nlohmann::json::array());
}

// Counting line ends over the whole of stderr means that not even a log line may come with the
// message. The last case names a hero without a ":level" part.
TEST_F(GameProgram, BadOptionsAndUnreadableFilesExitTwoWithOneLine) {
    for (const std::string& args : {std::string("--frames x"), std::string("--nope"), std::string("--headless --input /no/such/file.json"),
                                    std::string("--headless --scene /no/such/scene.json"), std::string("--level Duskhand")}) {
        Outcome r = Game(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(Count(r.err, "\n"), 1) << args << ": " << r.err;
    }
}

TEST_F(GameProgram, TheEngineDemoSceneRunsHeadlessWithoutFaults) {
    Outcome r = Game(Base() + " --scene " + TEST_FIXTURES_DIR "/scenes/EngineDemo.json --frames 120");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Count(r.err, "error: "), 0) << r.err;
    EXPECT_EQ(Count(r.err, "warning: "), 0) << r.err;
}

// The same level, seed and input script twice: the same state dump, figure positions included (only
// the wall-clock stamp of the record's first touch may differ).
TEST_F(GameProgram, SameSeedAndScriptGiveTheSameLevelState) {
    const std::string run = "--headless --seed 7 --frames 200 --level Duskhand:2 --input " TEST_FIXTURES_DIR
                            "/levels/Duskhand/Level2.input.json --state-out " + (dir / "state.json").string();
    // Both runs write the same state.json, read before the next run overwrites it, but get data
    // folders of their own; with a shared one the second run would start from the first one's
    // save.
    auto once = [&](const std::string& data) {
        Outcome r = Game(run + " --data-dir " + (dir / data).string());
        EXPECT_EQ(r.status, 0) << r.err;
        nlohmann::json s = State();
        s["gameData"].erase("FirstTouchDateTime");
        return s;
    };
    const nlohmann::json first = once("a");
    const nlohmann::json second = once("b");
    // Two runs in which nothing happened would be equal as well, so the win, the three figures and
    // the moved enemy are checked too.
    ASSERT_EQ(first["outcome"], "win");
    ASSERT_EQ(first["figures"].size(), 3u);
    EXPECT_GT(std::abs(first["figures"][2]["position"][0].get<double>() - 2.8), 0.05) << "the struck enemy moved";
    EXPECT_EQ(first, second);
}

}  // namespace
