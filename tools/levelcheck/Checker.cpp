/*
 * Searches each level for winning throws through a pool of workers and turns the findings into
 * reports, a text table and JSON. Check builds one LevelCheck per target; its callbacks carry the
 * level from a probe through a sweep of single throws to script nudges and searches for a second
 * and third shot. Results are matched to attempts by index, so the order in which specs are built
 * matters in every phase. Each LevelCheck writes into its own report, and the flags are set only
 * after the pool has run. Table and ToJson then read the finished reports.
 */
#include "tools/levelcheck/Checker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/input/InputScript.h"
#include "tools/levelcheck/Pool.h"

namespace levelcheck {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The release frame of a generated first throw that goes as soon as it can.
constexpr long long FirstRelease(::Hero hero) { return kFirstPressFrame + HoldFrames(hero); }

// Pulls given in the config replace the hero's own list for both heroes, so a sweep runs once per
// configured pull even where the pull makes no difference.
std::vector<double> Pulls(const LevelTarget& t, const CheckConfig& c) {
    if (!c.pulls.empty()) return c.pulls;
    // Duskhand's throw does not depend on the pull; Voltclad's force does (capped at 3 units).
    if (t.hero == ::Hero::Voltclad) return {1.2, 2.1, 3.0};
    return {2.5};
}

// Directions from 0 up to but not including 360; a step of 90 gives 0, 90, 180, 270. A step of
// zero or less would never end the loop, so it becomes 1.
std::vector<double> Angles(double step) {
    std::vector<double> out;
    if (step <= 0) step = 1;
    // The small margin keeps a sum that lands just under 360 from adding a second copy of
    // direction 0. Rounding to thousandths hides the drift of repeated addition, which would
    // otherwise show in the reported angles.
    for (double a = 0; a < 360 - 1e-9; a += step) out.push_back(std::round(a * 1000) / 1000);
    return out;
}

// The shorter way round the circle, from 0 to 180: for 359 and 1 the difference is 358, so the gap
// is 2.
double AngleGap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// Every attempt of a level starts from this, so they all share hero, level and seed and differ
// only in what is thrown or played.
AttemptSpec Base(const LevelTarget& t, const CheckConfig& c) {
    AttemptSpec s;
    s.hero = t.hero;
    s.level = t.level;
    s.seed = c.seed;
    return s;
}

// A plan already tried, with the score its attempt got. Plans hold at least one shot, which Beam
// relies on when it compares last shots.
struct Candidate {
    std::vector<Shot> shots;
    int score = 0;
};

// The `beam` best plans by score, no two of them with their last shots closer than `minGap` degrees
// (with the same pull and moment).
std::vector<Candidate> Beam(std::vector<Candidate> all, int beam, double minGap) {
    // A stable sort leaves plans of equal score in the order they were tried, so the same results
    // give the same beam each time.
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<Candidate> out;
    for (const Candidate& c : all) {
        if (static_cast<int>(out.size()) >= beam) break;
        if (c.score < 0) continue;  // a plan that already lost leads nowhere
        bool near = false;
        // Compared only with plans already kept, which score at least as high, so of two near
        // neighbours the better one survives.
        for (const Candidate& o : out) {
            if (o.shots.size() != c.shots.size()) continue;
            bool samePrefix = true;
            // Compares every shot but the last. For single-shot plans the loop never runs and
            // samePrefix stays true, so only pull, moment and angle of that one shot decide.
            for (size_t i = 0; i + 1 < c.shots.size(); ++i)
                samePrefix = samePrefix && o.shots[i].angleDeg == c.shots[i].angleDeg && o.shots[i].pull == c.shots[i].pull &&
                             o.shots[i].releaseFrame == c.shots[i].releaseFrame;
            const Shot& x = o.shots.back();
            const Shot& y = c.shots.back();
            // With minGap 5, a kept shot at 10 degrees shuts out one at 14 with the same pull and
            // moment, but not one at 15. A different pull or moment keeps both, however close the
            // angles.
            if (samePrefix && x.pull == y.pull && x.releaseFrame == y.releaseFrame && AngleGap(x.angleDeg, y.angleDeg) < minGap) near = true;
        }
        if (!near) out.push_back(c);
    }
    return out;
}

// Each plan followed by one more shot at every pull and search direction, appended to `out`.
void AppendNextShots(const std::vector<Candidate>& plans, const LevelTarget& t, const CheckConfig& c, std::vector<AttemptSpec>& out) {
    // Grows as plans times pulls times directions: 4 plans, 3 pulls and a 10 degree step make 4 *
    // 3 * 36 = 432 attempts.
    for (const Candidate& plan : plans)
        for (double pull : Pulls(t, c))
            for (double angle : Angles(c.searchStepDeg)) {
                AttemptSpec s = Base(t, c);
                s.shots = plan.shots;
                // The added shot carries -1 instead of a release frame, the value ReleaseMoments
                // also uses when no moment is chosen. Earlier shots keep the frames they were
                // tried with.
                s.shots.push_back(Shot{angle, pull, -1});
                out.push_back(s);
            }
}

// The format must take exactly one double. Output beyond 63 characters is cut.
std::string Fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// "12-18, 40" from the directions that win, runs joined when they are one step apart.
std::string Ranges(const std::map<double, bool>& wins, double step) {
    // Relies on the map handing out directions in rising order. A run across north is not joined:
    // wins at 358, 0 and 2 with step 2 read "0-2, 358".
    std::string out;
    // Directions are never negative, so -1 can stand for "no run open".
    double start = -1, last = -1;
    auto flush = [&] {
        if (start < 0) return;
        out += (out.empty() ? "" : ", ") + Fmt("%g", start) + (last > start ? "-" + Fmt("%g", last) : "");
    };
    for (const auto& [a, w] : wins) {
        if (!w) continue;
        // With step 2, a win at 14 after 12 extends the run, while 40 after 18 closes it and opens
        // a new one. The margin absorbs rounding in fractional steps.
        if (start >= 0 && a - last <= step + 1e-6) {
            last = a;
            continue;
        }
        flush();
        start = last = a;
    }
    // The last run has no later win to close it, so it is written here; with no wins at all this
    // adds nothing and the text stays empty.
    flush();
    return out;
}

// One small change to a script's throws: degrees added to the direction, frames added to the
// release, and units added to the pull. A zero leaves that part as it was.
struct Nudge {
    std::string name;
    double turn = 0;
    long long shift = 0;
    double pull = 0;
};

}  // namespace

