#pragma once
// One attempt at a level, played headless in this process through the same start-up as
// `game --headless --level HERO:N`: a fresh main scene, a fresh player record, the random engine seeded
// afresh, fixed 1/60 s frames. The throws are either generated (a direction around the hero's hand, a
// pull, a release moment) or an input script, possibly nudged.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "engine/input/InputScript.h"

namespace levelcheck {

inline constexpr double kDt = 1.0 / 60.0;
// What the aim controller pulls the aim point back by: the aim line is this much shorter than the
// distance from the hand to the finger.
inline constexpr double kPullBack = 1.0 / 2.2;
// Frames a generated throw holds the finger down before releasing it: as long as a player who aims
// takes, so that the hero's arm has risen to the aim (its IK weight tweens in after the press: 0.5 s for
// Duskhand, 0.4 s and then 0.4 s more for Voltclad's cannon) and the throw leaves from where the aim
// line starts when the player lets go. A throw released earlier leaves from a lower hand.
constexpr int HoldFrames(::Hero hero) { return hero == ::Hero::Voltclad ? 60 : 45; }
// Earliest frame a generated first throw presses (the figures have settled by then, as the scripts
// assume).
inline constexpr long long kFirstPressFrame = 12;

struct Shot {
    double angleDeg = 0;  // direction from the hand, counter-clockwise from +x
    double pull = 2.5;    // aim line length, world units (the finger is this + kPullBack from the hand)
    // Absolute frame of the release for the first shot of a timed sweep; -1: as soon as the hero can
    // throw (the previous projectile spent).
    long long releaseFrame = -1;
};

// A change to one stroke (press to release) of an input script, for the nudge checks.
struct StrokeNudge {
    int stroke = 0;          // index among the script's strokes
    double turnDeg = 0;      // every point of the stroke turned about the hand
    long long shiftFrames = 0;
    double pullDelta = 0;    // every point moved along the line from the hand
};

struct AttemptSpec {
    ::Hero hero = ::Hero::Duskhand;
    int level = 1;
    uint64_t seed = 1;
    std::vector<Shot> shots;                                     // generated throws, or
    std::optional<std::vector<engine::InputScriptEvent>> script;  // a script
    std::vector<StrokeNudge> nudges;                             // on the script's strokes
    // Hand positions of the script's strokes, from an earlier plain run (the pivots of turns and pulls).
    std::vector<std::pair<float, float>> strokeHands;
    // Only load the level and say what in it makes the moment of a throw matter (no throw, no outcome).
    bool probe = false;
};

// What a loaded level holds that changes with time, whatever the release: blocks that move or turn,
// laser traps that switch themselves on and off (counted with their template copies switched off).
struct LevelClock {
    int movingBlocks = 0;    // `MovableBlock`s
    int rotatingBlocks = 0;  // `RotatableBlock`s
    std::vector<double> laserCycles;  // seconds of each on and each off phase, one entry per cycling trap
    bool timed() const { return movingBlocks > 0 || rotatingBlocks > 0 || !laserCycles.empty(); }
};

struct StrokeRecord {
    long long upFrame = 0;
    bool threw = false;
    float handX = 0, handY = 0;  // the aim's hand point at the release
    double angleDeg = 0;         // the released aim direction
    float force = 0;             // Voltclad's launch force at the release (0 for Duskhand)
};

struct AttemptResult {
    bool loaded = false;
    std::string outcome;  // "win", "lose" or "" (undecided when the attempt was stopped)
    int stars = 0;
    int shots = 0;        // throws the game counted
    int enemies = 0;
    int enemiesKilled = 0;
    bool heroDead = false;
    bool hostageDead = false;
    long long frames = 0;
    std::vector<double> releaseAngles;  // generated throws: the aim direction actually released
    std::vector<StrokeRecord> strokes;  // scripts
    LevelClock clock;                   // probes
    // What the attempt cost in CPU milliseconds: the whole, up to the main scene loaded (the previous
    // attempt's scene gone, the main scene built), up to the level loaded (-1: it did not load).
    double cpuMs = 0, mainSceneCpuMs = 0, loadCpuMs = -1;
    bool win() const { return outcome == "win"; }
    // Ranks attempts for the search: a loss is worst, then by enemies killed.
    int score() const { return outcome == "lose" ? -1 : enemiesKilled; }
};

// Once per process: registers the game's types, sets the engine up headless with its data folder in
// `dataDir` and content from the game's assets with `assetsOverlay` laid over them ("" for none).
bool InitProcess(const std::string& dataDir, const std::string& assetsOverlay, std::string& error);
AttemptResult RunAttempt(const AttemptSpec& spec);

// The strokes of a script: index ranges [down, up] of its events.
std::vector<std::pair<size_t, size_t>> Strokes(const std::vector<engine::InputScriptEvent>& events);

}  // namespace levelcheck
