// The level checker's attempts: a generated throw leaves in the planned direction, a nudged script's
// release turns and moves as asked, an attempt does not depend on what the process played before, the
// worker processes give what the process itself gives (also when they keep the parsed templates, and
// across batches queued as others finish), and what makes a level timed (moving or turning blocks, a
// cycling laser) is read from the loaded level and spreads the sweep's release moments.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/app/App.h"
#include "engine/input/InputScript.h"
#include "engine/scene/Resources.h"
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
    static std::vector<engine::InputScriptEvent> Script(int level, ::Hero hero = ::Hero::Duskhand) {
        std::string error;
        const std::string heroDir = hero == ::Hero::Voltclad ? "/Voltclad" : "/Duskhand";
        auto s = engine::InputScript::LoadFile(std::string(LEVELCHECK_SCRIPTS_DIR) + heroDir + "/Level" + std::to_string(level) + ".input.json", error);
        EXPECT_TRUE(s) << error;
        return s ? *s : std::vector<engine::InputScriptEvent>{};
    }
    // An attempt that plays the level's own input script.
    static AttemptSpec ScriptAttempt(::Hero hero, int level) {
        AttemptSpec s;
        s.hero = hero;
        s.level = level;
        s.script = Script(level, hero);
        return s;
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

// A generated throw holds the finger down as long as an aiming player does: long enough for the hero's
// arm to have risen to the aim, so it leaves from where a throw held much longer leaves.
TEST_F(LevelCheckTest, AGeneratedThrowIsHeldUntilTheArmHasRisen) {
    struct Case {
        ::Hero hero;
        int level;
        engine::Vector2 press, finger;
    };
    for (const Case& c : {Case{::Hero::Duskhand, 1, {-2.0f, -1.7f}, {0.5f, 0.5f}},
                          Case{::Hero::Voltclad, 1, {-2.6f, -1.7f}, {0.5f, 1.0f}}}) {
        SCOPED_TRACE(c.hero == ::Hero::Voltclad ? "Voltclad" : "Duskhand");
        auto stroke = [&](int hold) {
            std::vector<engine::InputScriptEvent> events = {{20, engine::PointerPhase::Down, true, c.press}};
            for (int f = 1; f < hold; ++f) events.push_back({20 + f, engine::PointerPhase::Move, true, c.finger});
            events.push_back({20 + hold, engine::PointerPhase::Up, true, c.finger});
            AttemptSpec s;
            s.hero = c.hero;
            s.level = c.level;
            s.script = events;
            const AttemptResult r = RunAttempt(s);
            EXPECT_EQ(r.strokes.size(), 1u);
            return r.strokes.empty() ? StrokeRecord{} : r.strokes[0];
        };
        const StrokeRecord quick = stroke(10), held = stroke(HoldFrames(c.hero)), long_ = stroke(150);
        EXPECT_TRUE(held.threw);
        EXPECT_NEAR(held.handX, long_.handX, 0.03);
        EXPECT_NEAR(held.handY, long_.handY, 0.03);
        // ... and a flick leaves from a hand that has not risen yet.
        EXPECT_GT(std::hypot(quick.handX - long_.handX, quick.handY - long_.handY), 0.1);
    }
}

TEST_F(LevelCheckTest, TheScriptWinsAndItsNudgesTurnAndMoveTheRelease) {
    AttemptSpec plain = ScriptAttempt(::Hero::Duskhand, 1);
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
    AttemptSpec plain = ScriptAttempt(::Hero::Voltclad, 1);
    ASSERT_FALSE(plain.script->empty());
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

// Everything of an attempt's result but what it cost.
void ExpectSameGame(const AttemptResult& a, const AttemptResult& b) {
    EXPECT_EQ(a.loaded, b.loaded);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.stars, b.stars);
    EXPECT_EQ(a.shots, b.shots);
    EXPECT_EQ(a.enemiesKilled, b.enemiesKilled);
    EXPECT_EQ(a.heroDead, b.heroDead);
    EXPECT_EQ(a.hostageDead, b.hostageDead);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.releaseAngles, b.releaseAngles);
    ASSERT_EQ(a.strokes.size(), b.strokes.size());
    for (size_t k = 0; k < a.strokes.size(); ++k) {
        EXPECT_EQ(a.strokes[k].upFrame, b.strokes[k].upFrame);
        EXPECT_EQ(a.strokes[k].threw, b.strokes[k].threw);
        EXPECT_EQ(a.strokes[k].handX, b.strokes[k].handX);
        EXPECT_EQ(a.strokes[k].handY, b.strokes[k].handY);
        EXPECT_EQ(a.strokes[k].angleDeg, b.strokes[k].angleDeg);
    }
}