// Twice the longest cycle by absolute value, so cycles of 1.5 and -2 give 4. Without lasers it is
// 0 and has no effect on the spacing in ReleaseMoments.
double LevelTarget::laserPeriod() const {
    double period = 0;
    for (double cycle : clock.laserCycles) period = std::max(period, 2 * std::fabs(cycle));
    return period;
}

std::string LevelTarget::timedBy() const {
    const bool blocks = clock.movingBlocks > 0 || clock.rotatingBlocks > 0;
    const bool laser = !clock.laserCycles.empty();
    return blocks && laser ? "both" : blocks ? "blocks" : laser ? "laser" : "no";
}

// Release frames for the first throw. With 4 moments, a configured step of 0.5 s and a laser
// period of 4 s, the step becomes max(0.5, 4 / 4) = 1 s, so throws go 0, 60, 120 and 180 frames
// after the earliest release. An untimed level gets the single entry -1, since waiting changes
// nothing there.
std::vector<long long> ReleaseMoments(const LevelTarget& t, const CheckConfig& c) {
    if (!t.timed() || c.moments <= 1) return {-1};
    // The moments of a laser level reach across its whole cycle, so that some fall in each phase.
    const double step = std::max(c.momentStepSeconds, t.laserPeriod() / c.moments);
    std::vector<long long> out;
    for (int m = 0; m < c.moments; ++m) out.push_back(FirstRelease(t.hero) + std::llround(m * step * 60));
    return out;
}

// Each stroke of a script as the game took it: where the aim started, the direction it pointed and, for
// Voltclad, the force, at the release (what a designer needs to re-aim a stroke from another hand).
static json ScriptStrokesJson(const std::vector<StrokeRecord>& strokes) {
    json out = json::array();
    for (const StrokeRecord& s : strokes) {
        json j = {{"upFrame", s.upFrame}, {"threw", s.threw}, {"hand", {s.handX, s.handY}}, {"angleDeg", s.angleDeg}};
        // Strokes without a positive force leave the key out, so a reader must treat "force" as
        // optional.
        if (s.force > 0) j["force"] = s.force;
        out.push_back(j);
    }
    return out;
}

