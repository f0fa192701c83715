// Every authored level is won with three stars by its input script, headless, as a player would win it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// One input script: hero is the name of its folder, level the number in its file name.
struct Script {
    std::string hero;
    int level;
    fs::path file;
};

// Looks exactly one folder deep: levels/Duskhand/Level2.input.json becomes {"Duskhand", 2, path}.
// A missing root gives an empty list, which the test below turns into a failure.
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
            // The whole name has to match, so Level2.input.json.bak is passed over. The match
            // points into file, which is why the name is kept in a variable instead of being
            // passed as a temporary.
            if (std::regex_match(file, m, name)) out.push_back({heroDir.path().filename().string(), std::stoi(m[1]), f.path()});
        }
    }
    // A directory is listed in no particular order, so sorting gives the same run order
    // everywhere. The level is compared as a number: 2 comes before 10.
    std::sort(out.begin(), out.end(), [](const Script& a, const Script& b) { return std::tie(a.hero, a.level) < std::tie(b.hero, b.level); });
    return out;
}

// The lines a level's run may print besides plain log lines: the advertising results ("Max Rewarded
// Ads Loaded" and the advertisement's or error's text form after it), impression lines
// ("position|format|revenue") and the remote configuration's "minLevelShowAd: N".
std::vector<std::string> UnexpectedLines(const fs::path& err) {
    // Matched against the whole line: "warning: minLevelShowAd: 3" is allowed, "warning:
    // minLevelShowAd: x" is not. Static, so the expression is compiled once and not again for each
    // level.
    static const std::regex allowed(
        R"(warning: (Max (Interstitial|Rewarded|AppOpen|Mrec|Banner) Ads (Loaded|Failed)|AdInfo\{.*\}|MaxError\{.*\}|.*\|.*\|.*|minLevelShowAd: -?\d+))");
    std::vector<std::string> out;
    std::ifstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        // An error line is reported whatever it says, a warning unless it is allowed; lines with
        // neither prefix pass.
        const bool error = line.rfind("error: ", 0) == 0, warning = line.rfind("warning: ", 0) == 0;
        if (error || (warning && !std::regex_match(line, allowed))) out.push_back(line);
    }
    return out;
}

TEST(AuthoredLevels, EveryScriptWinsItsLevelWithThreeStars) {
    const auto scripts = Scripts();
    // Without this check an empty or misplaced fixture folder would let the loop below run zero
    // times and pass.
    ASSERT_FALSE(scripts.empty()) << "no level scripts under tests/levels";
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.hero + " level " + std::to_string(s.level));
        // The name holds the level but not the hero, so two heroes' levels of the same number use
        // the same folder, one after the other; it is emptied before a run and removed after it.
        const fs::path dir = fs::temp_directory_path() / ("level_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(s.level));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path state = dir / "state.json";
        const std::string cmd = std::string(GAME_EXE) + " --headless --seed 1 --frames 1500 --level " + s.hero + ":" + std::to_string(s.level) +
                                " --input " + s.file.string() + " --data-dir " + dir.string() + " --state-out " + state.string() + " 2>" +
                                (dir / "err.txt").string();
        const int rc = std::system(cmd.c_str());
        // A failed run ends the whole test here, and its folder stays with err.txt in it. The
        // EXPECT checks further down let the remaining levels go on.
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
    // 1e400 is well-formed JSON, but the largest double is about 1.8e308, so what is refused is
    // the value and not the syntax.
    std::ofstream(dir / "in.json") << "[1e400]";
    const std::string cmd = std::string(GAME_EXE) + " --headless --frames 5 --level Duskhand:1 --input " + (dir / "in.json").string() +
                            " --data-dir " + dir.string() + " 2>" + (dir / "err.txt").string();
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << cmd << " → " << rc;
    std::ifstream in(dir / "err.txt");
    std::vector<std::string> lines;
    // Plain log lines are left out of the count; what remains must be the one message.
    for (std::string l; std::getline(in, l);)
        if (l.rfind("log: ", 0) != 0) lines.push_back(l);
    ASSERT_EQ(lines.size(), 1u);
    // "/0" is the JSON path of the array's first element.
    EXPECT_NE(lines[0].find("in.json: /0: a number beyond the range of a double"), std::string::npos) << lines[0];
    fs::remove_all(dir);
}