// A worker keeps every parsed template (the home screen's large level lists among them) from one
// attempt to the next. The same attempts played first thing in a process that parses them afresh give
// the same games: a laser level's script, a throw released while a block moves.
TEST_F(LevelCheckTest, AWorkerThatKeepsItsParsedTemplatesPlaysAsAProcessThatReadsThemAfresh) {
    AttemptSpec laser = ScriptAttempt(::Hero::Voltclad, 14);
    ASSERT_FALSE(laser.script->empty());
    AttemptSpec block = Throw(9, 60);
    block.shots[0].releaseFrame = 67;
    for (const AttemptSpec& spec : {laser, block}) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            engine::Resources::SetKeepEveryTemplate(false);
            engine::Resources::ClearCache();  // every file read again, the large ones each time they are needed
            const std::string line = EncodeResult(RunAttempt(spec)) + "\n";
            const bool written = write(pipeFds[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
            _exit(written ? 0 : 1);
        }
        close(pipeFds[1]);
        std::string line;
        char buf[4096];
        for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) line.append(buf, static_cast<size_t>(n));
        close(pipeFds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        AttemptResult fresh;
        ASSERT_TRUE(DecodeResult(line.substr(0, line.find('\n')), fresh));

        RunAttempt(Throw(2, 80));  // this process: something else played first, the templates kept
        const AttemptResult kept = RunAttempt(spec);
        SCOPED_TRACE(spec.level);
        EXPECT_TRUE(kept.loaded);
        ExpectSameGame(fresh, kept);
    }
}

// What a worker is sent and sends back: nothing lost on the way (the aim's doubles, the script's points).
TEST(LevelCheckLines, AnAttemptAndItsResultGoToAWorkerAndBackUnchanged) {
    AttemptSpec s;
    s.hero = ::Hero::Voltclad;
    s.level = 17;
    s.seed = 12345678901234ull;
    s.shots = {Shot{1.0 / 3.0, 2.1, -1}, Shot{359.9, 0.1 + 0.2, 157}};
    s.script = std::vector<engine::InputScriptEvent>{{12, engine::PointerPhase::Down, false, {0.123456789f, 0.7f}},
                                                     {30, engine::PointerPhase::Up, true, {-3.14159f, 1e-7f}}};
    s.nudges = {StrokeNudge{0, -1, 2, 0.1}};
    s.strokeHands = {{-2.5f, 0.333333f}};
    AttemptSpec back;
    ASSERT_TRUE(DecodeSpec(EncodeSpec(s), back));
    EXPECT_EQ(back.hero, s.hero);
    EXPECT_EQ(back.level, s.level);
    EXPECT_EQ(back.seed, s.seed);
    ASSERT_EQ(back.shots.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.shots[i].angleDeg, s.shots[i].angleDeg);
        EXPECT_EQ(back.shots[i].pull, s.shots[i].pull);
        EXPECT_EQ(back.shots[i].releaseFrame, s.shots[i].releaseFrame);
    }
    ASSERT_TRUE(back.script);
    ASSERT_EQ(back.script->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ((*back.script)[i].frame, (*s.script)[i].frame);
        EXPECT_EQ((*back.script)[i].phase, (*s.script)[i].phase);
        EXPECT_EQ((*back.script)[i].world, (*s.script)[i].world);
        EXPECT_EQ((*back.script)[i].point.x, (*s.script)[i].point.x);
        EXPECT_EQ((*back.script)[i].point.y, (*s.script)[i].point.y);
    }
    ASSERT_EQ(back.nudges.size(), 1u);
    EXPECT_EQ(back.nudges[0].turnDeg, -1);
    EXPECT_EQ(back.nudges[0].shiftFrames, 2);
    EXPECT_EQ(back.nudges[0].pullDelta, 0.1);
    EXPECT_EQ(back.strokeHands, s.strokeHands);
    EXPECT_FALSE(back.probe);

    AttemptResult r;
    r.loaded = true;
    r.outcome = "win";
    r.stars = 3;
    r.frames = 321;
    r.releaseAngles = {1.0 / 7.0};
    r.strokes = {StrokeRecord{40, true, 0.1f, -2.2f, 45.000001}};
    r.clock.laserCycles = {2, 0.35};
    AttemptResult rBack;
    ASSERT_TRUE(DecodeResult(EncodeResult(r), rBack));
    ExpectSameGame(r, rBack);
    EXPECT_EQ(rBack.clock.laserCycles, r.clock.laserCycles);

    EXPECT_FALSE(DecodeSpec("{\"hero\": 1}", back));
    EXPECT_FALSE(DecodeResult("not json", rBack));
}

// The checker queues a level's next phase when its previous one is in, from within the pool's run: the
// batches queued that way are played too, each with its results in the order of its attempts.
TEST_F(LevelCheckTest, APoolPlaysTheBatchesQueuedAsOthersFinish) {
    PoolOptions options;
    options.jobs = 2;
    options.workDir = (dir_ / "chained").string();
    Pool pool(options);
    std::vector<AttemptResult> first, second;
    const std::vector<AttemptSpec> a = {Throw(1, 0), Throw(1, 90), Throw(3, 10)};
    const std::vector<AttemptSpec> b = {Throw(2, 350), Throw(1, 45)};
    pool.Submit(a, 0, [&](std::vector<AttemptResult> r) {
        first = std::move(r);
        pool.Submit(b, 1, [&](std::vector<AttemptResult> r2) { second = std::move(r2); });
    });
    pool.Submit({}, 0, nullptr);  // an empty batch is done at once
    pool.Run();
    ASSERT_EQ(first.size(), a.size());
    ASSERT_EQ(second.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameGame(first[i], RunAttempt(a[i]));
    }
    for (size_t i = 0; i < b.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameGame(second[i], RunAttempt(b[i]));
    }
    EXPECT_EQ(pool.stats().attempts, a.size() + b.size());
    EXPECT_EQ(pool.stats().errors, 0u);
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
    AttemptSpec on = Throw(27, 66);
    on.shots[0].releaseFrame = 60;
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