// The largest share of single throws that may win before Flag calls the level too easy. Levels up
// to 5 get 1.0, which is no limit in practice, 6 to 20 get 0.10, and 21 onwards 0.03.
double ShareLimit(int level) {
    if (level > 20) return 0.03;
    if (level > 5) return 0.10;
    return 1.0;
}

// Failures come back in the error field instead of as exceptions. Hero, level and file are filled
// in first, so a report on an unreadable level still says which one it was.
LevelTarget ReadTarget(const std::string& file, ::Hero hero, int level, const std::string& scriptsDir) {
    LevelTarget t;
    t.hero = hero;
    t.level = level;
    t.file = file;
    std::ifstream in(file);
    if (!in) {
        t.error = "cannot read " + file;
        return t;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // The false turns off exceptions: malformed text yields a discarded value, which the next
    // check catches together with valid JSON that is not an object.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        t.error = file + ": not a JSON object";
        return t;
    }
    if (j.contains("components") && j["components"].is_array())
        for (const json& c : j["components"])
            if (c.is_object() && c.value("type", "") == "Level") {
                // A count missing from the component reads as 0. A maxShoot of 0 or 1 also keeps
                // the search from trying second and third shots.
                t.maxShoot = c.value("maxShoot", 0);
                t.minShoot3Stars = c.value("minShoot3Stars", 0);
            }
    const fs::path script = fs::path(scriptsDir) / ToString(hero) / ("Level" + std::to_string(level) + ".input.json");
    // A missing script is no error here; scriptFile stays empty, and Flag reports it when scripts
    // are checked.
    if (fs::exists(script)) t.scriptFile = script.string();
    return t;
}

namespace {
// Priorities of the pool's batches: a level's later phases go out before other levels' sweeps, so that
// the search and the nudges of a level start as soon as its sweep is in and nothing is left for the end.
constexpr int kProbePriority = 3, kThirdShotPriority = 2, kSecondPriority = 1, kSweepPriority = 0;

// One level through its phases: loaded once for what in it moves or cycles; every single throw and the
// script as it stands; the nudged scripts and a second shot after the best first throws where one is
// not enough; a third shot after the best pairs. Each phase is queued as soon as the level's previous
// one is in.
class LevelCheck {
public:
    // Takes its own copy of the target but only refers to the report, config and pool, so those
    // must outlive this object.
    LevelCheck(LevelTarget target, LevelReport& report, const CheckConfig& config, Pool& pool)
        : t_(std::move(target)), rep_(report), c_(config), pool_(pool) {}

    // Only queues the probe; the rest follows from its callback. A target with a read error queues
    // nothing, and its report holds just the target until Flag runs.
    void Start() {
        rep_.target = t_;
        if (!t_.error.empty()) return;
        AttemptSpec s = Base(t_, c_);
        s.probe = true;
        // The callbacks capture this, so the object must stay at the same address until the pool
        // has finished.
        pool_.Submit({s}, kProbePriority, [this](std::vector<AttemptResult> r) {
            t_.clock = r[0].clock;
            // The report holds a copy of the target, so it is refreshed once the clock is known.
            // Sweep must come after, because the release moments depend on that clock.
            rep_.target = t_;
            Sweep();
        });
    }

    // The flags, once every phase is in.
    void Flag() {
        if (!t_.error.empty()) {
            rep_.flags.push_back("load error");
            return;
        }
        if (rep_.share() > ShareLimit(t_.level)) rep_.flags.push_back("too easy");
        if (c_.checkScripts) {
            // At most one script flag is given: fragile is considered only for a script that wins
            // as it stands.
            if (!rep_.hasScript) rep_.flags.push_back("no script");
            else if (!rep_.scriptWins) rep_.flags.push_back("script fails");
            else if (rep_.nudgesWon < rep_.nudges) rep_.flags.push_back("fragile");
        }
    }

private:
    void Say(const std::string& what) const {
        if (c_.verbose) std::fprintf(stderr, "levelcheck: %s %d: %s\n", ToString(t_.hero).c_str(), t_.level, what.c_str());
    }

