// levelcheck: plays levels headless, many times each, and reports how hard they are and whether their
// scripts hold. See Usage() or README's "Level checker".
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/App.h"
#include "tools/levelcheck/Checker.h"

namespace fs = std::filesystem;
using levelcheck::CheckConfig;
using levelcheck::LevelTarget;

namespace {

// Printed to standard output with status 0 for --help, and to standard error with status 2 for an
// unknown option or a missing value. The defaults and the --fast figures are plain text here, so
// changing one in the code means changing it here too.
const char* Usage() {
    return "usage: levelcheck [options] [TARGET...]\n"
           "  TARGET    HERO (all its levels), HERO:N, HERO:N-M, or a level file .../<Hero>/Level<N>.json;\n"
           "            none: every level of every hero\n"
           "  --fast              the CI form: 10 degree sweep, 2 release moments, search beam 3 at 15 degrees\n"
           "  --step DEG          single-throw sweep step (default 1)\n"
           "  --pulls A,B,...     aim line lengths in world units (default: 2.5; Voltclad 1.2,2.1,3.0)\n"
           "  --moments N         release moments of a timed level's first throw (default 8)\n"
           "  --moment-step S     seconds between them (default 0.75)\n"
           "  --beam N            best plans kept for the next shot of the search (default 5)\n"
           "  --search-step DEG   direction step of the search (default 5)\n"
           "  --max-shots N       most shots the search tries (default 3)\n"
           "  --no-scripts        skip the input scripts\n"
           "  --scripts DIR       where <Hero>/Level<N>.input.json live (default: the source tree's tests/levels)\n"
           "  --assets DIR        content laid over the game's assets (a designer's working copy)\n"
           "  -j N, --jobs N      worker processes (default: $LEVELCHECK_JOBS, else the machine's cores)\n"
           "  --seed N            random seed of every attempt (default 1)\n"
           "  --json              print the report as JSON instead of the table\n"
           "  --json-out FILE     also write the JSON report to FILE\n"
           "  --strict            exit 1 when a level is flagged (too easy, fragile, script fails, no script)\n"
           "  --require-scripts   exit 1 when a level fails to load or its script does not win with 3 stars\n"
           "  -v                  progress on standard error\n";
}

// Appends the levels of one hero to `out` in ascending order, limited to `range` ("", "N" or
// "N-M"). On false, `error` says why and nothing has been appended.
bool ParseLevelsOf(const std::string& hero, std::vector<std::pair<::Hero, int>>& out, const std::string& range, std::string& error) {
    const auto h = ParseHero(hero);
    if (!h) {
        error = "unknown hero \"" + hero + "\"";
        return false;
    }
    const fs::path dir = fs::path(engine::App::GameAssetsDir()) / "Levels" / hero;
    // An empty range keeps these bounds, which take in every number from 1 to 1048576.
    int from = 1, to = 1 << 20;
    if (!range.empty()) {
        std::smatch m;
        static const std::regex r(R"((\d+)(?:-(\d+))?)");
        if (!std::regex_match(range, m, r)) {
            error = "expected HERO:N or HERO:N-M, got " + hero + ":" + range;
            return false;
        }
        from = std::stoi(m[1]);
        // A single number is a range of one: "3" gives 3 to 3, "2-5" gives 2 to 5. A reversed
        // "5-2" parses but matches no level, so it ends in the error below.
        to = m[2].matched ? std::stoi(m[2]) : from;
    }
    std::vector<int> found;
    static const std::regex name(R"(Level(\d+)\.json)");
    std::error_code ec;
    // With the error code passed in, a missing folder gives an empty loop instead of an exception.
    for (const auto& f : fs::directory_iterator(dir, ec)) {
        std::smatch m;
        const std::string file = f.path().filename().string();
        // The whole name has to match, so a neighbour such as Level3.input.json is not taken for a
        // level.
        if (std::regex_match(file, m, name)) found.push_back(std::stoi(m[1]));
    }
    // Directory order is unspecified. Sorting the numbers rather than the names puts level 10
    // after level 9.
    std::sort(found.begin(), found.end());
    bool any = false;
    for (int n : found)
        if (n >= from && n <= to) {
            out.emplace_back(*h, n);
            any = true;
        }
    // Gaps inside a range are accepted as long as one level matches. A hero with no levels at all
    // is no error without a range; main catches that case when its whole list stays empty.
    if (!range.empty() && !any) {
        error = "no level " + range + " of " + hero + " under " + dir.string();
        return false;
    }
    return true;
}

}  // namespace

