#include "tools/levelcheck/Pool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace levelcheck {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json ToJson(const AttemptResult& r) {
    json strokes = json::array();
    for (const StrokeRecord& s : r.strokes) strokes.push_back({s.upFrame, s.threw, s.handX, s.handY, s.angleDeg});
    return {{"loaded", r.loaded},   {"outcome", r.outcome},       {"stars", r.stars},         {"shots", r.shots},
            {"enemies", r.enemies}, {"killed", r.enemiesKilled},  {"heroDead", r.heroDead},   {"hostageDead", r.hostageDead},
            {"frames", r.frames},   {"angles", r.releaseAngles},  {"strokes", strokes},
            {"clock", {{"moving", r.clock.movingBlocks}, {"rotating", r.clock.rotatingBlocks}, {"lasers", r.clock.laserCycles}}}};
}

AttemptResult FromJson(const json& j) {
    AttemptResult r;
    r.loaded = j.value("loaded", false);
    r.outcome = j.value("outcome", "");
    r.stars = j.value("stars", 0);
    r.shots = j.value("shots", 0);
    r.enemies = j.value("enemies", 0);
    r.enemiesKilled = j.value("killed", 0);
    r.heroDead = j.value("heroDead", false);
    r.hostageDead = j.value("hostageDead", false);
    r.frames = j.value("frames", 0LL);
    if (j.contains("angles")) r.releaseAngles = j["angles"].get<std::vector<double>>();
    if (j.contains("strokes"))
        for (const json& s : j["strokes"]) {
            StrokeRecord rec;
            rec.upFrame = s[0].get<long long>();
            rec.threw = s[1].get<bool>();
            rec.handX = s[2].get<float>();
            rec.handY = s[3].get<float>();
            rec.angleDeg = s[4].get<double>();
            r.strokes.push_back(rec);
        }
    if (const auto c = j.find("clock"); c != j.end() && c->is_object()) {
        r.clock.movingBlocks = c->value("moving", 0);
        r.clock.rotatingBlocks = c->value("rotating", 0);
        if (c->contains("lasers")) r.clock.laserCycles = (*c)["lasers"].get<std::vector<double>>();
    }
    return r;
}

// The worker's side: the engine set up once, then one attempt after another, one JSON line each.
[[noreturn]] void Work(const std::vector<AttemptSpec>& specs, size_t first, size_t last, const fs::path& dir,
                       const std::string& overlay) {
    std::error_code ec;
    fs::create_directories(dir / "data", ec);
    std::string error;
    std::ofstream out(dir / "results.jsonl");
    if (!InitProcess((dir / "data").string(), overlay, error)) {
        std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
        _exit(3);
    }
    for (size_t i = first; i < last; ++i) out << ToJson(RunAttempt(specs[i])).dump() << "\n" << std::flush;
    out.close();
    // The engine's teardown is of no use to a worker about to end; skip the static destructors too.
    _exit(0);
}

}  // namespace

std::vector<AttemptResult> RunAttempts(const std::vector<AttemptSpec>& specs, const PoolOptions& options) {
    std::vector<AttemptResult> results(specs.size());
    if (specs.empty()) return results;
    const size_t jobs = static_cast<size_t>(std::max(1, options.jobs));
    // Several chunks per worker so that the slow ones even out; each chunk pays one engine start-up.
    const size_t chunk = std::clamp<size_t>(specs.size() / (jobs * 4) + 1, 1, 60);

    struct Chunk {
        size_t first, last;
        fs::path dir;
    };
    std::vector<Chunk> chunks;
    for (size_t i = 0; i < specs.size(); i += chunk) {
        const size_t n = chunks.size();
        chunks.push_back({i, std::min(specs.size(), i + chunk), fs::path(options.workDir) / ("chunk" + std::to_string(n))});
    }

    std::fflush(nullptr);
    std::map<pid_t, size_t> running;
    size_t next = 0;
    auto collect = [&](size_t c) {
        std::ifstream in(chunks[c].dir / "results.jsonl");
        size_t i = chunks[c].first;
        for (std::string line; i < chunks[c].last && std::getline(in, line); ++i) {
            const json j = json::parse(line, nullptr, false);
            if (!j.is_discarded()) results[i] = FromJson(j);
        }
        for (; i < chunks[c].last; ++i) results[i].outcome = "error";
        std::error_code ec;
        fs::remove_all(chunks[c].dir, ec);
    };
    while (next < chunks.size() || !running.empty()) {
        while (next < chunks.size() && running.size() < jobs) {
            const pid_t pid = fork();
            if (pid == 0) Work(specs, chunks[next].first, chunks[next].last, chunks[next].dir, options.assetsOverlay);
            if (pid < 0) {
                std::perror("levelcheck: fork");
                for (size_t i = chunks[next].first; i < chunks[next].last; ++i) results[i].outcome = "error";
                ++next;
                continue;
            }
            running[pid] = next++;
        }
        int status = 0;
        const pid_t done = wait(&status);
        if (done < 0) break;
        auto it = running.find(done);
        if (it == running.end()) continue;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "levelcheck: a worker stopped abnormally (status %d); its unfinished attempts count as errors\n", status);
        collect(it->second);
        running.erase(it);
    }
    return results;
}

}  // namespace levelcheck
