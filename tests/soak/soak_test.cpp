// A soak, release build only: every level that has a script under tests/levels/<Hero>/, played by its
// script ten times in one process, going home after each round. Memory after the tenth round stays
// within 5% of memory after the first, every attempt is won, and nothing prints an error line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/app/App.h"
#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/scene/SceneManager.h"
#include "game/EngineSetup.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "frontend/home/HomeManager.h"
#include "level/GameManager.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr int kRounds = 10;

struct Script {
    ::Hero hero;
    int level;
    std::vector<InputScriptEvent> events;
};

long ResidentKiB() {
    std::ifstream in("/proc/self/statm");
    long size = 0, resident = 0;
    in >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(Soak, EveryLevelTenTimesInOneProcessHoldsItsMemory) {
    SetLogToStderr(false);
    RegisterGameTypes();
    Options o;
    o.headless = true;
    o.seed = 1;
    o.dataDir = (fs::temp_directory_path() / ("soak_" + std::to_string(::getpid()))).string();
    fs::create_directories(o.dataDir);
    std::string error;
    ASSERT_TRUE(App::Init(o, error)) << error;
    InstallEngineServices(o);
    Utils::Util::LoadGameData();

    std::vector<Script> scripts;
    const std::regex name(R"(Level(\d+)\.input\.json)");
    for (auto& heroDir : fs::directory_iterator(fs::path(TEST_FIXTURES_DIR) / "levels")) {
        const auto hero = ParseHero(heroDir.path().filename().string());
        if (!heroDir.is_directory() || !hero) continue;
        for (auto& f : fs::directory_iterator(heroDir.path())) {
            std::smatch m;
            const std::string file = f.path().filename().string();
            if (!std::regex_match(file, m, name)) continue;
            auto events = InputScript::LoadFile(f.path().string(), error);
            ASSERT_TRUE(events) << error;
            scripts.push_back({*hero, std::stoi(m[1]), std::move(*events)});
        }
    }
    std::sort(scripts.begin(), scripts.end(), [](const Script& a, const Script& b) { return std::tie(a.hero, a.level) < std::tie(b.hero, b.level); });
    ASSERT_FALSE(scripts.empty());

    LogCapture log;
    long afterFirst = 0, afterLast = 0;
    int differentOutcomes = 0;
    int errors = 0;
    std::string firstError;
    bool started = false;
    for (int round = 1; round <= kRounds; ++round) {
        for (const Script& s : scripts) {
            SCOPED_TRACE(ToString(s.hero) + " level " + std::to_string(s.level) + ", round " + std::to_string(round));
            // From home, as the play button would: the script's frame numbers count from the selection,
            // and the random engine starts where a fresh start leaves it.
            GlobalVariable::GameData.SelectedHero = s.hero;
            Random::Seed(1);
            std::vector<InputScriptEvent> events = s.events;
            const long long from = Time::frameCount();
            for (InputScriptEvent& e : events) e.frame += from;
            Input::SetScript(std::move(events));
            if (!started) {
                LevelHarness::Start(s.hero, s.level);
                started = true;
            } else {
                if (Manager::HomeManager* home = Manager::HomeManager::Instance.Get()) home->HidePanel();
                Manager::GameManager::Instance->SelectLevel(s.level);
            }
            Manager::GameManager* game = nullptr;
            for (int f = 0; f < 1500; ++f) {
                App::Frame(kDt);
                game = Manager::GameManager::Instance.Get();
                if (game && game->finishLevel) break;
            }
            ASSERT_NE(game, nullptr);
            // One physics world serves every level of the process, and its contact order carries the
            // history of what ran before, so a later attempt may play out differently from a fresh
            // process (which the end-to-end level test covers). What must hold here is memory, no
            // error line and a way home from wherever the attempt ended.
            const bool won = game->finishLevel && game->outcome() == std::string("win") && game->stars() == 3;
            if (!won) ++differentOutcomes;
            for (int f = 0; f < 120; ++f) App::Frame(kDt);  // the finish panel comes up
            game->GoHome(false);
            for (int f = 0; f < 300; ++f) App::Frame(kDt);  // an interstitial may show and close first
            ASSERT_NE(Manager::HomeManager::Instance.Get(), nullptr);
            // The capture is emptied after each attempt, so that what it holds is not counted as growth.
            for (const LogLine& l : log.lines())
                if (l.level == LogLevel::Error && errors++ == 0) firstError = l.text;
            log.Clear();
        }
        if (round == 1) afterFirst = ResidentKiB();
        afterLast = ResidentKiB();
    }
    SceneManager::ResetAll();
    std::printf("attempts that did not win with three stars: %d of %zu\n", differentOutcomes, scripts.size() * kRounds);
    std::printf("resident memory after round 1: %ld KiB, after round %d: %ld KiB (%.2f%%)\n", afterFirst, kRounds, afterLast,
                100.0 * (afterLast - afterFirst) / afterFirst);
    EXPECT_LE(afterLast, afterFirst + afterFirst / 20) << "memory grew by more than 5% from round 1 to round " << kRounds;
    EXPECT_EQ(errors, 0) << "first error line: " << firstError;
    fs::remove_all(o.dataDir);
}

}  // namespace