// Parses the options, makes a work folder, turns the targets into a list of levels, has Check play
// them, then prints the report. Exit status: 0 for success, 1 when --strict or --require-scripts
// finds a problem, 2 for bad arguments or a failed setup or write.
int main(int argc, char** argv) {
    CheckConfig config;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. The
    // environment variable overrides this count, and -j, parsed later, overrides both.
    config.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (const char* jobs = std::getenv("LEVELCHECK_JOBS")) config.jobs = std::max(1, std::atoi(jobs));
    config.scriptsDir = LEVELCHECK_SCRIPTS_DIR;
    bool json = false, strict = false, requireScripts = false;
    std::string jsonOut;
    std::vector<std::string> targets;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Takes the argument after option `i` and moves `i` onto it, so the main loop does not read
    // the value as an option or target. The value is taken as it stands, even with a leading dash.
    auto need = [&](size_t& i) -> std::string {
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "levelcheck: %s needs a value\n%s", args[i].c_str(), Usage());
            std::exit(2);
        }
        return args[++i];
    };
    auto number = [&](const std::string& opt, const std::string& v) {
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        // strtod stops at the first character it cannot use, so "5x" leaves `end` on the x and is
        // refused. The empty string needs its own test, because there `end` already points at the
        // terminator.
        if (v.empty() || *end) {
            std::fprintf(stderr, "levelcheck: %s: not a number: %s\n", opt.c_str(), v.c_str());
            std::exit(2);
        }
        return d;
    };
    bool fast = false;
    // Left empty unless given, so that explicit values can be applied after the --fast preset
    // whatever the order on the command line: both "--step 2 --fast" and "--fast --step 2" sweep
    // at 2 degrees.
    std::optional<double> step, moments, momentStep, beam, searchStep;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s", Usage());
            return 0;
        } else if (a == "--fast") fast = true;
        else if (a == "--step") step = number(a, need(i));
        else if (a == "--moments") moments = number(a, need(i));
        else if (a == "--moment-step") momentStep = number(a, need(i));
        else if (a == "--beam") beam = number(a, need(i));
        else if (a == "--search-step") searchStep = number(a, need(i));
        else if (a == "--max-shots") config.maxSearchShots = static_cast<int>(number(a, need(i)));
        else if (a == "--pulls") {
            std::stringstream ss(need(i));
            // Each piece goes through `number`, so an empty one, as in "1.2,,3", ends the program.
            // A repeated --pulls adds to the list.
            for (std::string p; std::getline(ss, p, ',');) config.pulls.push_back(number("--pulls", p));
        } else if (a == "--no-scripts") config.checkScripts = false;
        else if (a == "--scripts") config.scriptsDir = need(i);
        else if (a == "--assets") config.assetsOverlay = fs::absolute(need(i)).string();
        else if (a == "-j" || a == "--jobs") config.jobs = std::max(1, static_cast<int>(number(a, need(i))));
        else if (a == "--seed") config.seed = static_cast<uint64_t>(number(a, need(i)));
        else if (a == "--json") json = true;
        else if (a == "--json-out") jsonOut = need(i);
        else if (a == "--strict") strict = true;
        else if (a == "--require-scripts") requireScripts = true;
        else if (a == "-v") config.verbose = true;
        else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "levelcheck: unknown option %s\n%s", a.c_str(), Usage());
            return 2;
        } else targets.push_back(a);
    }
    if (fast) {
        config.sweepStepDeg = 10;
        config.moments = 2;
        config.momentStepSeconds = 1.5;
        config.beam = 3;
        config.searchStepDeg = 15;
    }
    if (step) config.sweepStepDeg = *step;
    if (moments) config.moments = static_cast<int>(*moments);
    if (momentStep) config.momentStepSeconds = *momentStep;
    if (beam) config.beam = static_cast<int>(*beam);
    if (searchStep) config.searchStepDeg = *searchStep;
    // Tested after the conversion to int, so "--beam 0.5" has become 0 by now and is refused.
    if (config.sweepStepDeg <= 0 || config.searchStepDeg <= 0 || config.beam < 1 || config.moments < 1) {
        std::fprintf(stderr, "levelcheck: steps, beam and moments must be positive\n");
        return 2;
    }

    // The workers' data folders: every attempt starts from an empty one and the game saves its record
    // and its vendors' logs there (each save written through and synced), so they live in memory when
    // the machine offers a memory file system.
    std::error_code shmError;
    // Creating entries in a directory takes both write and search permission on it.
    const bool inMemory = fs::is_directory("/dev/shm", shmError) && ::access("/dev/shm", W_OK | X_OK) == 0;
    char workTemplate[] = "/dev/shm/levelcheck-XXXXXX";
    // The /tmp template is shorter than the array's initial text, so it fits, and sizeof copies
    // its terminator as well.
    if (!inMemory) std::memcpy(workTemplate, "/tmp/levelcheck-XXXXXX", sizeof "/tmp/levelcheck-XXXXXX");
    // mkdtemp replaces the X's in place, so `workTemplate` holds the real path afterwards.
    if (!mkdtemp(workTemplate)) {
        std::perror("levelcheck: mkdtemp");
        return 2;
    }
    config.workDir = workTemplate;

    // Which levels; a level file outside the game's assets is played through an overlay of its own.
    std::vector<std::pair<::Hero, int>> wanted;
    std::vector<std::string> files;
    std::string error;
    if (targets.empty())
        for (const char* hero : {"Duskhand", "Voltclad", "Loomstrider"}) ParseLevelsOf(hero, wanted, "", error);
    for (const std::string& t : targets) {
        // This test comes before the HERO:N form, so whatever ends in .json is read as a path,
        // with the hero taken from the parent folder's name.
        if (t.size() > 5 && t.substr(t.size() - 5) == ".json") {
            const fs::path p = fs::absolute(t);
            std::smatch m;
            static const std::regex name(R"(Level(\d+)\.json)");
            const std::string file = p.filename().string();
            const auto hero = ParseHero(p.parent_path().filename().string());
            if (!std::regex_match(file, m, name) || !hero || !fs::exists(p)) {
                std::fprintf(stderr, "levelcheck: %s: expected an existing file .../<Hero>/Level<N>.json\n", t.c_str());
                return 2;
            }
            const int n = std::stoi(m[1]);
            const fs::path own = fs::path(engine::App::GameAssetsDir()) / "Levels" / ToString(*hero) / file;
            std::error_code ec;
            // Compares the files themselves, not the spelling of their paths, so a link to the
            // game's own level needs no overlay. When the game has no such level the result is
            // false and the file is copied.
            if (!fs::equivalent(p, own, ec)) {
                // An overlay already set to our own folder comes from an earlier level file and is
                // shared; another value can only come from --assets.
                if (!config.assetsOverlay.empty() && config.assetsOverlay != (fs::path(config.workDir) / "overlay").string()) {
                    std::fprintf(stderr, "levelcheck: a level file outside the assets cannot be combined with --assets\n");
                    return 2;
                }
                config.assetsOverlay = (fs::path(config.workDir) / "overlay").string();
                // Mirrors the layout of the assets, so the lookup by relative path further down
                // finds the copy.
                const fs::path dest = fs::path(config.assetsOverlay) / "Levels" / ToString(*hero) / file;
                fs::create_directories(dest.parent_path());
                // Overwriting lets the same file be named twice; without the option the second
                // copy would throw.
                fs::copy_file(p, dest, fs::copy_options::overwrite_existing);
            }
            wanted.emplace_back(*hero, n);
            files.push_back(p.string());
            continue;
        }
        const size_t colon = t.find(':');
        // Without a colon `substr(0, npos)` yields the whole target, and the empty range selects
        // all levels of that hero.
        if (!ParseLevelsOf(t.substr(0, colon), wanted, colon == std::string::npos ? "" : t.substr(colon + 1), error)) {
            std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
            return 2;
        }
    }
    if (wanted.empty()) {
        std::fprintf(stderr, "levelcheck: no levels to check\n");
        return 2;
    }

    std::vector<LevelTarget> levels;
    for (const auto& [hero, n] : wanted) {
        const std::string rel = "Levels/" + ToString(hero) + "/Level" + std::to_string(n) + ".json";
        std::string file = (fs::path(engine::App::GameAssetsDir()) / rel).string();
        // The overlay may hold just some of the levels; those it lacks are read from the game's
        // assets.
        if (!config.assetsOverlay.empty() && fs::exists(fs::path(config.assetsOverlay) / rel)) file = (fs::path(config.assetsOverlay) / rel).string();
        levels.push_back(levelcheck::ReadTarget(file, hero, n, config.scriptsDir));
    }

    const auto t0 = std::chrono::steady_clock::now();
    const auto reports = levelcheck::Check(levels, config);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const nlohmann::json report = levelcheck::ToJson(reports, config, seconds);
    if (json) std::cout << report.dump(1) << "\n";
    else std::cout << levelcheck::Table(reports);
    // Goes to standard error so that standard output holds nothing but the report and --json can
    // be piped into a parser.
    std::fprintf(stderr, "levelcheck: %zu levels in %.1f s with %d workers\n", reports.size(), seconds, config.jobs);
    if (!jsonOut.empty()) {
        std::ofstream out(jsonOut);
        out << report.dump(1) << "\n";
        if (!out) {
            std::fprintf(stderr, "levelcheck: cannot write %s\n", jsonOut.c_str());
            return 2;
        }
    }
    std::error_code ec;
    // Passing the error code keeps a failed clean-up from throwing, and it does not affect the
    // exit status.
    fs::remove_all(config.workDir, ec);

    int status = 0;
    for (const auto& r : reports) {
        const bool broken = std::find(r.flags.begin(), r.flags.end(), "load error") != r.flags.end();
        // A level without a script fails here just as one whose script does not win, while
        // --strict below reacts to any flag at all.
        if (requireScripts && (broken || !r.hasScript || !r.scriptWins)) status = 1;
        if (strict && !r.flags.empty()) status = 1;
    }
    return status;
}
