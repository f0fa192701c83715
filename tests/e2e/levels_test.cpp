// Every authored level is won with three stars by its input script, headless, as a player would win it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct Script {
    std::string hero;
    int level;
    fs::path file;
};

std::vector<Script> Scripts() {
    std::vector<Script> out;
    const fs::path root = fs::path(TEST_FIXTURES_DIR) / "levels";
    if (!fs::is_directory(root)) return out;
    const std::regex name(R"(Level(\d+)\.input\.json)");
    for (auto& heroDir : fs::directory_iterator(root)) {
        if (!heroDir.is_directory()) continue;
        for (auto& f : fs::directory_iterator(heroDir.path())) {
            std::smatch m;
            const std::string file = f.path().filename().string();
            if (std::regex_match(file, m, name)) out.push_back({heroDir.path().filename().string(), std::stoi(m[1]), f.path()});
        }
    }
    std::sort(out.begin(), out.end(), [](const Script& a, const Script& b) { return std::tie(a.hero, a.level) < std::tie(b.hero, b.level); });
    return out;
}

TEST(AuthoredLevels, EveryScriptWinsItsLevelWithThreeStars) {
    const auto scripts = Scripts();
    ASSERT_FALSE(scripts.empty()) << "no level scripts under tests/levels";
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.hero + " level " + std::to_string(s.level));
        const fs::path dir = fs::temp_directory_path() / ("level_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(s.level));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path state = dir / "state.json";
        const std::string cmd = std::string(GAME_EXE) + " --headless --seed 1 --frames 1500 --level " + s.hero + ":" + std::to_string(s.level) +
                                " --input " + s.file.string() + " --data-dir " + dir.string() + " --state-out " + state.string() + " 2>" +
                                (dir / "err.txt").string();
        const int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
        std::ifstream in(state);
        nlohmann::json j = nlohmann::json::parse(in);
        EXPECT_EQ(j["outcome"], "win");
        EXPECT_EQ(j["stars"], 3);
        ASSERT_TRUE(j["level"].is_object());
        EXPECT_EQ(j["level"]["id"], s.level);
        fs::remove_all(dir);
    }
}

// A level played to a loss, end to end: three throws into the sky spend every shot, the grace runs out
// and the level is lost; nothing is recorded as won.
TEST(AuthoredLevels, ThreeThrowsIntoTheSkyLoseTheLevel) {
    const fs::path dir = fs::temp_directory_path() / ("level_e2e_lose_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    nlohmann::json script = nlohmann::json::array();
    for (int i = 0; i < 3; ++i) {
        const int at = 12 + 150 * i;
        script.push_back({{"frame", at}, {"type", "down"}, {"world", {-2.2, 6.0}}});
        script.push_back({{"frame", at + 36}, {"type", "up"}, {"world", {-2.2, 6.0}}});
    }
    std::ofstream(dir / "lose.input.json") << script.dump();
    const fs::path state = dir / "state.json";
    const std::string cmd = std::string(GAME_EXE) + " --headless --seed 1 --frames 1200 --level Duskhand:2 --input " +
                            (dir / "lose.input.json").string() + " --data-dir " + dir.string() + " --state-out " + state.string() +
                            " 2>" + (dir / "err.txt").string();
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    std::ifstream in(state);
    nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["outcome"], "lose");
    EXPECT_EQ(j["shootCount"], 3);
    EXPECT_EQ(j["missingShootCount"], 3);
    EXPECT_EQ(j["enemyDieCount"], 0);
    for (const auto& f : j["figures"]) EXPECT_FALSE(f["isDead"].get<bool>()) << f["name"];
    for (const auto& hero : j["gameData"]["ListHeroGameData"]) {
        EXPECT_EQ(hero["CurrentLevelId"], 2) << "a loss does not move the hero on";
        if (hero["ListLevelData"].is_array())
            for (const auto& l : hero["ListLevelData"]) EXPECT_NE(l["Id"], 2) << "no record of a win";
    }
    fs::remove_all(dir);
}

}  // namespace
