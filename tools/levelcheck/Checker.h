#pragma once
// What the level checker measures for each level: the share of single throws over every aim
// direction (and, for timed levels, release moment; for Voltclad, pull) that win; the fewest shots in
// which a bounded search wins (a beam of the best directions, then every direction for the next shot);
// whether the level's input script wins with three stars, and still wins nudged (each release turned
// by ±1°, moved by two frames, for Voltclad its pull changed by ±0.1).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Enums.h"
#include "tools/levelcheck/LevelRun.h"

namespace levelcheck {

struct LevelTarget {
    ::Hero hero = ::Hero::Duskhand;
    int level = 1;
    std::string file;        // the level file read
    std::string scriptFile;  // tests/levels/<Hero>/Level<N>.input.json, "" when there is none
    LevelClock clock;        // what in the loaded level moves or cycles (read by a probe of the level)
    int maxShoot = 0;
    int minShoot3Stars = 0;
    std::string error;       // the file could not be read
    // A level with a moving or turning block or a laser that switches on and off: the moment of the
    // first release matters.
    bool timed() const { return clock.timed(); }
    // Seconds of the longest laser cycle, on and off; 0 without a cycling laser.
    double laserPeriod() const;
    // "blocks", "laser", "both" or "no".
    std::string timedBy() const;
};

struct CheckConfig {
    double sweepStepDeg = 1;
    std::vector<double> pulls;         // aim line lengths; empty: the hero's default set
    int moments = 8;                   // release moments of a timed level's first shot
    double momentStepSeconds = 0.75;
    int beam = 5;
    double searchStepDeg = 5;
    int maxSearchShots = 3;
    uint64_t seed = 1;
    int jobs = 1;
    std::string workDir;
    std::string assetsOverlay;
    std::string scriptsDir;            // where <Hero>/Level<N>.input.json are found
    bool checkScripts = true;
    bool verbose = false;
};

// Thresholds of the share of winning single throws, by level number.
double ShareLimit(int level);

// The release frames of a level's first throw in the sweep: one (-1, as soon as the hero can throw)
// for a level that is not timed; else `moments` frames `momentStepSeconds` apart, spread wider where
// that would not reach across a whole laser cycle.
std::vector<long long> ReleaseMoments(const LevelTarget& target, const CheckConfig& config);

struct LevelReport {
    LevelTarget target;
    int singleAttempts = 0;
    int singleWins = 0;
    int winningDirections = 0;  // distinct directions (any moment or pull) that win
    int directions = 0;
    std::string winningAngles;  // "12-18, 40": the directions (degrees) at which some single throw wins
    double aimError = 0;        // largest gap between a planned and a released direction, degrees
    std::optional<int> fewestShots;      // none: the search found no win within its bound
    int searchBound = 0;                 // the most shots the search tried
    std::optional<std::vector<double>> fewestShotsAngles;
    bool hasScript = false;
    bool scriptWins = false;             // with three stars
    std::string scriptOutcome;
    int scriptStars = 0;
    int nudges = 0;
    int nudgesWon = 0;
    std::vector<std::string> failedNudges;
    std::vector<StrokeRecord> scriptStrokes;  // the plain script run's strokes, as released
    std::vector<std::string> flags;      // "too easy", "fragile", "script fails", "no script", "load error"
    double share() const { return singleAttempts ? static_cast<double>(singleWins) / singleAttempts : 0; }
};

std::vector<LevelReport> Check(const std::vector<LevelTarget>& levels, const CheckConfig& config);

std::string Table(const std::vector<LevelReport>& reports);
nlohmann::json ToJson(const std::vector<LevelReport>& reports, const CheckConfig& config, double seconds);

// Reads a level file's facts (hero, shots, its script); error set when it cannot be read. Whether it is
// timed is read from the loaded level by Check.
LevelTarget ReadTarget(const std::string& file, ::Hero hero, int level, const std::string& scriptsDir);

}  // namespace levelcheck
