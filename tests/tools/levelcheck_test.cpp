// The level checker's attempts: a generated throw leaves in the planned direction, a nudged script's
// release turns and moves as asked, an attempt does not depend on what the process played before, the
// worker processes give what the process itself gives, and what makes a level timed (moving or turning
// blocks, a cycling laser) is read from the loaded level and spreads the sweep's release moments.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/app/App.h"
#include "engine/input/InputScript.h"
#include "tools/levelcheck/Checker.h"
#include "tools/levelcheck/LevelRun.h"
#include "tools/levelcheck/Pool.h"

namespace {

namespace fs = std::filesystem;
using namespace levelcheck;

double Gap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

class LevelCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("levelcheck-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::string error;
        ready_ = InitProcess((dir_ / "data").string(), "", error);
        ASSERT_TRUE(ready_) << error;
    }
    static void TearDownTestSuite() {
        // The scenes end while the engine's services exist, as at the game's own clean exit.
        if (ready_) engine::App::Shutdown();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static AttemptSpec Throw(int level, double angle) {
        AttemptSpec s;
        s.level = level;
        s.shots = {Shot{angle, 2.5, -1}};
        return s;
    }
    static std::vector<engine::InputScriptEvent> Script(int level) {
        std::string error;
        auto s = engine::InputScript::LoadFile(std::string(LEVELCHECK_SCRIPTS_DIR) + "/Duskhand/Level" + std::to_string(level) + ".input.json", error);
        EXPECT_TRUE(s) << error;
        return s ? *s : std::vector<engine::InputScriptEvent>{};
    }
    static inline fs::path dir_;
    static inline bool ready_ = false;
};

TEST_F(LevelCheckTest, AGeneratedThrowLeavesInThePlannedDirection) {
    for (double angle : {0.0, 45.0, 135.0, 200.0, 300.0}) {
        SCOPED_TRACE(angle);
        const AttemptResult r = RunAttempt(Throw(1, angle));
        ASSERT_TRUE(r.loaded);
        EXPECT_EQ(r.shots, 1);
        ASSERT_EQ(r.releaseAngles.size(), 1u);
        EXPECT_LT(Gap(r.releaseAngles[0], angle), 0.5);
        EXPECT_EQ(r.enemies, 1);
    }
}

TEST_F(LevelCheckTest, TheScriptWinsAndItsNudgesTurnAndMoveTheRelease) {
    AttemptSpec plain;
    plain.level = 1;
    plain.script = Script(1);
    const AttemptResult r = RunAttempt(plain);
    ASSERT_EQ(r.strokes.size(), 1u);
    ASSERT_TRUE(r.strokes[0].threw);
    EXPECT_EQ(r.outcome, "win");
    EXPECT_EQ(r.stars, 3);

    AttemptSpec turned = plain;
    turned.strokeHands = {{r.strokes[0].handX, r.strokes[0].handY}};
    turned.nudges = {StrokeNudge{0, 1.0, 0, 0}};
    const AttemptResult t = RunAttempt(turned);
    ASSERT_EQ(t.strokes.size(), 1u);
    EXPECT_NEAR(t.strokes[0].angleDeg - r.strokes[0].angleDeg, 1.0, 0.2);

    AttemptSpec later = plain;
    later.nudges = {StrokeNudge{0, 0, 2, 0}};
    const AttemptResult l = RunAttempt(later);
    ASSERT_EQ(l.strokes.size(), 1u);
    EXPECT_EQ(l.strokes[0].upFrame, r.strokes[0].upFrame + 2);
    EXPECT_TRUE(l.strokes[0].threw);
}

TEST_F(LevelCheckTest, AnAttemptIsTheSameWhateverThisProcessPlayedBefore) {
    const AttemptResult first = RunAttempt(Throw(3, 10));
    RunAttempt(Throw(2, 80));  // something else in between, with its own throw and outcome
    const AttemptResult again = RunAttempt(Throw(3, 10));
    EXPECT_EQ(first.outcome, again.outcome);
    EXPECT_EQ(first.frames, again.frames);
    EXPECT_EQ(first.enemiesKilled, again.enemiesKilled);
    ASSERT_EQ(first.releaseAngles.size(), again.releaseAngles.size());
    if (!first.releaseAngles.empty()) {
        EXPECT_DOUBLE_EQ(first.releaseAngles[0], again.releaseAngles[0]);
    }
}

// A Voltclad script played first in the process, and again after other Voltclad attempts: the same game.
TEST_F(LevelCheckTest, AVoltcladScriptIsTheSameFirstInTheProcessAndAfterOtherAttempts) {
    std::string error;
    auto script = engine::InputScript::LoadFile(std::string(LEVELCHECK_SCRIPTS_DIR) + "/Voltclad/Level1.input.json", error);
    ASSERT_TRUE(script) << error;
    AttemptSpec plain;
    plain.hero = ::Hero::Voltclad;
    plain.level = 1;
    plain.script = *script;
    const AttemptResult first = RunAttempt(plain);
    AttemptSpec other = plain;
    other.script.reset();
    other.shots = {Shot{200, 2.1, -1}};
    RunAttempt(other);
    const AttemptResult again = RunAttempt(plain);
    ASSERT_EQ(first.strokes.size(), 1u);
    ASSERT_EQ(again.strokes.size(), 1u);
    EXPECT_EQ(first.outcome, again.outcome);
    EXPECT_EQ(first.frames, again.frames);
    EXPECT_EQ(first.enemiesKilled, again.enemiesKilled);
    EXPECT_FLOAT_EQ(first.strokes[0].handX, again.strokes[0].handX);
    EXPECT_FLOAT_EQ(first.strokes[0].handY, again.strokes[0].handY);
    EXPECT_DOUBLE_EQ(first.strokes[0].angleDeg, again.strokes[0].angleDeg);
}

TEST_F(LevelCheckTest, WorkerProcessesGiveWhatTheProcessItselfGives) {
    AttemptSpec probe;
    probe.level = 27;
    probe.probe = true;
    const std::vector<AttemptSpec> specs = {Throw(1, 0), Throw(1, 90), Throw(2, 350), probe};
    PoolOptions pool;
    pool.jobs = 2;
    pool.workDir = (dir_ / "pool").string();
    const std::vector<AttemptResult> forked = RunAttempts(specs, pool);
    ASSERT_EQ(forked.size(), specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
        SCOPED_TRACE(i);
        const AttemptResult here = RunAttempt(specs[i]);
        EXPECT_EQ(forked[i].outcome, here.outcome);
        EXPECT_EQ(forked[i].frames, here.frames);
        EXPECT_EQ(forked[i].enemiesKilled, here.enemiesKilled);
        EXPECT_EQ(forked[i].clock.laserCycles, here.clock.laserCycles);
    }
    EXPECT_EQ(forked.back().clock.laserCycles, std::vector<double>{2});
}

// What makes a level timed is read from the loaded level: blocks that move or turn, and laser traps
// whose cycle switches them on and off (a trap with cycle 0 stays as it is and times nothing).
TEST_F(LevelCheckTest, AProbeSaysWhatInALevelMovesOrCycles) {
    struct Case {
        ::Hero hero;
        int level;
        std::string timedBy;
        std::vector<double> laserCycles;
    };
    const Case cases[] = {
        {::Hero::Duskhand, 1, "no", {}},
        {::Hero::Duskhand, 21, "blocks", {}},   // a sliding lid
        {::Hero::Duskhand, 22, "blocks", {}},   // a turning bar
        {::Hero::Duskhand, 27, "laser", {2}},   // a laser curtain on 2 s, off 2 s
        {::Hero::Duskhand, 37, "no", {}},       // a laser that stays on
        {::Hero::Voltclad, 14, "laser", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.hero) + " " + std::to_string(c.level));
        AttemptSpec probe;
        probe.hero = c.hero;
        probe.level = c.level;
        probe.probe = true;
        const AttemptResult r = RunAttempt(probe);
        ASSERT_TRUE(r.loaded);
        LevelTarget t;
        t.clock = r.clock;
        EXPECT_EQ(t.timedBy(), c.timedBy);
        EXPECT_EQ(r.clock.laserCycles, c.laserCycles);
        EXPECT_EQ(r.shots, 0);
    }
}

