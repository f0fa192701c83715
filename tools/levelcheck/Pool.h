#pragma once
// Runs attempts in worker processes, several at once: the engine keeps its state in globals, so every
// worker is a process of its own (forked from a parent that never starts the engine). A worker sets the
// engine up once and lives as long as the pool, playing one attempt after another as the parent hands
// them out, each from a fresh load. Attempts go out one at a time to whichever worker is free, so no
// worker waits while work is left, whatever level or phase it belongs to.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/levelcheck/LevelRun.h"

namespace levelcheck {

struct PoolOptions {
    int jobs = 1;
    std::string workDir;        // each worker's data folder lives below it
    std::string assetsOverlay;  // "" for the game's own assets
};

// What the attempts so far cost, summed over them (CPU milliseconds in the workers).
struct PoolStats {
    size_t attempts = 0, errors = 0;
    size_t loaded = 0;           // attempts whose level loaded
    size_t workersStarted = 0;
    long long frames = 0;
    double cpuMs = 0;            // whole attempts
    double mainSceneCpuMs = 0;   // up to the main scene built
    double loadCpuMs = 0;        // up to the level loaded (attempts whose level loaded)
};

class Pool {
public:
    explicit Pool(const PoolOptions& options);
    ~Pool();  // ends the workers
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    using Done = std::function<void(std::vector<AttemptResult>)>;
    // Queues a batch of attempts; `done` runs in the parent, within Run, once every attempt of the
    // batch has its result (in the order of `specs`), and may queue further batches. Attempts of the
    // batch with the highest priority go out first; among equal priorities, the largest batch first.
    // An attempt whose worker dies gets loaded == false and outcome "error".
    void Submit(std::vector<AttemptSpec> specs, int priority, Done done);
    // Hands attempts out until every batch queued (also from within `done`) is done.
    void Run();

    PoolStats stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One batch: results in the order of `specs`.
std::vector<AttemptResult> RunAttempts(const std::vector<AttemptSpec>& specs, const PoolOptions& options);

// The lines a worker reads and writes (exposed for tests): an attempt and its result, one JSON line each.
std::string EncodeSpec(const AttemptSpec& spec);
bool DecodeSpec(const std::string& line, AttemptSpec& spec);
std::string EncodeResult(const AttemptResult& result);
bool DecodeResult(const std::string& line, AttemptResult& result);

}  // namespace levelcheck
