#include "tools/levelcheck/Pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>

#include <nlohmann/json.hpp>

namespace levelcheck {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json ResultJson(const AttemptResult& r) {
    json strokes = json::array();
    for (const StrokeRecord& s : r.strokes) strokes.push_back({s.upFrame, s.threw, s.handX, s.handY, s.angleDeg, s.force});
    return {{"loaded", r.loaded},   {"outcome", r.outcome},       {"stars", r.stars},         {"shots", r.shots},
            {"enemies", r.enemies}, {"killed", r.enemiesKilled},  {"heroDead", r.heroDead},   {"hostageDead", r.hostageDead},
            {"frames", r.frames},   {"angles", r.releaseAngles},  {"strokes", strokes},
            {"cpu", {r.cpuMs, r.mainSceneCpuMs, r.loadCpuMs}},
            {"clock", {{"moving", r.clock.movingBlocks}, {"rotating", r.clock.rotatingBlocks}, {"lasers", r.clock.laserCycles}}}};
}

AttemptResult ResultFromJson(const json& j) {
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
            if (s.size() > 5) rec.force = s[5].get<float>();
            r.strokes.push_back(rec);
        }
    if (const auto c = j.find("cpu"); c != j.end() && c->is_array() && c->size() == 3) {
        r.cpuMs = (*c)[0].get<double>();
        r.mainSceneCpuMs = (*c)[1].get<double>();
        r.loadCpuMs = (*c)[2].get<double>();
    }
    if (const auto c = j.find("clock"); c != j.end() && c->is_object()) {
        r.clock.movingBlocks = c->value("moving", 0);
        r.clock.rotatingBlocks = c->value("rotating", 0);
        if (c->contains("lasers")) r.clock.laserCycles = (*c)["lasers"].get<std::vector<double>>();
    }
    return r;
}

AttemptResult ErrorResult() {
    AttemptResult r;
    r.outcome = "error";
    return r;
}