// A level file's bad values, given through an --assets overlay: one error line naming the file, the
// JSON path and what is wrong, and the game goes on (exit 0). Values the rules allow load cleanly.
TEST(AuthoredLevels, BadLevelValuesAreOneErrorLineWithFileAndPath) {
    const fs::path dir = fs::temp_directory_path() / ("level_e2e_values_" + std::to_string(::getpid()));
    // The game's own level is read once and serves as the base; a case changes one spot in a copy,
    // so an error can come from nothing but that change.
    std::ifstream original(fs::path(GAME_ASSETS_DIR) / "Levels" / "Duskhand" / "Level1.json");
    const nlohmann::json level = nlohmann::json::parse(original);
    // edit changes the parsed level in place; error is a part of the expected line, from the file
    // name on.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* error;  // null: no error line
    };
    // The shot counts probe both ends of the range: 0 and 100 are refused, 99 passes. 3.4e38 still
    // fits in a float, so it is the size limit of 1000 that refuses it. The edits reach into
    // Level1.json by position (components[0], children[2] and so on), so when that level is
    // rearranged, the edits and the expected paths have to change together.
    const Case cases[] = {
        {"100 shots", [](nlohmann::json& j) { j["components"][0]["maxShoot"] = 100; }, "Level1.json: /components/0/maxShoot: maxShoot is 100"},
        {"no shots", [](nlohmann::json& j) { j["components"][0]["maxShoot"] = 0; }, "Level1.json: /components/0/maxShoot: maxShoot is 0"},
        {"99 shots, three stars at 99", [](nlohmann::json& j) {
             j["components"][0]["maxShoot"] = 99;
             j["components"][0]["minShoot3Stars"] = 99;
         }, nullptr},
        {"three stars at 0, above maxShoot elsewhere", [](nlohmann::json& j) { j["components"][0]["minShoot3Stars"] = 0; }, nullptr},
        {"villain 10", [](nlohmann::json& j) { j["children"][2]["children"][1]["components"][0]["villain"] = 10; },
         "Level1.json: /children/2/children/1/components/0/villain: 10 is not a value of its enumeration"},
        {"a box of 3.4e38", [](nlohmann::json& j) { j["children"][1]["components"] = {{{"type", "BoxCollider"}, {"size", {3.4e38, 1, 1}}}}; },
         "Level1.json: /children/1/components/0/size: expected sizes above 0 and at most 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        // The overlay holds this one file, under the same relative path as in the game's assets.
        fs::create_directories(dir / "assets" / "Levels" / "Duskhand");
        nlohmann::json j = level;
        c.edit(j);
        std::ofstream(dir / "assets" / "Levels" / "Duskhand" / "Level1.json") << j.dump(1);
        const std::string cmd = std::string(GAME_EXE) + " --headless --seed 1 --frames 30 --level Duskhand:1 --assets " + (dir / "assets").string() +
                                " --data-dir " + dir.string() + " 2>" + (dir / "err.txt").string();
        const int rc = std::system(cmd.c_str());
        // A bad value in a level does not end the game, unlike an unreadable input script, which
        // exits with 2.
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
        std::vector<std::string> errors;
        std::ifstream in(dir / "err.txt");
        for (std::string l; std::getline(in, l);)
            if (l.rfind("error: ", 0) == 0) errors.push_back(l);
        if (!c.error) {
            // The message is built only when the check fails, and then there is a first error to
            // show.
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        // Fatal, because errors[0] is read next. Here the list may be empty on failure, hence the
        // choice of message.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error line" : errors.back());
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
    fs::remove_all(dir);
}

// A level played to a loss, end to end: three throws into the sky spend every shot, the grace runs out
// and the level is lost; nothing is recorded as won.
TEST(AuthoredLevels, ThreeThrowsIntoTheSkyLoseTheLevel) {
    const fs::path dir = fs::temp_directory_path() / ("level_e2e_lose_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    nlohmann::json script = nlohmann::json::array();
    for (int i = 0; i < 3; ++i) {
        // The presses come at frames 12, 162 and 312 and are released 36 frames later, at 48, 198
        // and 348. Of the 1200 frames, 852 are then left for the last throw to miss and the grace
        // to run out.
        const int at = 12 + 150 * i;
        // Press and release name the same world point, so the aim stays still while held.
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
    // Three shots counted and three missed: the loss comes from spent shots, with no enemy hit
    // fatally on the way.
    EXPECT_EQ(j["shootCount"], 3);
    EXPECT_EQ(j["missingShootCount"], 3);
    EXPECT_EQ(j["enemyDieCount"], 0);
    for (const auto& f : j["figures"]) EXPECT_FALSE(f["isDead"].get<bool>()) << f["name"];
    for (const auto& hero : j["gameData"]["ListHeroGameData"]) {
        EXPECT_EQ(hero["CurrentLevelId"], 2) << "a loss does not move the hero on";
        // A list that is not an array holds no level records, so there is nothing to check in it.
        if (hero["ListLevelData"].is_array()) {
            for (const auto& l : hero["ListLevelData"]) {
                EXPECT_NE(l["Id"], 2) << "no record of a win";
            }
        }
    }
    fs::remove_all(dir);
}

}  // namespace
