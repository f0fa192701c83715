#pragma once
// The main loop: one frame in the fixed order the game's timing rules rest on, driven either by the
// window's clock or, headless, by a fixed frame time. Tests drive the same Frame() by hand.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/Options.h"

namespace engine {

class App {
public:
    // Applies the options that set the process up: log file, seed, data folder, content roots, time.
    // False (with `error` set to one line) when a file named on the command line cannot be used.
    static bool Init(const Options& options, std::string& error);
    // One frame that lasted `seconds` (real time; game time is that times the time scale).
    static void Frame(double seconds);
    // Runs frames until --frames is reached or Quit() is asked; returns the exit status.
    static int Run();
    static void Quit();
    static bool quitRequested();
    // A clean exit: preferences written, shutdown hooks run, the state dump written.
    static void Shutdown();
    static const Options& options();

    // The application lost or regained focus (window minimised, or a test).
    static void SetApplicationPaused(bool paused);

    // Pieces of the state dump; each adds its keys to the object.
    static void AddStateProvider(std::function<void(nlohmann::json&)> provider);
    static nlohmann::json StateDump();
    static bool WriteStateDump(const std::string& path);

    // Replaces the frame source of a windowed run (the window module installs one): returns the
    // seconds the next frame lasted, waiting as the target frame rate asks.
    static void SetFrameClock(std::function<double()> clock);

    // The folder of the game's own content (assets/), as built in.
    static std::string GameAssetsDir();
    static std::string GeneratedAssetsDir();
};

}  // namespace engine