    // ---- every single throw, and the script as it stands
    void Sweep() {
        // Single throws go in first and the script, if any, last. SweepDone depends on this
        // layout.
        std::vector<AttemptSpec> specs;
        for (long long moment : ReleaseMoments(t_, c_))
            for (double pull : Pulls(t_, c_))
                for (double angle : Angles(c_.sweepStepDeg)) {
                    AttemptSpec s = Base(t_, c_);
                    s.shots = {Shot{angle, pull, moment}};
                    specs.push_back(s);
                }
        // Marks where the single throws end; the script's result, when there is one, sits at
        // exactly this index.
        singles_ = specs.size();
        if (c_.checkScripts && !t_.scriptFile.empty()) {
            std::string error;
            script_ = engine::InputScript::LoadFile(t_.scriptFile, error);
            // Set before the script is known to parse, so a file that exists but cannot be read is
            // not flagged as missing.
            rep_.hasScript = true;
            if (!script_) {
                rep_.scriptOutcome = "unreadable";
                std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
            } else {
                AttemptSpec s = Base(t_, c_);
                s.script = script_;
                specs.push_back(s);
            }
        }
        Say("sweep, " + std::to_string(specs.size()) + " attempts");
        // The pool takes one list and the callback keeps the other, because the results have to be
        // paired with their specs again by index.
        std::vector<AttemptSpec> sent = specs;
        pool_.Submit(std::move(sent), kSweepPriority,
                     [this, specs = std::move(specs)](std::vector<AttemptResult> r) { SweepDone(specs, r); });
    }

