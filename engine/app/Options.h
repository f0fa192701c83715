#pragma once
// The command line (see README): every option the game takes, parsed once at start.
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct Options {
    bool headless = false;
    std::optional<long long> frames;
    std::string level;  // "HERO:N"
    std::string scene;
    std::string input;
    std::string stateOut;
    std::string screenshot;
    std::string dataDir;
    std::string assets;
    std::optional<unsigned long long> seed;
    double dt = 1.0 / 60.0;
    std::string log;
    bool help = false;

    // Parses argv; on a bad option returns nothing and sets error to the one line to print.
    static std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
};

}  // namespace engine