// Writes all of `text`; false when the other end is gone.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads one line (without its newline) from `fd` through `buffer`; false at the end of the input.
bool ReadLine(int fd, std::string& buffer, std::string& line) {
    for (;;) {
        if (const size_t nl = buffer.find('\n'); nl != std::string::npos) {
            line = buffer.substr(0, nl);
            buffer.erase(0, nl + 1);
            return true;
        }
        char chunk[65536];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

constexpr const char* kReady = "ready";

// The worker's side: the engine set up once, then one attempt after another, a line in, a line out,
// until the parent closes its end.
[[noreturn]] void Work(int in, int out, const fs::path& dir, const std::string& overlay) {
    std::error_code ec;
    fs::create_directories(dir / "data", ec);
    std::string error;
    if (!InitProcess((dir / "data").string(), overlay, error)) {
        std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
        _exit(3);
    }
    if (!WriteAll(out, std::string(kReady) + "\n")) _exit(0);
    std::string buffer, line;
    while (ReadLine(in, buffer, line)) {
        AttemptSpec spec;
        const std::string result = DecodeSpec(line, spec) ? EncodeResult(RunAttempt(spec)) : EncodeResult(ErrorResult());
        if (!WriteAll(out, result + "\n")) break;
    }
    // The engine's teardown is of no use to a worker about to end; skip the static destructors too.
    _exit(0);
}

}  // namespace

std::string EncodeSpec(const AttemptSpec& s) {
    json shots = json::array();
    for (const Shot& shot : s.shots) shots.push_back({shot.angleDeg, shot.pull, shot.releaseFrame});
    json j = {{"hero", static_cast<int>(s.hero)}, {"level", s.level}, {"seed", s.seed}, {"shots", shots}, {"probe", s.probe}};
    if (s.script) {
        json events = json::array();
        for (const engine::InputScriptEvent& e : *s.script)
            events.push_back({e.frame, static_cast<int>(e.phase), e.world, e.point.x, e.point.y});
        j["script"] = events;
    }
    json nudges = json::array();
    for (const StrokeNudge& n : s.nudges) nudges.push_back({n.stroke, n.turnDeg, n.shiftFrames, n.pullDelta});
    j["nudges"] = nudges;
    json hands = json::array();
    for (const auto& [x, y] : s.strokeHands) hands.push_back({x, y});
    j["hands"] = hands;
    return j.dump();
}

bool DecodeSpec(const std::string& line, AttemptSpec& s) {
    const json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    try {
        s = AttemptSpec{};
        s.hero = static_cast<::Hero>(j.at("hero").get<int>());
        s.level = j.at("level").get<int>();
        s.seed = j.at("seed").get<uint64_t>();
        s.probe = j.at("probe").get<bool>();
        for (const json& shot : j.at("shots")) s.shots.push_back(Shot{shot[0].get<double>(), shot[1].get<double>(), shot[2].get<long long>()});
        if (const auto it = j.find("script"); it != j.end()) {
            std::vector<engine::InputScriptEvent> events;
            for (const json& e : *it) {
                engine::InputScriptEvent ev;
                ev.frame = e[0].get<long long>();
                ev.phase = static_cast<engine::PointerPhase>(e[1].get<int>());
                ev.world = e[2].get<bool>();
                ev.point = engine::Vector2(e[3].get<float>(), e[4].get<float>());
                events.push_back(ev);
            }
            s.script = std::move(events);
        }
        for (const json& n : j.at("nudges"))
            s.nudges.push_back(StrokeNudge{n[0].get<int>(), n[1].get<double>(), n[2].get<long long>(), n[3].get<double>()});
        for (const json& h : j.at("hands")) s.strokeHands.emplace_back(h[0].get<float>(), h[1].get<float>());
    } catch (const json::exception&) {
        return false;
    }
    return true;
}

std::string EncodeResult(const AttemptResult& r) { return ResultJson(r).dump(); }

bool DecodeResult(const std::string& line, AttemptResult& r) {
    const json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    try {
        r = ResultFromJson(j);
    } catch (const json::exception&) {
        return false;
    }
    return true;
}

struct Pool::Impl {
    struct Batch {
        std::vector<AttemptSpec> specs;
        std::vector<AttemptResult> results;
        int priority = 0;
        size_t next = 0;                // first attempt not handed out yet
        std::vector<size_t> returned;   // handed out to a worker that ended before it started them
        size_t done = 0;                // attempts with a result
        Done onDone;
        bool waiting() const { return next < specs.size() || !returned.empty(); }
    };
    struct Sent {
        std::shared_ptr<Batch> batch;
        size_t index = 0;
    };
    struct Worker {
        pid_t pid = -1;
        int in = -1;   // the parent writes attempts here
        int out = -1;  // and reads results here
        std::string buffer;
        bool ready = false;   // the engine is set up
        std::deque<Sent> sent;  // the attempt it plays, then the one it plays next
        size_t number = 0;    // its folder below the work folder
    };

    PoolOptions options;
    std::vector<std::shared_ptr<Batch>> batches;  // with attempts not all done
    std::vector<Worker> workers;
    size_t submitted = 0;
    size_t spawned = 0;
    PoolStats stats;
    bool spawnFailed = false;  // a worker could not set the engine up: none is started again

    bool Spawn(Worker& w) {
        int toWorker[2], fromWorker[2];
        if (pipe2(toWorker, O_CLOEXEC) != 0) return false;
        if (pipe2(fromWorker, O_CLOEXEC) != 0) {
            close(toWorker[0]);
            close(toWorker[1]);
            return false;
        }
        std::fflush(nullptr);
        w.number = spawned++;
        const fs::path dir = fs::path(options.workDir) / ("worker" + std::to_string(w.number));
        const pid_t pid = fork();
        if (pid == 0) {
            // Only this worker's own ends stay open here, so that every worker sees its input end.
            for (const Worker& other : workers) {
                if (other.in >= 0) close(other.in);
                if (other.out >= 0) close(other.out);
            }
            close(toWorker[1]);
            close(fromWorker[0]);
            Work(toWorker[0], fromWorker[1], dir, options.assetsOverlay);
        }
        close(toWorker[0]);
        close(fromWorker[1]);
        if (pid < 0) {
            std::perror("levelcheck: fork");
            close(toWorker[1]);
            close(fromWorker[0]);
            return false;
        }
        w.pid = pid;
        w.in = toWorker[1];
        w.out = fromWorker[0];
        w.buffer.clear();
        w.ready = false;
        w.sent.clear();
        return true;
    }

    void End(Worker& w) {
        if (w.in >= 0) close(w.in);
        if (w.out >= 0) close(w.out);
        w.in = w.out = -1;
        int status = 0;
        if (w.pid > 0) waitpid(w.pid, &status, 0);
        w.pid = -1;
        std::error_code ec;
        fs::remove_all(fs::path(options.workDir) / ("worker" + std::to_string(w.number)), ec);
    }

    // The batch whose attempts go out next: the highest priority, then the most attempts, then the first queued.
    std::shared_ptr<Batch> NextBatch() {
        std::shared_ptr<Batch> best;
        for (const auto& b : batches) {
            if (!b->waiting()) continue;
            if (!best || b->priority > best->priority || (b->priority == best->priority && b->specs.size() > best->specs.size()))
                best = b;
        }
        return best;
    }

    void Finish(const std::shared_ptr<Batch>& b, size_t index, AttemptResult result) {
        ++stats.attempts;
        if (result.outcome == "error") ++stats.errors;
        stats.frames += result.frames;
        stats.cpuMs += result.cpuMs;
        stats.mainSceneCpuMs += result.mainSceneCpuMs;
        if (result.loadCpuMs >= 0) {
            ++stats.loaded;
            stats.loadCpuMs += result.loadCpuMs;
        }
        b->results[index] = std::move(result);
        ++b->done;
        if (b->done < b->specs.size()) return;
        batches.erase(std::remove(batches.begin(), batches.end(), b), batches.end());
        if (b->onDone) b->onDone(std::move(b->results));
    }

    // A worker ended (it died, or could not start): the attempt it was playing counts as an error, the
    // one queued after it goes back to its batch, and another worker takes its place.
    void Lost(Worker& w, int status) {
        const bool wasReady = w.ready;
        std::deque<Sent> sent = std::move(w.sent);
        w.sent.clear();
        if (w.in >= 0) close(w.in);
        if (w.out >= 0) close(w.out);
        w.in = w.out = -1;
        w.pid = -1;
        if (!wasReady) spawnFailed = true;
        for (size_t k = 1; k < sent.size(); ++k) sent[k].batch->returned.push_back(sent[k].index);
        if (!sent.empty()) {
            std::fprintf(stderr, "levelcheck: a worker stopped abnormally (status %d); its attempt counts as an error\n", status);
            Finish(sent.front().batch, sent.front().index, ErrorResult());
        }
        if (!spawnFailed) Spawn(w);
    }

    // Keeps `kInFlight` attempts with the worker, so that it goes straight on to the next one while the
    // parent reads the result of the last (the parent may be slow to wake on a busy machine).
    static constexpr size_t kInFlight = 2;
    void Hand(Worker& w) {
        while (w.sent.size() < kInFlight) {
            std::shared_ptr<Batch> b = NextBatch();
            if (!b) return;
            size_t index = 0;
            if (!b->returned.empty()) {
                index = b->returned.back();
                b->returned.pop_back();
            } else {
                index = b->next++;
            }
            w.sent.push_back({b, index});
            // A worker gone already: the end of its output says so, and its attempts are counted then.
            if (!WriteAll(w.in, EncodeSpec(b->specs[index]) + "\n")) return;
        }
    }

    void Run() {
        // A worker that dies must not take the parent with it as the parent writes to it.
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, &previous);
        while (!batches.empty()) {
            // As many workers as asked for, or as attempts so far when there are fewer; they stay for
            // the pool's later batches.
            while (!spawnFailed && workers.size() < std::min<size_t>(std::max(1, options.jobs), submitted)) {
                Worker w;
                if (!Spawn(w)) {
                    spawnFailed = true;
                    break;
                }
                workers.push_back(std::move(w));
            }
            for (Worker& w : workers)
                if (w.pid > 0 && w.ready) Hand(w);
            std::vector<pollfd> fds;
            std::vector<size_t> owner;
            for (size_t i = 0; i < workers.size(); ++i)
                if (workers[i].pid > 0) {
                    fds.push_back({workers[i].out, POLLIN, 0});
                    owner.push_back(i);
                }
            if (fds.empty()) {
                // No worker can run: what is left counts as errors.
                std::fprintf(stderr, "levelcheck: no worker could start; the remaining attempts count as errors\n");
                while (!batches.empty()) {
                    std::shared_ptr<Batch> b = batches.front();
                    for (; !b->returned.empty(); b->returned.pop_back()) Finish(b, b->returned.back(), ErrorResult());
                    while (b->next < b->specs.size()) Finish(b, b->next++, ErrorResult());
                    if (!batches.empty() && batches.front() == b) batches.erase(batches.begin());  // nothing was in flight
                }
                break;
            }
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                std::perror("levelcheck: poll");
                break;
            }
            for (size_t k = 0; k < fds.size(); ++k) {
                if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Worker& w = workers[owner[k]];
                char chunk[65536];
                const ssize_t n = ::read(w.out, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    int status = 0;
                    waitpid(w.pid, &status, 0);
                    Lost(w, status);
                    continue;
                }
                w.buffer.append(chunk, static_cast<size_t>(n));
                for (size_t nl; (nl = w.buffer.find('\n')) != std::string::npos;) {
                    const std::string line = w.buffer.substr(0, nl);
                    w.buffer.erase(0, nl + 1);
                    if (!w.ready) {
                        w.ready = line == kReady;
                        continue;
                    }
                    if (w.sent.empty()) continue;
                    AttemptResult r;
                    if (!DecodeResult(line, r)) r = ErrorResult();
                    const Sent done = std::move(w.sent.front());
                    w.sent.pop_front();
                    Finish(done.batch, done.index, std::move(r));
                    // Straight on to the next attempt, without waiting for the others.
                    Hand(w);
                }
            }
        }
        sigaction(SIGPIPE, &previous, nullptr);
    }
};

Pool::Pool(const PoolOptions& options) : impl_(std::make_unique<Impl>()) { impl_->options = options; }

Pool::~Pool() {
    for (Impl::Worker& w : impl_->workers) impl_->End(w);
}

void Pool::Submit(std::vector<AttemptSpec> specs, int priority, Done done) {
    auto b = std::make_shared<Impl::Batch>();
    b->results.resize(specs.size());
    b->specs = std::move(specs);
    b->priority = priority;
    impl_->submitted += b->specs.size();
    b->onDone = std::move(done);
    if (b->specs.empty()) {
        if (b->onDone) b->onDone({});
        return;
    }
    impl_->batches.push_back(std::move(b));
}

void Pool::Run() { impl_->Run(); }

PoolStats Pool::stats() const {
    PoolStats s = impl_->stats;
    s.workersStarted = impl_->spawned;
    return s;
}

std::vector<AttemptResult> RunAttempts(const std::vector<AttemptSpec>& specs, const PoolOptions& options) {
    std::vector<AttemptResult> results(specs.size());
    Pool pool(options);
    pool.Submit(specs, 0, [&](std::vector<AttemptResult> r) { results = std::move(r); });
    pool.Run();
    return results;
}

}  // namespace levelcheck