    // Tallies the single throws, then builds the next batch: nudged scripts first, second shots
    // after them.
    void SweepDone(const std::vector<AttemptSpec>& specs, const std::vector<AttemptResult>& results) {
        std::map<double, bool> directionWins;
        std::vector<Candidate> firsts;
        bool loaded = false;
        for (size_t k = 0; k < singles_; ++k) {
            const AttemptResult& r = results[k];
            loaded = loaded || r.loaded;
            ++rep_.singleAttempts;
            const double angle = specs[k].shots[0].angleDeg;
            // A direction counts as winning if any pull or moment wins with it, so
            // winningDirections can be smaller than singleWins.
            directionWins[angle] = directionWins[angle] || r.win();
            if (r.win()) ++rep_.singleWins;
            // The widest gap seen between the direction asked for and the one the first throw
            // really took. Attempts that released nothing are left out.
            if (!r.releaseAngles.empty()) rep_.aimError = std::max(rep_.aimError, AngleGap(r.releaseAngles[0], angle));
            firsts.push_back({specs[k].shots, r.score()});
        }
        // One attempt that loaded is enough to go on. If none did, the level ends here, without
        // script results or further phases.
        if (!loaded) {
            rep_.flags.push_back("load error");
            return;
        }
        rep_.directions = static_cast<int>(directionWins.size());
        for (const auto& [a, w] : directionWins) rep_.winningDirections += w;
        rep_.winningAngles = Ranges(directionWins, c_.sweepStepDeg);
        if (rep_.singleWins > 0) {
            rep_.fewestShots = 1;
            rep_.searchBound = 1;
            for (size_t k = 0; k < singles_; ++k)
                if (results[k].win()) {
                    // The first win in sweep order is the example given: earliest moment, then
                    // first pull, then smallest angle.
                    rep_.fewestShotsAngles = std::vector<double>{specs[k].shots[0].angleDeg};
                    break;
                }
        }

        // ---- the nudged scripts, and a second shot after the best first throws where one is not enough
        std::vector<AttemptSpec> specs2;
        // Both conditions matter: the script must have parsed, and a result must exist beyond the
        // single throws.
        if (script_ && results.size() > singles_) {
            const AttemptResult& r = results[singles_];
            rep_.scriptOutcome = r.outcome.empty() ? "undecided" : r.outcome;
            rep_.scriptStars = r.stars;
            rep_.scriptStrokes = r.strokes;
            // Stricter than a plain win: a script that wins with two stars still counts as
            // failing.
            rep_.scriptWins = r.win() && r.stars == 3;
            std::vector<int> throws;
            std::vector<std::pair<float, float>> hands;
            // Hand positions are recorded for every stroke, but only strokes that threw are
            // nudged. The throws list holds stroke indices, so it can have gaps, such as 0 and 2
            // when stroke 1 threw nothing.
            for (size_t s = 0; s < r.strokes.size(); ++s) {
                hands.emplace_back(r.strokes[s].handX, r.strokes[s].handY);
                if (r.strokes[s].threw) throws.push_back(static_cast<int>(s));
            }
            std::vector<Nudge> kinds = {{"turned +1°", 1, 0, 0}, {"turned -1°", -1, 0, 0}, {"2 frames later", 0, 2, 0}, {"2 frames earlier", 0, -2, 0}};
            if (t_.hero == ::Hero::Voltclad) {
                kinds.push_back({"pull +0.1", 0, 0, 0.1});
                kinds.push_back({"pull -0.1", 0, 0, -0.1});
            }
            // Each kind is applied to all throws together and, where there are several, to each
            // alone. Throws at strokes 0 and 2 give the groups {0, 2}, {0} and {2}, so four kinds
            // make 12 attempts and Voltclad's six make 18. A script that threw nothing gets none.
            for (const Nudge& n : kinds) {
                std::vector<std::vector<int>> groups;
                if (!throws.empty()) groups.push_back(throws);
                if (throws.size() > 1)
                    for (int s : throws) groups.push_back({s});
                for (const auto& g : groups) {
                    // Counts throws from 1, not strokes: with throws at strokes 0 and 2, stroke 2
                    // is throw 2. The 0 for a group of several is never printed.
                    const size_t throwNumber = g.size() == 1 ? static_cast<size_t>(std::find(throws.begin(), throws.end(), g[0]) - throws.begin()) + 1 : 0;
                    AttemptSpec s = Base(t_, c_);
                    s.script = script_;
                    // The nudged run is given the hand positions of the unchanged run alongside
                    // the script.
                    s.strokeHands = hands;
                    for (int stroke : g) s.nudges.push_back({stroke, n.turn, n.shift, n.pull});
                    std::string name = n.name;
                    if (g.size() == 1 && throws.size() > 1) name += " (throw " + std::to_string(throwNumber) + ")";
                    else if (throws.size() > 1) name += " (every throw)";
                    // Pushed in step with specs2, so a name and its attempt share an index;
                    // SecondDone uses that to name the failures.
                    nudgeNames_.push_back(name);
                    specs2.push_back(s);
                }
            }
        }
        // Taken before second shots are appended, this is the border between the two kinds of
        // attempt in the batch.
        const size_t nudges = specs2.size();
        // Longer plans are tried only when no single throw won, and only if both the config and
        // the level allow two shots.
        if (!rep_.fewestShots && c_.maxSearchShots >= 2 && t_.maxShoot >= 2) {
            AppendNextShots(Beam(firsts, c_.beam, c_.searchStepDeg), t_, c_, specs2);
            rep_.searchBound = 2;
        }
        if (!specs2.empty()) Say("nudges and a second shot, " + std::to_string(specs2.size()) + " attempts");
        std::vector<AttemptSpec> sent = specs2;
        pool_.Submit(std::move(sent), kSecondPriority,
                     [this, nudges, specs2 = std::move(specs2)](std::vector<AttemptResult> r) { SecondDone(specs2, nudges, r); });
    }

