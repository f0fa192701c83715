/*
 * Drives coroutines and tasks through simulated frames and checks the exact frame in which each
 * one resumes. The helper components start a Task or a Routine, note the frame number or stage in
 * a vector, and suspend; Step then advances the world and the test reads the vector back. One
 * frame is 1/60 s, so expected counts are seconds times 60. Most tests step once before starting
 * anything, so that the new component has already been through a frame. The later tests cover how
 * waits end: by destruction, deactivation, StopCoroutine or an exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/async/Time.h"
#include "engine/scene/GameObject.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

class Runner : public Behaviour {
public:
    std::vector<int> marks;  // frame numbers at which each step ran

    // One coroutine for each clock: clang 14 crashes at -O2 on a coroutine that awaits in both branches
    // of an if.
    Routine Waits(double seconds, bool realtime) { return realtime ? WaitsRealtime(seconds) : WaitsGameTime(seconds); }
    // The four wait bodies mark once before suspending and once after. One mark therefore means
    // still waiting or ended early, and two mean it ran to its end.
    Routine WaitsGameTime(double seconds) {
        marks.push_back(Time::frameCount());
        co_await WaitForSeconds(seconds);
        marks.push_back(Time::frameCount());
    }
    Routine WaitsRealtime(double seconds) {
        marks.push_back(Time::frameCount());
        co_await WaitForSecondsRealtime(seconds);
        marks.push_back(Time::frameCount());
    }
    // The same for a task.
    Task<> TaskWaits(double seconds, bool realtime) { return realtime ? TaskWaitsRealtime(seconds) : TaskWaitsGameTime(seconds); }
    Task<> TaskWaitsGameTime(double seconds) {
        marks.push_back(Time::frameCount());
        co_await Delay(seconds);
        marks.push_back(Time::frameCount());
    }
    Task<> TaskWaitsRealtime(double seconds) {
        marks.push_back(Time::frameCount());
        co_await DelayRealtime(seconds);
        marks.push_back(Time::frameCount());
    }
    Task<int> Child() {
        co_await Delay(0.05);
        co_return 42;
    }
    Task<> Parent() {
        const int v = co_await Child();
        // Here marks holds the child's value and not a frame number, so the parent test reads 42
        // first and the frame second.
        marks.push_back(v);
        marks.push_back(Time::frameCount());
    }
    Task<> Throws() {
        // Suspending first makes the throw happen when the task is resumed in a later frame, not
        // inside the call that created it.
        co_await Yield();
        throw std::runtime_error("bad step");
    }
    Routine Forever() {
        // The loop has no exit, so the routine adds marks until something outside ends it.
        for (;;) {
            marks.push_back(Time::frameCount());
            co_await NextFrame();
        }
    }
};

// Records which stage of the frame it ran in relative to Update.
class Order : public Behaviour {
public:
    std::vector<std::string> log;
    void Update() override { log.push_back("Update"); }
    Task<> T() {
        co_await Yield();
        log.push_back("task");
    }
    Routine R() {
        co_await NextFrame();
        log.push_back("routine");
    }
};

struct AsyncTest : testing_support::WorldTest {
    Runner* MakeRunner() { return GameObject::Create("runner")->AddComponent<Runner>(); }
};

TEST_F(AsyncTest, TaskHeadRunsBeforeUpdateAndRoutinesAfter) {
    auto* o = GameObject::Create("o")->AddComponent<Order>();
    Step();
    // The first Step has already logged an Update, which would spoil the exact comparison below.
    o->log.clear();
    o->T().Forget();
    o->StartCoroutine(o->R());
    Step();
    EXPECT_EQ(o->log, (std::vector<std::string>{"task", "Update", "routine"}));
}

TEST_F(AsyncTest, WaitsResumeInTheFrameTheirTimeIsDueNeverTheSame) {
    struct Case {
        double seconds;
        bool realtime;
        bool task;
        int expectFrames;  // frames after the start frame
    };
    // A zero wait still costs one frame. The others are 2.0 * 60 = 120 and 0.5 * 60 = 30, the same
    // for a task and a routine.
    for (const Case& c : {Case{0.0, false, true, 1}, Case{0.0, false, false, 1}, Case{2.0, false, true, 120}, Case{2.0, false, false, 120},
                          Case{0.5, true, true, 30}, Case{0.5, true, false, 30}}) {
        SetUp();
        Runner* r = MakeRunner();
        Step();
        if (c.task) r->TaskWaits(c.seconds, c.realtime).Forget();
        else r->StartCoroutine(r->Waits(c.seconds, c.realtime));
        // Two spare frames let a wait that resumes slightly late still leave its second mark, so
        // the failure shows the wrong frame count and not just a missing mark.
        Step(c.expectFrames + 2);
        ASSERT_EQ(r->marks.size(), 2u);
        EXPECT_EQ(r->marks[1] - r->marks[0], c.expectFrames) << c.seconds << (c.realtime ? " real" : " game") << (c.task ? " task" : " routine");
    }
}

TEST_F(AsyncTest, TimeScaleZeroHoldsGameTimeWaitsButNotRealTimeOnes) {
    Runner* game = MakeRunner();
    Runner* real = MakeRunner();
    Step();
    Time::SetTimeScale(0);
    game->TaskWaits(0.1, false).Forget();
    real->TaskWaits(0.1, true).Forget();
    // Sixty frames are one real second, well past 0.1 s, while game time stands still.
    Step(60);
    EXPECT_EQ(game->marks.size(), 1u);
    EXPECT_EQ(real->marks.size(), 2u);
    Time::SetTimeScale(1);
    // 6 / 60 = 0.1 s: the game-time wait needs its full length after the scale returns, as nothing
    // was counted while it was zero.
    Step(6);
    EXPECT_EQ(game->marks.size(), 2u);
}

TEST_F(AsyncTest, AwaitedTaskResumesItsParentInTheFrameItFinishes) {
    Runner* r = MakeRunner();
    Step();
    const int start = Time::frameCount();
    r->Parent().Forget();
    Step(5);
    ASSERT_EQ(r->marks.size(), 2u);
    EXPECT_EQ(r->marks[0], 42);
    EXPECT_EQ(r->marks[1], start + 3);  // 0.05 s at 1/60 s a frame
}

TEST_F(AsyncTest, OwnerDestroyedEndsTasksAndRoutines) {
    Runner* r = MakeRunner();
    Step();
    r->TaskWaits(0.1, false).Forget();
    r->StartCoroutine(r->Waits(0.1, false));
    // The Ref turns false once the object is gone, whereas the raw pointer r can't be tested after
    // Destroy.
    Ref<Runner> ref = r;
    Destroy(r->gameObject);
    Step(20);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Scheduler::WaitCount(), 0u);
}

TEST_F(AsyncTest, SwitchingOffEndsRoutinesButNotTasks) {
    Runner* r = MakeRunner();
    Step();
    r->StartCoroutine(r->Waits(0.1, false));
    r->TaskWaits(0.1, false).Forget();
    r->gameObject->SetActive(false);
    // Ten frames outlast the 0.1 s wait (6 frames), so its due time passes while the object is
    // off. The ten after switching on show that the routine doesn't come back.
    Step(10);
    r->gameObject->SetActive(true);
    Step(10);
    // One routine mark (its start) and both task marks.
    EXPECT_EQ(r->marks.size(), 3u);
    LogCapture log;
    r->gameObject->SetActive(false);
    EXPECT_FALSE(r->StartCoroutine(r->Waits(0.1, false)));
    EXPECT_EQ(log.Count(LogLevel::Error, "inactive"), 1);
}

TEST_F(AsyncTest, StopCoroutineEndsItAndAnExceptionEndsOnlyItsTask) {
    Runner* r = MakeRunner();
    Step();
    Coroutine c = r->StartCoroutine(r->Forever());
    Step(3);
    r->StopCoroutine(c);
    // The count is taken after the stop, so one further pass of the endless loop would change it.
    const size_t marks = r->marks.size();
    Step(3);
    EXPECT_EQ(r->marks.size(), marks);
    EXPECT_FALSE(c.IsRunning());

    LogCapture log;
    r->Throws().Forget();
    Step(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "exception in a task: bad step"), 1);
    // The log also names the component type and its object, which tells the reader whose task
    // failed.
    EXPECT_TRUE(log.Contains("Runner on runner"));
}

TEST_F(AsyncTest, WaitUntilTestsFromTheNextFrameEvenWhenAlreadyTrue) {
    struct U : Behaviour {
        int at = -1;
        bool flag = true;
        Task<> Go() {
            co_await WaitUntil([this] { return flag; });
            at = Time::frameCount();
        }
    };
    auto* u = GameObject::Create("u")->AddComponent<U>();
    Step();
    const int start = Time::frameCount();
    u->Go().Forget();
    // The condition is true already, yet the call returns with the task suspended and the field
    // untouched.
    EXPECT_EQ(u->at, -1);
    Step();
    EXPECT_EQ(u->at, start + 1);
}

TEST_F(AsyncTest, AHeldTaskCanBeAwaitedForItsValueAfterItFinished) {
    Runner* r = MakeRunner();
    Step();
    // Nothing awaits or forgets this task: holding it is enough for it to run, and its result
    // stays readable after the 3 frames its delay takes.
    Task<int> t = r->Child();
    EXPECT_FALSE(t.IsDone());
    Step(5);
    EXPECT_TRUE(t.IsDone());
    EXPECT_EQ(t.Result(), 42);
}

}  // namespace
