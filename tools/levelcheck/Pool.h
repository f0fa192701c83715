#pragma once
// Runs attempts in worker processes, several at once: the engine keeps its state in globals, so every
// worker is a process of its own (forked from a parent that never starts the engine), sets the engine
// up once and plays a share of the attempts, each from a fresh load.
#include <string>
#include <vector>

#include "tools/levelcheck/LevelRun.h"

namespace levelcheck {

struct PoolOptions {
    int jobs = 1;
    std::string workDir;        // each worker's data folder and result file live below it
    std::string assetsOverlay;  // "" for the game's own assets
};

// Results in the order of `specs`. A worker that dies leaves its attempts with loaded == false and
// outcome "error".
std::vector<AttemptResult> RunAttempts(const std::vector<AttemptSpec>& specs, const PoolOptions& options);

}  // namespace levelcheck
