// Level play costs, headless with the null backends, the way the tests and the level scripts run:
// a whole attempt of an authored level driven by its winning script, a level load, and a retry.
//
// A thread's CPU time still grows when other work shares its core or the memory bus: each switch to
// another process refills the caches, and a busy machine's memory answers more slowly. The same
// build measures up to 1.8x slower beside a parallel compile. For figures to compare, pin it to one
// core with a real-time priority, so that no ordinary process runs on that core in between:
//   chrt -f 50 taskset -c 14 build/bench/level_bench --benchmark_filter=BM_LevelAttemptToOutcome
//       --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
// and compare instruction counts (valgrind --tool=callgrind) when the machine cannot be had quiet.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <vector>

#include "core/Enums.h"
#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/app/App.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/EngineSetup.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr double kDt = 1.0 / 60.0;

// The frame's cost is the CPU time of the thread that runs it (the machine may be shared).
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Per level: CPU milliseconds a frame and times faster than real time, for the summary.
struct LevelFigures {
    double msPerFrame = 0;
    double xRealTime = 0;
    int unfinished = 0;
};
// Every repetition's figures, per level: the summary takes each level's median.
std::map<int, std::vector<LevelFigures>>& Figures() {
    static std::map<int, std::vector<LevelFigures>> f;
    return f;
}

void SetUpProcess() {
    static bool done = false;
    if (done) return;
    done = true;
    SetLogToStderr(false);
    RegisterGameTypes();
    Options o;
    o.headless = true;
    o.seed = 1;
    o.dataDir = (fs::temp_directory_path() / "level_bench_data").string();
    std::string error;
    App::Init(o, error);
    InstallEngineServices(o);
    Utils::Util::LoadGameData();
}

// Physics stage CPU time, from hooks just before and after the physics step of every frame.
struct PhysicsClock {
    double seconds = 0;
    double start = 0;
    HookId before = 0, after = 0;
    PhysicsClock() {
        before = AddFrameHook(FrameStage::Physics, [this] { start = ThreadCpuSeconds(); }, -1000000);
        after = AddFrameHook(FrameStage::Physics, [this] { seconds += ThreadCpuSeconds() - start; }, 1000000);
    }
    ~PhysicsClock() {
        RemoveFrameHook(before);
        RemoveFrameHook(after);
    }
};

// A benchmark argument names a hero and a level: hero × 100 + level.
::Hero HeroOf(int arg) { return static_cast<::Hero>(arg / 100); }
int LevelOf(int arg) { return arg % 100; }

fs::path ScriptOf(int arg) {
    return fs::path(TEST_LEVELS_DIR) / ToString(HeroOf(arg)) / ("Level" + std::to_string(LevelOf(arg)) + ".input.json");
}

