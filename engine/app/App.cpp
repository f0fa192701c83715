/*
 * Sets the process up from the command line, drives the frame loop and takes everything down
 * again, with one shared state record behind all the static calls. Init must succeed before Run.
 * Run picks a length for each frame, hands it to Frame, which calls the engine's passes in a fixed
 * order, and ends in Shutdown. Quit only raises a flag that the loop reads between frames, so the
 * frame in progress is completed.
 */
#include "engine/app/App.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/async/Scheduler.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Storage.h"

#ifndef GAME_ASSETS_DIR
// Used when the build defines no folder; being relative, it is resolved against the working
// directory.
#define GAME_ASSETS_DIR "assets"
#endif
#ifndef GAME_GENERATED_DIR
#define GAME_GENERATED_DIR "generated"
#endif

namespace engine {
namespace {
struct State {
    Options options;
    bool quit = false;
    bool paused = false;
    bool shutDown = false;
    std::vector<std::function<void(nlohmann::json&)>> providers;
    std::function<double()> clock;
};
// Built on the first call, so a provider or clock can be registered before Init, even from another
// file's static initialiser.
State& S() {
    static State s;
    return s;
}
}  // namespace

std::string App::GameAssetsDir() { return GAME_ASSETS_DIR; }
std::string App::GeneratedAssetsDir() { return GAME_GENERATED_DIR; }

bool App::Init(const Options& options, std::string& error) {
    State& s = S();
    s.options = options;
    // Clearing both flags lets a process run again after a Shutdown; state providers and the frame
    // clock are kept.
    s.quit = false;
    s.shutDown = false;
    if (!options.log.empty() && !SetLogFile(options.log)) {
        error = "game: cannot write the log file " + options.log;
        return false;
    }
    if (!options.input.empty()) {
        std::ifstream in(options.input);
        if (!in) {
            error = "game: cannot read the input script " + options.input;
            return false;
        }
        // A script that is not JSON at all (cut short, a number beyond range) is refused here; its
        // events are checked when the input layer loads it.
        std::string why;
        if (!json::ParseFile(options.input, why)) {
            error = "game: " + why;
            return false;
        }
    }
    if (!options.assets.empty() && !std::filesystem::is_directory(options.assets)) {
        error = "game: --assets " + options.assets + " is not a folder";
        return false;
    }
    std::vector<std::string> roots;
    if (!options.assets.empty()) roots.push_back(options.assets);
    roots.push_back(GameAssetsDir());
    roots.push_back(GeneratedAssetsDir());
    Resources::SetRoots(roots);
    // Comes after SetRoots so that the scene is looked up with this run's content roots in place.
    if (!options.scene.empty() && SceneManager::ResolveScenePath(options.scene).empty()) {
        error = "game: cannot read the scene " + options.scene;
        return false;
    }
    // Tests whether a seed was given, not its value, so a seed of 0 counts. Without one, two
    // clocks are mixed so that runs differ.
    Random::Seed(options.seed ? *options.seed
                              : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                    static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    storage::SetDataDir(options.dataDir.empty() ? storage::DefaultDataDir() : options.dataDir);
    Time::Reset();
    return true;
}

const Options& App::options() { return S().options; }

void App::Frame(double seconds) {
    Time::BeginFrame(seconds);
    RunFrameHooks(FrameStage::Input);        // 1
    RunFrameHooks(FrameStage::Callbacks);    // 2: outside services queue what they have to say...
    MainThreadQueue::Drain();                //    ...and it is delivered here, in arrival order
    Time::CallbacksDelivered();
    RunFrameHooks(FrameStage::Physics);      // 3
    RunFrameHooks(FrameStage::UiEvents);     // 4
    World::StartPass();                      // 5
    Scheduler::RunTasks();                   // 6
    World::StartPass();                      // 7
    World::UpdatePass();
    Scheduler::RunRoutines();                // 8
    // Runs after Update and routines but before LateUpdatePass, so late updates see the pose
    // animators wrote this frame.
    RunFrameHooks(FrameStage::Animate);      // 9
    World::StartPass();                      // 10
    World::LateUpdatePass();
    World::AdvanceDelayedDestroys(Time::deltaTime());  // 11
    World::ProcessDestroys();
    // Scenes change here, once the update passes are over; the start pass that follows reaches the
    // new scene's components before the first render.
    SceneManager::ProcessLoads();
    World::StartPass();
    RunFrameHooks(FrameStage::Render);       // 12
}

void App::SetFrameClock(std::function<double()> clock) { S().clock = std::move(clock); }

int App::Run() {
    State& s = S();
    const Options& o = s.options;
    long long frame = 0;
    auto last = std::chrono::steady_clock::now();
    // Without a frame limit only Quit ends the loop. A limit of 3 runs frames 0, 1 and 2; a limit
    // of 0 runs none and goes straight to Shutdown.
    while (!s.quit && (!o.frames || frame < *o.frames)) {
        double dt = o.dt;
        // Headless runs skip both clocks and pass the same dt each time, so game time does not
        // depend on the machine's speed.
        if (!o.headless) {
            if (s.clock) {
                dt = s.clock();
            } else {
                // No window in this build: keep real-time pace at the target frame rate.
                const int fps = Time::targetFrameRate() > 0 ? Time::targetFrameRate() : 60;
                // The deadline counts from the previous wake-up, so the frame's own work is
                // included. At 60 fps, 5 ms of work leaves about 11.7 ms of sleep; 40 ms of work
                // means no sleep and a dt of about 0.04.
                std::this_thread::sleep_until(last + std::chrono::duration<double>(1.0 / fps));
                auto now = std::chrono::steady_clock::now();
                dt = std::chrono::duration<double>(now - last).count();
                last = now;
            }
        }
        Frame(dt);
        ++frame;
    }
    Shutdown();
    return 0;
}

void App::Quit() { S().quit = true; }
bool App::quitRequested() { return S().quit; }

void App::Shutdown() {
    State& s = S();
    if (s.shutDown) return;
    // Set before any work, so a shutdown hook that calls Shutdown again returns at once.
    s.shutDown = true;
    PlayerPrefs::Save();
    RunFrameHooks(FrameStage::Shutdown);
    // Written before ResetAll, while the objects that providers report on still exist. A failed
    // write is only logged and the shutdown goes on.
    if (!s.options.stateOut.empty() && !WriteStateDump(s.options.stateOut))
        LogError("cannot write the state dump to " + s.options.stateOut);
    // Every object ends (OnDestroy) while the engine's services still exist, not among static destructors.
    SceneManager::ResetAll();
    Scheduler::Reset();
}

void App::SetApplicationPaused(bool paused) {
    State& s = S();
    // Repeated reports of the same state stop here, so each change saves and broadcasts once.
    if (s.paused == paused) return;
    s.paused = paused;
    // The game never asks for a flush, so its preferences are written whenever it may be killed.
    if (paused) PlayerPrefs::Save();
    World::BroadcastApplicationPause(paused);
}

void App::AddStateProvider(std::function<void(nlohmann::json&)> provider) { S().providers.push_back(std::move(provider)); }

nlohmann::json App::StateDump() {
    nlohmann::json j = nlohmann::json::object();
    j["frame"] = Time::frameCount();
    // Providers run in the order they were added and share one object, so a later one can
    // overwrite an earlier key, "frame" included.
    for (auto& p : S().providers) p(j);
    return j;
}

bool App::WriteStateDump(const std::string& path) { return storage::WriteFileAtomically(path, StateDump().dump(2) + "\n"); }

}  // namespace engine
