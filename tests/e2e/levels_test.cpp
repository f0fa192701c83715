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

// The lines a level's run may print besides plain log lines: the advertising results ("Max Rewarded
// Ads Loaded" and the advertisement's or error's text form after it), impression lines
// ("position|format|revenue") and the remote configuration's "minLevelShowAd: N".
// The --level harness starts no attribution SDK (the loading scene's AppsFlyerObject is skipped), so
// its "before InitSdk" lines are let through here until the harness starts it.
std::vector<std::string> UnexpectedLines(const fs::path& err) {
    static const std::regex allowed(
        R"(warning: (Max (Interstitial|Rewarded|AppOpen|Mrec|Banner) Ads (Loaded|Failed)|AdInfo\{.*\}|MaxError\{.*\}|.*\|.*\|.*|minLevelShowAd: -?\d+|attribution: (event|advertising revenue|StartSdk|StartAdRevenue) before .*))");
    std::vector<std::string> out;
    std::ifstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        const bool error = line.rfind("error: ", 0) == 0, warning = line.rfind("warning: ", 0) == 0;
        if (error || (warning && !std::regex_match(line, allowed))) out.push_back(line);
    }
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
        const auto unexpected = UnexpectedLines(dir / "err.txt");
        EXPECT_TRUE(unexpected.empty()) << "first unexpected line: " << (unexpected.empty() ? "" : unexpected.front());
        fs::remove_all(dir);
    }
}

// A script with a number beyond double range is refused like any unreadable script: exit 2, one line.
TEST(AuthoredLevels, AScriptWithANumberBeyondRangeExitsTwoWithOneLine) {
    const fs::path dir = fs::temp_directory_path() / ("level_e2e_range_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "in.json") << "[1e400]";
    const std::string cmd = std::string(GAME_EXE) + " --headless --frames 5 --level Duskhand:1 --input " + (dir / "in.json").string() +
                            " --data-dir " + dir.string() + " 2>" + (dir / "err.txt").string();
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << cmd << " → " << rc;
    std::ifstream in(dir / "err.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (l.rfind("log: ", 0) != 0) lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("in.json: /0: a number beyond the range of a double"), std::string::npos) << lines[0];
    fs::remove_all(dir);
}

}  // namespace