// Every level of both heroes that has a winning script.
std::vector<int> ScriptedLevels() {
    std::vector<int> out;
    const std::regex name(R"(Level(\d+)\.input\.json)");
    for (::Hero hero : {::Hero::Duskhand, ::Hero::Voltclad}) {
        std::error_code ec;
        for (auto& f : fs::directory_iterator(fs::path(TEST_LEVELS_DIR) / ToString(hero), ec)) {
            std::smatch m;
            const std::string file = f.path().filename().string();
            if (std::regex_match(file, m, name)) out.push_back(static_cast<int>(hero) * 100 + std::stoi(m[1]));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

void BM_LevelAttemptToOutcome(benchmark::State& state) {
    SetUpProcess();
    const int arg = static_cast<int>(state.range(0));
    std::string error;
    auto script = InputScript::LoadFile(ScriptOf(arg).string(), error);
    if (!script) {
        state.SkipWithError(("no script for " + ScriptOf(arg).string()).c_str());
        return;
    }
    long frames = 0;
    int unfinished = 0;  // attempts that never reached an outcome: their idle frames would flatter the figure
    double cpu = 0, physics = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every attempt as the first: nothing left from the last one (routines, queued calls, bodies,
        // clocks, the random engine, held input), so each plays the same game its script was written on.
        SceneManager::ResetAll();
        ResetEngineForNextRun(1);
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        Input::SetScript(*script);
        // The main scene and the services are set up outside the timing: the attempt runs from the
        // level's load (the frame after it is selected) to its outcome.
        LevelHarness::Start(HeroOf(arg), LevelOf(arg));
        PhysicsClock clock;
        state.ResumeTiming();
        const double t0 = ThreadCpuSeconds();
        int f = 0;
        for (; f < 3000; ++f) {
            App::Frame(kDt);
            auto* game = Manager::GameManager::Instance.Get();
            if (game && game->finishLevel) break;
        }
        cpu += ThreadCpuSeconds() - t0;
        auto* game = Manager::GameManager::Instance.Get();
        if (!game || !game->finishLevel) ++unfinished;
        physics += clock.seconds;
        frames += f + 1;
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = 1000.0 * cpu / static_cast<double>(frames);
    state.counters["x_real_time"] = static_cast<double>(frames) * kDt / cpu;
    state.counters["physics_share"] = physics / cpu;
    state.counters["unfinished"] = unfinished;
    if (unfinished) state.SkipWithError("an attempt reached no outcome: its script no longer plays the level");
    Figures()[arg].push_back({1000.0 * cpu / static_cast<double>(frames), static_cast<double>(frames) * kDt / cpu, unfinished});
}

void BM_LevelLoad(benchmark::State& state) {
    SetUpProcess();
    SceneManager::ResetAll();
    LevelHarness::Start(::Hero::Duskhand, 1);
    for (int i = 0; i < 3; ++i) App::Frame(kDt);
    auto* levels = Manager::LevelManager::Instance.Get();
    if (!levels) {
        state.SkipWithError("no level manager");
        return;
    }
    int next = 2;
    for (auto _ : state) {
        // The old level goes at the end of one frame, the new one is built at the next.
        levels->SetUp(::Hero::Duskhand, next);
        App::Frame(kDt);
        App::Frame(kDt);
        next = next == 2 ? 3 : 2;
    }
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

void BM_Retry(benchmark::State& state) {
    SetUpProcess();
    SceneManager::ResetAll();
    LevelHarness::Start(::Hero::Duskhand, static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) App::Frame(kDt);
    auto* levels = Manager::LevelManager::Instance.Get();
    if (!levels || !levels->HasLevel()) {
        state.SkipWithError("no level");
        return;
    }
    for (auto _ : state) {
        levels->Retry();
        World::ProcessDestroys();  // the old live copy goes at the end of the retry's frame
    }
    App::Frame(kDt);
}
BENCHMARK(BM_Retry)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

// The goal: every level at most 0.2 ms of CPU a frame on average and at least 80 times real time.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    auto* attempt = benchmark::RegisterBenchmark("BM_LevelAttemptToOutcome", BM_LevelAttemptToOutcome);
    for (int level : ScriptedLevels()) attempt->Arg(level);
    attempt->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (Figures().empty()) return 0;
    // Each level's median repetition (by its cost a frame), so that one disturbed run decides nothing.
    std::map<int, LevelFigures> medians;
    bool met = true;
    for (auto& [arg, runs] : Figures()) {
        std::sort(runs.begin(), runs.end(), [](const LevelFigures& a, const LevelFigures& b) { return a.msPerFrame < b.msPerFrame; });
        medians[arg] = runs[runs.size() / 2];
        int unfinished = 0;
        for (const LevelFigures& f : runs) unfinished += f.unfinished;
        if (unfinished) {
            std::printf("%s %d: %d attempt(s) reached no outcome; its figure does not count\n", ToString(HeroOf(arg)).c_str(), LevelOf(arg), unfinished);
            met = false;
        }
    }
    const auto heaviest = std::max_element(medians.begin(), medians.end(),
                                           [](const auto& a, const auto& b) { return a.second.msPerFrame < b.second.msPerFrame; });
    met = met && heaviest->second.msPerFrame <= 0.2 && heaviest->second.xRealTime >= 80.0;
    std::printf("heaviest level (median of %zu repetitions): %s %d, %.4f ms CPU a frame, %.1fx real time (goal: <= 0.2 ms, >= 80x): %s\n",
                Figures().begin()->second.size(), ToString(HeroOf(heaviest->first)).c_str(), LevelOf(heaviest->first),
                heaviest->second.msPerFrame, heaviest->second.xRealTime, met ? "met" : "NOT MET");
    return 0;
}