// Why a laser level is swept at several moments: the same throw through the curtain of level 27 is
// burnt while the laser is on (its first 2 s) and wins while it is off (2 s to 4 s).
TEST_F(LevelCheckTest, AThrowThroughALaserCurtainWinsOnlyWhileTheLaserIsOff) {
    AttemptSpec on = Throw(27, 70);
    on.shots[0].releaseFrame = 22;
    AttemptSpec off = on;
    off.shots[0].releaseFrame = 157;
    const AttemptResult burnt = RunAttempt(on);
    const AttemptResult won = RunAttempt(off);
    EXPECT_NE(burnt.outcome, "win");
    EXPECT_EQ(burnt.enemiesKilled, 0);
    EXPECT_EQ(won.outcome, "win");
    EXPECT_EQ(won.stars, 3);
}

// The sweep's release moments: one for a level that is not timed; for a laser level they reach
// across its whole cycle, so that the coarse form too releases once in each phase.
TEST(LevelCheckMoments, ALaserLevelIsSweptAcrossItsWholeCycle) {
    CheckConfig full;  // 8 moments 0.75 s apart
    CheckConfig fast;
    fast.moments = 2;
    fast.momentStepSeconds = 1.5;
    LevelTarget still, block, laser, slowLaser;
    block.clock.movingBlocks = 1;
    laser.clock.laserCycles = {2};
    slowLaser.clock.laserCycles = {1, 5};  // the longest cycle sets the span: 10 s on and off

    EXPECT_EQ(ReleaseMoments(still, full), std::vector<long long>{-1});
    const auto blockMoments = ReleaseMoments(block, full);
    ASSERT_EQ(blockMoments.size(), 8u);
    EXPECT_EQ(blockMoments[1] - blockMoments[0], 45);
    EXPECT_EQ(ReleaseMoments(laser, full), blockMoments) << "8 x 0.75 s already spans a 4 s cycle";

    const auto fastLaser = ReleaseMoments(laser, fast);
    ASSERT_EQ(fastLaser.size(), 2u);
    EXPECT_EQ(fastLaser[1] - fastLaser[0], 120) << "half of the 4 s cycle: one release in each phase";
    const auto fastBlock = ReleaseMoments(block, fast);
    ASSERT_EQ(fastBlock.size(), 2u);
    EXPECT_EQ(fastBlock[1] - fastBlock[0], 90);

    const auto slow = ReleaseMoments(slowLaser, full);
    ASSERT_EQ(slow.size(), 8u);
    EXPECT_EQ(slow.back() - slow.front(), 7 * 75) << "10 s / 8 moments";
}

TEST(LevelCheckLimits, TheShareOfWinningSingleThrowsFallsAlongTheList) {
    EXPECT_GE(ShareLimit(5), 1.0);
    EXPECT_DOUBLE_EQ(ShareLimit(6), 0.10);
    EXPECT_DOUBLE_EQ(ShareLimit(20), 0.10);
    EXPECT_DOUBLE_EQ(ShareLimit(21), 0.03);
}

}  // namespace