    void SecondDone(const std::vector<AttemptSpec>& specs2, size_t nudges, const std::vector<AttemptResult>& results2) {
        for (size_t k = 0; k < nudges; ++k) {
            ++rep_.nudges;
            // Any win will do for a nudged script, whatever its stars, while the script itself
            // needs three.
            if (results2[k].win()) ++rep_.nudgesWon;
            else rep_.failedNudges.push_back(nudgeNames_[k] + ": " + (results2[k].outcome.empty() ? "undecided" : results2[k].outcome));
        }
        if (specs2.size() == nudges) return;
        std::vector<Candidate> pairs;
        for (size_t k = nudges; k < specs2.size(); ++k) {
            // Only the first winning pair is recorded. The loop still runs on to collect pairs,
            // though they are used only if none of them won.
            if (results2[k].win() && !rep_.fewestShots) {
                rep_.fewestShots = 2;
                std::vector<double> a;
                for (const Shot& s : specs2[k].shots) a.push_back(s.angleDeg);
                rep_.fewestShotsAngles = a;
            }
            pairs.push_back({specs2[k].shots, results2[k].score()});
        }
        // A found pair ends the search, as a third shot could not lower the count.
        if (rep_.fewestShots || c_.maxSearchShots < 3 || t_.maxShoot < 3) return;

        // ---- a third shot after the best pairs
        std::vector<AttemptSpec> specs3;
        AppendNextShots(Beam(pairs, c_.beam, c_.searchStepDeg), t_, c_, specs3);
        rep_.searchBound = 3;
        Say("a third shot, " + std::to_string(specs3.size()) + " attempts");
        std::vector<AttemptSpec> sent = specs3;
        pool_.Submit(std::move(sent), kThirdShotPriority, [this, specs3 = std::move(specs3)](std::vector<AttemptResult> r) {
            // Stops at the first winning triple. If there is none, fewestShots stays empty and
            // searchBound alone tells how far the search went.
            for (size_t k = 0; k < specs3.size() && !rep_.fewestShots; ++k)
                if (r[k].win()) {
                    rep_.fewestShots = 3;
                    std::vector<double> a;
                    for (const Shot& s : specs3[k].shots) a.push_back(s.angleDeg);
                    rep_.fewestShotsAngles = a;
                }
        });
    }

    // The level's own copy, completed with the clock when the probe returns.
    LevelTarget t_;
    LevelReport& rep_;
    const CheckConfig& c_;
    Pool& pool_;
    size_t singles_ = 0;
    std::optional<std::vector<engine::InputScriptEvent>> script_;
    // Labels of the nudged attempts, in the order they stand at the front of the second batch.
    std::vector<std::string> nudgeNames_;
};
}  // namespace

std::vector<LevelReport> Check(const std::vector<LevelTarget>& targets, const CheckConfig& config) {
    Pool pool(PoolOptions{config.jobs, config.workDir, config.assetsOverlay});
    // Sized once up front: each LevelCheck holds a reference to its element, which growing the
    // vector would invalidate.
    std::vector<LevelReport> reports(targets.size());
    std::vector<std::unique_ptr<LevelCheck>> levels;
    for (size_t i = 0; i < targets.size(); ++i) levels.push_back(std::make_unique<LevelCheck>(targets[i], reports[i], config, pool));
    // Every level's probe is queued before the pool runs, so the levels share the workers instead
    // of going one after another.
    for (auto& level : levels) level->Start();
    pool.Run();
    // Flags compare finished totals, so they wait until Run has returned.
    for (auto& level : levels) level->Flag();
    if (config.verbose) {
        const PoolStats st = pool.stats();
        // At least 1, so that the averages below do not divide by zero when nothing was attempted.
        const double n = static_cast<double>(std::max<size_t>(1, st.attempts));
        std::fprintf(stderr,
                     "levelcheck: %zu attempts (%zu errors) in %zu workers, %.1f CPU-s in attempts; per attempt %.1f frames, "
                     "%.2f ms CPU: %.2f ms to the main scene, %.2f ms to the level loaded\n",
                     st.attempts, st.errors, st.workersStarted, st.cpuMs / 1000, static_cast<double>(st.frames) / n, st.cpuMs / n,
                     st.mainSceneCpuMs / n, st.loaded ? st.loadCpuMs / static_cast<double>(st.loaded) : 0.0);
    }
    return reports;
}

