/*
 * Checks the tween system by stepping simulated frames and comparing the driven value, the tween
 * handle and the callbacks with numbers worked out by hand. The fixture puts a Dial in the world,
 * and its Value helper wraps Tweens::To so that the setter logs its writes as well as storing
 * them. Step advances 1/60 s a frame unless given another length, so 30 plain frames stand for
 * half a second. Easing functions and animation curves are pure calculations, so their tests need
 * no world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/async/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Tweens.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

// Something with a value to drive; `writes` records who wrote it, in order.
class Dial : public Component {
public:
    float value = 0;
    Color color = Color::white();
    std::vector<std::pair<std::string, float>> writes;
};

struct TweenTest : testing_support::WorldTest {
    Dial* dial = nullptr;
    void SetUp() override {
        WorldTest::SetUp();
        // Tweens is reached through static calls, so it is cleared before Install and again in
        // TearDown. There the reset comes before the world goes away, because the setters hold raw
        // Dial pointers.
        Tweens::Reset();
        Tweens::Install();
        dial = GameObject::Create("Dial")->AddComponent<Dial>();
    }
    void TearDown() override {
        Tweens::Reset();
        WorldTest::TearDown();
    }
    // A tween of dial->value whose writes are logged under `label`.
    Tween Value(float end, float duration, const std::string& label = "", Dial* d = nullptr) {
        // The lambdas capture this local pointer rather than the fixture's dial, so tweens on
        // different Dials stay apart. The same pointer is passed as the tween's target, which ties
        // the lambdas to the component's life: once it is destroyed, the tween ends and the setter
        // is not called again.
        Dial* target = d ? d : dial;
        return Tweens::To(
            target, [target] { return target->value; },
            [target, label](float v) {
                target->value = v;
                target->writes.emplace_back(label, v);
            },
            end, duration);
    }
};

TEST_F(TweenTest, LinearTweenLandsExactlyOnItsEndWhenTimeReachesTheDurationAndCompletesOnce) {
    dial->value = 0.3f;
    int completions = 0;
    Tween t = Value(1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Step(59);
    EXPECT_LT(Time::time(), 1.0);
    // The start is the 0.3 found at creation, not zero: 0.3 + 0.7 × 59/60 is about 0.988.
    EXPECT_NEAR(dial->value, 0.3f + 0.7f * 59.0f / 60.0f, 1e-4f);
    EXPECT_LT(dial->value, 1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(t.IsActive());

    Step();
    EXPECT_GE(Time::time(), 1.0);
    EXPECT_EQ(dial->value, 1.0f);  // exactly, not nearly
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());

    // The handle stays safe after the end: nothing it does reaches another tween or the value.
    dial->value = 5.0f;
    // The chain must be harmless on an ended tween. The new callback adds 10 rather than 1, so a
    // count of 11 would show that it had been attached and run.
    t.SetEase(Ease::OutBack).SetDelay(1).OnComplete([&] { completions += 10; }).Kill();
    Step(30);
    EXPECT_EQ(dial->value, 5.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, RoundDurationsEndOnTheFrameTheirTimeIsUpDespiteFloatSums) {
    // 3 × 0.1f summed falls a hair below 0.3f; the tween still ends on the third frame.
    Tween t = Value(1.0f, 0.3f).SetEase(Ease::Linear);
    Step(2, 0.1);
    EXPECT_TRUE(t.IsActive());
    Step(1, 0.1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(dial->value, 1.0f);
}

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

TEST(EaseTest, KnownPointsAndExactEnds) {
    // In and Out forms mirror each other, Out(t) = 1 − In(1 − t), which gives a quick check on new
    // rows: OutBounce 0.765625 and InBounce 0.234375 add up to 1 at the midpoint, as do the two
    // Back values.
    const EaseCase cases[] = {
        {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InSine, 0.5f, 0.2928932f},  {Ease::OutSine, 0.5f, 0.7071068f},  {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f}, {Ease::OutElastic, 0.5f, 1.015625f},
    };
    for (const EaseCase& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << "ease " << static_cast<int>(c.ease) << " at " << c.t;
    // Walks the enum by number, so it relies on Linear being first, OutElastic last and no gaps
    // between them. An ease added after OutElastic would not be covered until this bound moves.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::OutElastic); ++e) {
        // The ends are compared exactly, since a formula that only came close to 0 or 1 would
        // leave a finished value slightly off.
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f) << "ease " << e;
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f) << "ease " << e;
        EXPECT_EQ(EaseValue(static_cast<Ease>(e), 1.5f), 1.0f) << "ease " << e;  // clamped
    }
}

TEST_F(TweenTest, EasingShapesTheWayAndOvershootReachesTheSetter) {
    Value(1.0f, 1.0f).SetEase(Ease::InQuad);
    Step(30);
    EXPECT_NEAR(dial->value, 0.25f, 1e-4f);

    Dial* other = GameObject::Create("Other")->AddComponent<Dial>();
    Value(1.0f, 1.0f, "", other).SetEase(Ease::OutBack);
    // 45 of 60 frames is t = 0.75, where OutBack is at about 1.064, past the end value but not yet
    // settled back.
    Step(45);
    EXPECT_GT(other->value, 1.0f);  // overshoot is not clamped away
}

TEST(AnimationCurveTest, HermiteBetweenKeysAndHeldOutsideThem) {
    const AnimationCurve flat = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);  // 3s² − 2s³
    EXPECT_FLOAT_EQ(flat.Evaluate(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(flat.Evaluate(2.0f), 1.0f);

    const AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 2);
    // The arguments are start time, start value, end time, end value, so the line climbs to 2 and
    // a quarter of the way is 0.5.
    EXPECT_FLOAT_EQ(line.Evaluate(0.25f), 0.5f);

    // Tangents scale with the segment's span: an out slope of 2 over a 2 s segment, value 0 at both ends.
    AnimationCurve bump({{0, 0, 0, 2}, {2, 0, 0, 0}});
    EXPECT_FLOAT_EQ(bump.Evaluate(1.0f), 0.5f);  // h10(0.5) × span × slope = 0.125 × 2 × 2

    // Three keys: each segment uses its own pair.
    AnimationCurve three({{0, 0, 0, 0}, {1, 1, 0, 0}, {3, 0, 0, 0}});
    // Time 1 falls exactly on the middle key, where both neighbouring segments must agree. Time 2
    // is halfway through the 2 s segment from 1 down to 0, hence 0.5.
    EXPECT_FLOAT_EQ(three.Evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(three.Evaluate(2.0f), 0.5f);
    // A curve without keys evaluates to 0 instead of reaching for a first key.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
}

TEST(AnimationCurveTest, ReadsAndWritesTheTemplateShapeAndRejectsBadKeys) {
    ReadContext ctx;
    AnimationCurve c;
    ASSERT_TRUE(FieldTraits<AnimationCurve>::Read(nlohmann::json::parse(R"({"keys": [[0, 0, 0, 0], [1, 1, 2, 2]]})"), c, ctx))
        << ctx.error;
    ASSERT_EQ(c.keys().size(), 2u);
    EXPECT_EQ(c.keys()[1].inTangent, 2.0f);
    // The JSON library compares integers and floats by value, so floats written by the curve still
    // equal the whole numbers in this literal.
    EXPECT_EQ(FieldTraits<AnimationCurve>::Write(c), nlohmann::json::parse(R"({"keys": [[0, 0, 0, 0], [1, 1, 2, 2]]})"));

    // In order: two keys at the same time, a key with three numbers instead of four, an unknown
    // member, and a bare array where an object is expected. Each path names the spot that must be
    // reported.
    struct Bad {
        const char* json;
        const char* path;
    } bad[] = {
        {R"({"keys": [[0, 0, 0, 0], [0, 1, 0, 0]]})", "/keys/1"},
        {R"({"keys": [[0, 0, 0]]})", "/keys/0"},
        {R"({"keys": [[0, 0, 0, 0]], "wrap": 1})", "/wrap"},
        {R"([[0, 0, 0, 0]])", "/"},
    };
    for (const Bad& b : bad) {
        ReadContext e;
        AnimationCurve out;
        EXPECT_FALSE(FieldTraits<AnimationCurve>::Read(nlohmann::json::parse(b.json), out, e)) << b.json;
        // rfind with position 0 can match only at the very start, so this requires the message to
        // begin with the path.
        EXPECT_EQ(e.error.rfind(b.path, 0), 0u) << e.error;
    }
}

TEST_F(TweenTest, CurveEasingAndTransformTweens) {
    // The curve takes the place of a named ease: 15 of 60 frames is 0.25, which the curve turns
    // into 0.15625, so the value is 1.5625.
    Value(10.0f, 1.0f).SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1));
    Step(15);
    EXPECT_NEAR(dial->value, 10.0f * 0.15625f, 1e-3f);

    Transform* t = dial->transform;
    // Both starts are set before the tweens are made, because a tween takes its start at creation.
    // Halfway, scale is then 1.5 and x is 2, with the two tweens sharing one transform.
    t->SetLocalScale({1, 1, 1});
    t->SetPosition({0, 0, 0});
    Tweens::Scale(t, 2.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::Move(t, {4, -2, 0}, 0.5f).SetEase(Ease::Linear);
    Step(15);
    EXPECT_NEAR(t->localScale().x, 1.5f, 1e-4f);
    EXPECT_NEAR(t->position().x, 2.0f, 1e-4f);
    Step(15);
    EXPECT_EQ(t->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(t->position(), Vector3(4, -2, 0));
}

TEST_F(TweenTest, ColourTweenThroughGetterAndSetter) {
    dial->color = Color(1, 1, 1, 0);
    Tweens::To(dial, [this] { return dial->color; }, [this](Color c) { dial->color = c; }, Color(1, 0.5f, 1, 1), 0.5f)
        .SetEase(Ease::Linear);
    Step(15);
    EXPECT_NEAR(dial->color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(dial->color.g, 0.75f, 1e-4f);
    Step(15);
    EXPECT_EQ(dial->color, Color(1, 0.5f, 1, 1));
}

TEST_F(TweenTest, StackedTweensRunInCreationOrderFromStartsTakenAtCreation) {
    Value(1.0f, 1.0f, "A").SetEase(Ease::Linear);
    Step(30);
    EXPECT_NEAR(dial->value, 0.5f, 1e-4f);
    Value(0.0f, 0.25f, "B").SetEase(Ease::Linear);  // starts from 0.5, A's value now
    dial->writes.clear();
    Step();
    ASSERT_EQ(dial->writes.size(), 2u);
    EXPECT_EQ(dial->writes[0].first, "A");
    EXPECT_EQ(dial->writes[1].first, "B");
    // B took 0.5 at creation. Had it read its start on its first move, after A wrote 31/60, the
    // result would be about 0.482 instead of 0.467.
    EXPECT_NEAR(dial->value, 0.5f - 0.5f / 15.0f, 1e-4f);  // B wrote last
    Step(14);
    EXPECT_EQ(dial->value, 0.0f);  // B's end
    Step();
    EXPECT_NEAR(dial->value, 46.0f / 60.0f, 1e-4f);  // A alone again, on its own clock
}

TEST_F(TweenTest, DestroyedTargetEndsItsTweensSilently) {
    int completions = 0;
    Tween t = Value(1.0f, 0.5f).OnComplete([&] { ++completions; });
    Step(10);
    // Destroy is deferred, so the component survives until the next frame ends. After that dial
    // must not be read, and the checks use only the handle, the counter and the active count.
    Destroy(dial->gameObject);
    Step();  // destroyed at the end of this frame
    Step(60);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillByTargetEndsOnlyThatTargetsTweensWithoutCallbacks) {
    Dial* other = GameObject::Create("Other")->AddComponent<Dial>();
    int completions = 0;
    Value(1.0f, 0.5f).OnComplete([&] { ++completions; });
    Value(2.0f, 0.5f).OnComplete([&] { ++completions; });
    // This callback adds 100 and the others add 1, so the final 100 proves that the other target's
    // tween completed and that neither killed one did.
    Value(3.0f, 0.5f, "", other).SetEase(Ease::Linear).OnComplete([&] { completions += 100; });
    Step(5);
    EXPECT_EQ(Tween::CountFor(dial), 2);
    const float held = dial->value;
    EXPECT_EQ(Tween::Kill(dial), 2);
    Step(60);
    // Killing leaves the value where the last write put it, neither jumping to the end nor going
    // back to the start.
    EXPECT_EQ(dial->value, held);
    EXPECT_EQ(other->value, 3.0f);
    EXPECT_EQ(completions, 100);
}

TEST_F(TweenTest, RunsWhileTheDrivenComponentIsDisabled) {
    // Unlike destroying the target, disabling it neither ends nor pauses the tween.
    dial->SetEnabled(false);
    Value(1.0f, 0.5f).SetEase(Ease::Linear);
    Step(15);
    EXPECT_NEAR(dial->value, 0.5f, 1e-4f);
    Step(15);
    EXPECT_EQ(dial->value, 1.0f);
}

TEST_F(TweenTest, TimeScaleZeroHoldsGameTimeTweensButNotUnscaledOnes) {
    Dial* real = GameObject::Create("Real")->AddComponent<Dial>();
    Value(1.0f, 1.0f).SetEase(Ease::Linear);
    Value(1.0f, 1.0f, "", real).SetEase(Ease::Linear).SetUnscaledTime();
    Time::SetTimeScale(0);
    Step(30);
    EXPECT_EQ(dial->value, 0.0f);
    EXPECT_NEAR(real->value, 0.5f, 1e-4f);
    Time::SetTimeScale(1);
    Step(30);
    // The 30 held frames are not made up afterwards: the game-time tween is only halfway when the
    // unscaled one has finished.
    EXPECT_NEAR(dial->value, 0.5f, 1e-4f);
    EXPECT_EQ(real->value, 1.0f);
}

TEST_F(TweenTest, DelayAndLoops) {
    // Delay: nothing moves for 0.5 s, then the 0.5 s tween runs.
    Value(1.0f, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
    Step(29);
    EXPECT_EQ(dial->value, 0.0f);
    // The 30th frame uses up the delay with no time left for the tween itself. Float sums may
    // leave a tiny remainder, hence the tolerance here.
    Step();
    EXPECT_NEAR(dial->value, 0.0f, 1e-4f);
    Step(15);
    EXPECT_NEAR(dial->value, 0.5f, 1e-3f);
    Step(15);
    EXPECT_EQ(dial->value, 1.0f);

    // Yoyo twice: out and back, one completion at the start value.
    Dial* yoyo = GameObject::Create("Yoyo")->AddComponent<Dial>();
    int yoyoDone = 0;
    Value(1.0f, 0.25f, "", yoyo).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++yoyoDone; });
    Step(15);
    EXPECT_NEAR(yoyo->value, 1.0f, 1e-4f);
    EXPECT_EQ(yoyoDone, 0);
    // Each play is 15 frames, so 6 frames into the way back is 1 − 6/15 = 0.6.
    Step(6);
    EXPECT_NEAR(yoyo->value, 0.6f, 1e-3f);
    Step(9);
    EXPECT_EQ(yoyo->value, 0.0f);
    EXPECT_EQ(yoyoDone, 1);

    // Restart for ever: never completes, wraps to the start each play; a long frame spans many plays.
    Dial* spin = GameObject::Create("Spin")->AddComponent<Dial>();
    int spinDone = 0;
    Tween forever = Value(1.0f, 0.25f, "", spin).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++spinDone; });
    Step(66);  // 1.1 s: 4 plays and 0.1 s of the fifth
    EXPECT_NEAR(spin->value, 0.4f, 1e-3f);
    // Total time is now 5.15 s, or 20.6 plays of 0.25 s. The leftover 0.6 is the value, even
    // though this one frame spans more than 16 plays.
    Step(1, 4.05);
    EXPECT_NEAR(spin->value, 0.6f, 1e-3f);
    EXPECT_TRUE(forever.IsActive());
    EXPECT_EQ(spinDone, 0);
}

// Starts its tween from Update, mid-frame.
class Starter : public Component {
public:
    float value = 0;
    int createdAt = -1;
    int doneAt = -1;
    void Update() override {
        // createdAt doubles as the guard: −1 means not started, so later frames do not start a
        // second tween.
        if (createdAt >= 0) return;
        createdAt = Time::frameCount();
        Tweens::To(this, [this] { return value; }, [this](float v) { value = v; }, 1.0f, 0.5f)
            .SetEase(Ease::Linear)
            .OnComplete([this] { doneAt = Time::frameCount(); });
    }
};

TEST_F(TweenTest, ATweenMadeDuringAFrameFirstMovesInTheNextAndLastsItsDurationOfGameTime) {
    Starter* s = GameObject::Create("Starter")->AddComponent<Starter>();
    Step();
    EXPECT_EQ(s->createdAt, 1);
    EXPECT_EQ(s->value, 0.0f);
    Step(30);
    // Made in frame 1, the tween moves in frames 2 to 31. Had it also moved in frame 1, it would
    // have finished in frame 30.
    EXPECT_EQ(s->doneAt, 31);  // 30 frames of 1/60 s after the frame that made it
    EXPECT_EQ(s->value, 1.0f);
}

TEST_F(TweenTest, BadCallsAndThrowingSettersEndWithAnErrorLine) {
    LogCapture log;
    Tween none = Tweens::To(nullptr, [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(log.Count(LogLevel::Error, "needs a live target"), 1);

    int completions = 0;
    Tweens::To(dial, [] { return 0.0f; }, [](float) { throw std::runtime_error("setter broke"); }, 1.0f, 1.0f)
        .OnComplete([&] { ++completions; });
    Value(1.0f, 0.5f, "ok").SetEase(Ease::Linear);
    Step(30);
    // One line over 30 frames shows that the tween ended at its first throw rather than failing
    // again every frame. It was made first and so runs first, which is what puts the tween after
    // it to the test.
    EXPECT_EQ(log.Count(LogLevel::Error, "setter broke"), 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(dial->value, 1.0f);  // the next tween went on
}

}  // namespace