// One row per level, followed by a line for each nudge that lost.
std::string Table(const std::vector<LevelReport>& reports) {
    std::ostringstream o;
    char line[512];
    std::snprintf(line, sizeof line, "%-10s %5s %6s %6s %13s %7s %6s %7s %-11s %7s  %s\n", "hero", "level", "timed", "shots",
                  "single wins", "share", "limit", "fewest", "script", "nudged", "flags");
    o << line;
    for (const LevelReport& r : reports) {
        const LevelTarget& t = r.target;
        const std::string shots = std::to_string(t.maxShoot) + "/" + std::to_string(t.minShoot3Stars);
        const std::string wins = std::to_string(r.singleWins) + "/" + std::to_string(r.singleAttempts);
        // Reads "2" when two shots were enough, ">2" when the search went to two without a win,
        // and "-" when no bound was set.
        const std::string fewest = r.fewestShots ? std::to_string(*r.fewestShots) : (r.searchBound ? ">" + std::to_string(r.searchBound) : "-");
        std::string script = "-";
        // Stars are shown only beside a win, as in "win 3*"; other outcomes stand alone.
        if (r.hasScript) script = r.scriptOutcome + (r.scriptOutcome == "win" ? " " + std::to_string(r.scriptStars) + "*" : "");
        const std::string nudged = r.nudges ? std::to_string(r.nudgesWon) + "/" + std::to_string(r.nudges) : "-";
        std::string flags;
        for (const std::string& f : r.flags) flags += (flags.empty() ? "" : ", ") + f;
        // A limit of 1 or more prints as "-", and 0.03 prints as "3%".
        const double limit = ShareLimit(t.level);
        std::snprintf(line, sizeof line, "%-10s %5d %6s %6s %13s %6.1f%% %6s %7s %-11s %7s  %s\n", ToString(t.hero).c_str(), t.level,
                      t.timedBy().c_str(), shots.c_str(), wins.c_str(), 100.0 * r.share(),
                      limit >= 1 ? "-" : Fmt("%.0f%%", 100 * limit).c_str(), fewest.c_str(), script.c_str(), nudged.c_str(), flags.c_str());
        o << line;
        for (const std::string& f : r.failedNudges) o << "             nudged script lost: " << f << "\n";
    }
    return o.str();
}

// Values that were not found, such as fewestShots or a level's script, are written as null so the
// keys are always there. The elapsed seconds come from the caller.
json ToJson(const std::vector<LevelReport>& reports, const CheckConfig& c, double seconds) {
    json levels = json::array();
    for (const LevelReport& r : reports) {
        const LevelTarget& t = r.target;
        json j = {{"hero", ToString(t.hero)},
                  {"level", t.level},
                  {"file", t.file},
                  {"timed", t.timed()},
                  {"timedBy", t.timedBy()},
                  {"laserCycles", t.clock.laserCycles},
                  {"maxShoot", t.maxShoot},
                  {"minShoot3Stars", t.minShoot3Stars},
                  {"singleAttempts", r.singleAttempts},
                  {"singleWins", r.singleWins},
                  {"singleShare", r.share()},
                  {"shareLimit", ShareLimit(t.level)},
                  {"directions", r.directions},
                  {"winningDirections", r.winningDirections},
                  {"winningAngles", r.winningAngles},
                  {"aimErrorDeg", r.aimError},
                  {"fewestShots", r.fewestShots ? json(*r.fewestShots) : json(nullptr)},
                  {"searchBound", r.searchBound},
                  {"fewestShotsAngles", r.fewestShotsAngles ? json(*r.fewestShotsAngles) : json(nullptr)},
                  {"script", r.hasScript ? json({{"outcome", r.scriptOutcome},
                                                 {"stars", r.scriptStars},
                                                 {"winsWithThreeStars", r.scriptWins},
                                                 {"nudges", r.nudges},
                                                 {"nudgesWon", r.nudgesWon},
                                                 {"failedNudges", r.failedNudges},
                                                 {"strokes", ScriptStrokesJson(r.scriptStrokes)}})
                                         : json(nullptr)},
                  {"flags", r.flags}};
        // The exception to that: "error" appears only for a level that could not be read, so its
        // presence marks the failure.
        if (!t.error.empty()) j["error"] = t.error;
        levels.push_back(j);
    }
    return {{"config",
             {{"sweepStepDeg", c.sweepStepDeg},
              {"pulls", c.pulls},
              {"moments", c.moments},
              {"momentStepSeconds", c.momentStepSeconds},
              {"beam", c.beam},
              {"searchStepDeg", c.searchStepDeg},
              {"maxSearchShots", c.maxSearchShots},
              {"seed", c.seed},
              {"jobs", c.jobs}}},
            {"seconds", seconds},
            {"levels", levels}};
}

}  // namespace levelcheck
