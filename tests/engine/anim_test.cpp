/*
 * Plays small clips on figures built in code and checks the resulting pose after a known number of
 * frames. AnimTest writes clips and controllers as JSON into a temporary folder, makes that folder
 * the resource root and builds Figure/Body/Arm with an animator; AimIKTest adds a two-bone chain
 * aimed at a target. The arm clips hold one fixed roll apiece, so a single angle tells which clip
 * plays and how far a cross-fade has come. Step advances time by 1/60 s a frame, from which the
 * expected weights and angles are worked out. Resource roots, cache, tweens and animation are
 * shared by the whole process, so the fixture resets them around a test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/AimIK.h"
#include "engine/anim/Anim.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tweens.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

namespace fs = std::filesystem;

// A clip that holds the arm at a fixed roll about z (degrees).
std::string HoldArm(float length, float degrees) {
    // A single key at time 0 keeps the pose the same over the whole clip. A rotation key is time,
    // x, y, z: HoldArm(0.5f, 90) writes a length of 0.5 and the key [0, 0, 0, 90]. The path starts
    // below the animator's own object, so the figure must have a Body with an Arm in it.
    return R"({"length": )" + std::to_string(length) + R"(, "loop": true, "tracks": [{"path": "Body/Arm", "rotation": [[0, 0, 0, )" +
           std::to_string(degrees) + "]]}]}";
}

// Angle of the arm's local rotation from none, in degrees.
float ArmAngle(const Transform* arm) { return Angle(arm->localRotation(), Identity()); }

struct AnimTest : testing_support::WorldTest {
    fs::path root;
    std::vector<std::string> savedRoots;
    GameObject* figure = nullptr;
    Transform* arm = nullptr;
    Animator* animator = nullptr;

    // path is the asset path as Resources::Load takes it, without ".json". Writing has to come
    // before the load of that path.
    void Write(const std::string& path, const std::string& text) {
        const fs::path file = root / (path + ".json");
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    void SetUp() override {
        WorldTest::SetUp();
        root = fs::temp_directory_path() / ("anim_test_" + std::to_string(getpid()));
        fs::remove_all(root);
        // Taken before SetRoots replaces them, for TearDown to put back.
        savedRoots = Resources::Roots();
        Resources::SetRoots({root.string()});
        // The tests reuse paths such as "Anim/Figure"; with an old cache entry a load could miss
        // the file written here.
        Resources::ClearCache();
        Tweens::Reset();
        Anim::Reset();
        Tweens::Install();
        Anim::Install();
        RegisterAnimComponents();

        // Lengths and angles differ from clip to clip, so either of them tells which clip is in
        // use.
        Write("Anim/Clips/Idle", HoldArm(1.0f, 0));
        Write("Anim/Clips/Aim", HoldArm(0.5f, 90));
        Write("Anim/Clips/Dance1", HoldArm(2.0f, 10));
        Write("Anim/Clips/DanceA", HoldArm(3.0f, 20));
        Write("Anim/Clips/DanceB", HoldArm(4.0f, 30));
        // Scale goes 1, 2, 1 over one second, which makes it 1.5 at 0.25 s. The empty path means
        // the animator's own object.
        Write("Anim/Clips/Pulse", R"({"length": 1, "loop": true, "tracks": [{"path": "", "scale": [[0, 1, 1, 1], [0.5, 2, 2, 2], [1, 1, 1, 1]]}]})");
        // x goes from 0 to 4 in one second and, with loop off, has to stay at 4.
        Write("Anim/Clips/Grow", R"({"length": 1, "loop": false, "tracks": [{"path": "", "position": [[0, 0, 0, 0], [1, 4, 0, 0]]}]})");
        // The order of the states is their priority: the first whose condition is on wins. The
        // state "Dance" plays a clip called "Dance1", so the tests can tell a lookup by state name
        // from one by clip name. A clip name stands for a file in Anim/Clips.
        Write("Anim/Figure", R"({"default": "Idle", "crossFade": 0.25, "states": [
            {"name": "Aim", "clip": "Aim", "condition": "IsAim"},
            {"name": "Dance", "clip": "Dance1", "condition": "IsDance"},
            {"name": "Idle", "clip": "Idle", "condition": "IsIdle"}]})");
        // No cross-fade and no condition on Pulse: it plays until IsGrow is on.
        Write("Anim/Button", R"({"default": "Pulse", "crossFade": 0, "states": [{"name": "Pulse", "clip": "Pulse"}, {"name": "Grow", "clip": "Grow", "condition": "IsGrow"}]})");

        figure = GameObject::Create("Figure");
        GameObject* body = GameObject::Create("Body", figure->transform);
        arm = GameObject::Create("Arm", body->transform)->transform;
        animator = figure->AddComponent<Animator>();
        animator->controller = Resources::Load<AnimatorController>("Anim/Figure");
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // controller unchecked.
        ASSERT_NE(animator->controller, nullptr);
    }
    // Undoes SetUp, with the base class last. The cache is cleared after the roots are put back,
    // so no asset from the temporary folder outlives it.
    void TearDown() override {
        Tweens::Reset();
        Anim::Reset();
        Resources::SetRoots(savedRoots);
        Resources::ClearCache();
        fs::remove_all(root);
        WorldTest::TearDown();
    }
};

TEST_F(AnimTest, SetBoolSwitchesStateWithACrossFadeSteppedFrameByFrame) {
    Step();
    EXPECT_EQ(animator->currentState(), "Idle");  // no parameter on: the default
    EXPECT_NEAR(ArmAngle(arm), 0.0f, 1e-3f);

    animator->SetBool("IsAim", true);
    // 0.25 s is 15 frames, so frames 1 to 14 are inside the fade and the 15th ends it. Both poses
    // turn about z, so the angle grows with the weight: 90 * n / 15, or 6 degrees a frame.
    for (int n = 1; n < 15; ++n) {  // 0.25 s at 1/60 s
        Step();
        ASSERT_TRUE(animator->IsInTransition()) << n;
        EXPECT_EQ(animator->nextState(), "Aim");
        EXPECT_NEAR(animator->transitionWeight(), n / 15.0f, 1e-4f) << n;
        EXPECT_NEAR(ArmAngle(arm), 90.0f * n / 15.0f, 0.05f) << n;
    }
    Step();
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->currentState(), "Aim");
    EXPECT_NEAR(ArmAngle(arm), 90.0f, 1e-3f);

    // Listed first, Aim wins over Dance while both are on.
    animator->SetBool("IsDance", true);
    // 20 frames are more than the 15 of a fade, so a wrong switch to Dance would be complete and
    // visible by now.
    Step(20);
    EXPECT_EQ(animator->currentState(), "Aim");
}

// States are chosen by their conditions' parameters: a parameter of another name never counts, and a
// new controller of the same shape chooses by its own conditions, not the last one's.
TEST_F(AnimTest, ANewControllerChoosesByItsOwnConditions) {
    // Same state names, clips and order as Anim/Figure, but the conditions of Aim and Dance are
    // exchanged. An animator that kept the old controller's conditions would choose Dance for
    // IsDance. With no cross-fade one step shows the choice.
    Write("Anim/Swapped", R"({"default": "Idle", "crossFade": 0, "states": [
        {"name": "Aim", "clip": "Aim", "condition": "IsDance"},
        {"name": "Dance", "clip": "Dance1", "condition": "IsAim"},
        {"name": "Idle", "clip": "Idle", "condition": "IsIdle"}]})");
    animator->SetBool("IsDancing", true);  // near in name, but not a condition
    Step();
    EXPECT_EQ(animator->currentState(), "Idle");

    animator->SetBool("IsDance", true);
    Step();
    // The first controller does fade, so after one step Dance is still the next state, not the
    // current one.
    EXPECT_EQ(animator->nextState(), "Dance");

    // Swapped in the middle of a fade. The parameters belong to the animator and live on: IsDance
    // is still on and is now read by the new conditions.
    animator->controller = Resources::Load<AnimatorController>("Anim/Swapped");
    ASSERT_NE(animator->controller, nullptr);
    Step();
    EXPECT_EQ(animator->currentState(), "Aim") << "IsDance is the swapped controller's Aim";
    animator->SetBool("IsDance", false);
    // Set by hash here and cleared by name further down: both reach the same parameter.
    animator->SetBool(Animator::StringToHash("IsAim"), true);
    Step();
    EXPECT_EQ(animator->currentState(), "Dance");
    animator->SetBool("IsAim", false);
    animator->SetBool("IsIdle", true);
    Step();
    EXPECT_EQ(animator->currentState(), "Idle");
}

// After 7 of 15 frames the arm is at 90 * 7 / 15 = 42 degrees. The fade back starts there, so its
// first frame shows 42 * 14 / 15 = 39.2; starting from the full aim pose it would jump to 84.
TEST_F(AnimTest, AnInterruptedFadeStartsFromThePoseOnScreen) {
    Step();
    animator->SetBool("IsAim", true);
    Step(7);  // weight 7/15: 42 degrees
    const float shown = ArmAngle(arm);
    EXPECT_NEAR(shown, 42.0f, 0.05f);
    // Now no condition is on, which leads back to the default state.
    animator->SetBool("IsAim", false);
    Step();
    EXPECT_EQ(animator->nextState(), "Idle");
    EXPECT_NEAR(ArmAngle(arm), shown * 14.0f / 15.0f, 0.05f);  // no jump back to the full aim pose
    // The first frame of the way back was stepped above; 14 more complete the 15.
    Step(14);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NEAR(ArmAngle(arm), 0.0f, 1e-3f);
}

TEST_F(AnimTest, OverrideSlotIsReplacedPerCallNeverChained) {
    auto danceA = Resources::Load<AnimationClip>("Anim/Clips/DanceA");
    auto danceB = Resources::Load<AnimationClip>("Anim/Clips/DanceB");
    ASSERT_TRUE(danceA && danceB);
    animator->controller = Resources::Load<AnimatorController>("Anim/Figure");
    // Set before the first step, so the animator begins in Dance without a fade and shows the full
    // 10 degrees after one frame.
    animator->SetBool("IsDance", true);
    Step();
    EXPECT_NEAR(ArmAngle(arm), 10.0f, 1e-3f);  // the controller's own "Dance1"
    EXPECT_FLOAT_EQ(animator->GetClipLength("Dance"), 2.0f);

    // The key is the name of the clip in the controller, not of the state. The state keeps
    // playing, so the new pose is there at the next step, with no cross-fade.
    animator->SetOverride("Dance1", danceA);
    Step();
    EXPECT_NEAR(ArmAngle(arm), 20.0f, 1e-3f);
    // Again under "Dance1", though DanceA is what plays in the slot: the second override replaces
    // the first and is not looked up under its name.
    animator->SetOverride("Dance1", danceB);
    Step();
    EXPECT_NEAR(ArmAngle(arm), 30.0f, 1e-3f);
    EXPECT_EQ(animator->GetClip("Dance1"), danceB);
    EXPECT_EQ(animator->GetOverride("DanceA"), nullptr);  // the slot stays the placeholder's name
    // The length follows the override whether asked by state or by clip name: 4 s is DanceB's,
    // against 2 s for Dance1 itself.
    EXPECT_FLOAT_EQ(animator->GetClipLength("Dance"), 4.0f);
    EXPECT_FLOAT_EQ(animator->GetClipLength("Dance1"), 4.0f);

    // Null takes the override away and the controller's own clip is back.
    animator->SetOverride("Dance1", nullptr);
    Step();
    EXPECT_NEAR(ArmAngle(arm), 10.0f, 1e-3f);
}

// Asked before any step, so lengths do not depend on the animator having run. "Dance1" is found as
// a clip name, since no state is called that. An unknown name gives 0 and one warning that names
// it.
TEST_F(AnimTest, ClipLengthsByStateOrClipName) {
    EXPECT_FLOAT_EQ(animator->GetClipLength("Idle"), 1.0f);
    EXPECT_FLOAT_EQ(animator->GetClipLength("Aim"), 0.5f);
    EXPECT_FLOAT_EQ(animator->GetClipLength("Dance1"), 2.0f);
    LogCapture log;
    EXPECT_EQ(animator->GetClipLength("Nothing"), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Nothing"), 1);
}

TEST_F(AnimTest, DisabledAnimatorFreezesThePoseAndKeepsParameters) {
    animator->SetBool("IsAim", true);
    Step(20);
    ASSERT_NEAR(ArmAngle(arm), 90.0f, 1e-3f);

    animator->SetEnabled(false);
    animator->SetBool("IsAim", false);
    animator->SetBool("IsIdle", true);
    // Parameters change at once even while the animator is off; only the choice of state waits.
    EXPECT_FALSE(animator->GetBool("IsAim"));
    EXPECT_TRUE(animator->GetBool("IsIdle"));
    arm->SetLocalRotation(Euler(0, 0, 45));  // someone else (a ragdoll) moves the bone
    Step(30);
    EXPECT_NEAR(ArmAngle(arm), 45.0f, 1e-3f);
    EXPECT_EQ(animator->currentState(), "Aim");

    animator->SetEnabled(true);
    Step();
    EXPECT_EQ(animator->nextState(), "Idle");  // the parameters set while off take effect now
    // The fade starts from the animator's own last pose of 90 degrees, 90 * 14 / 15 = 84, and not
    // from the 45 the bone was turned to meanwhile, which would give 42.
    EXPECT_NEAR(ArmAngle(arm), 84.0f, 0.05f);
}

TEST_F(AnimTest, ClipsInterpolateLoopAndHoldOnTheirOwnObject) {
    GameObject* button = GameObject::Create("Button");
    auto* a = button->AddComponent<Animator>();
    a->controller = Resources::Load<AnimatorController>("Anim/Button");
    ASSERT_NE(a->controller, nullptr);
    Step(15);  // 0.25 s
    EXPECT_NEAR(button->transform->localScale().x, 1.5f, 1e-3f);
    // 75 frames in all make 1.25 s, which wraps to 0.25 s in a one-second loop: 1.5 again.
    Step(60);  // 1.25 s: looped
    EXPECT_NEAR(button->transform->localScale().y, 1.5f, 1e-3f);
    EXPECT_EQ(button->transform->localPosition(), Vector3(0, 0, 0));  // position is no clip's: untouched

    a->SetBool("IsGrow", true);  // crossFade 0: at once; the clip does not loop
    // Half a second into Grow: half of 4.
    Step(30);
    EXPECT_NEAR(button->transform->localPosition().x, 2.0f, 1e-3f);
    EXPECT_EQ(button->transform->localScale(), Vector3(1, 1, 1));  // back to the scale it had when bound
    // 2 s in, well past the clip's end, the last key still holds exactly.
    Step(90);
    EXPECT_EQ(button->transform->localPosition(), Vector3(4, 0, 0));
}

// A bone set by the animator has its world placement worked out afresh, whether a bone above it was
// set too (told with it), only one further up, or none: a table of figures from a few bones to many,
// some bones between animated ones left unanimated, each read every frame so that a stale placement
// would show.
TEST_F(AnimTest, EveryAnimatedBoneFollowsItsPoseInTheWorld) {
    struct Case {
        int bones;
        int animatedEvery;  // every n-th bone has a track (bone 0, the figure's own object, among them)
        bool rootAnimated;
    };
    // The table covers the ways an animated bone can hang. In {3, 1} parent and child both have
    // tracks. In {12, 3} bones 0, 3, 6 and 9 have them, and bone 3 hangs under bone 1, which has
    // none, with the animated bone 0 above that. In {6, 2, false} bones 2 and 4 have tracks and
    // nothing above them does.
    const Case cases[] = {{3, 1, true}, {6, 2, false}, {12, 3, true}, {40, 2, false}, {90, 5, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE("bones " + std::to_string(k.bones) + ", every " + std::to_string(k.animatedEvery));
        GameObject* root = GameObject::Create("Rig");
        // The rig's root stands away from the origin, so a placement worked out without the
        // objects above the figure would be off.
        root->transform->SetLocalPosition({1, 2, 0});
        GameObject* fig = GameObject::Create("Fig", root->transform);
        // Bone b hangs under bone (b - 1) / 2: a binary tree, 0 the figure itself.
        std::vector<Transform*> bones{fig->transform};
        std::vector<std::string> paths{""};
        for (int b = 1; b < k.bones; ++b) {
            // A parent's number is lower than its child's, so the parent already exists. Bone 5
            // hangs under bone 2, which hangs under the figure, and its path becomes "B2/B5".
            const int parent = (b - 1) / 2;
            Transform* t = GameObject::Create("B" + std::to_string(b), bones[static_cast<size_t>(parent)])->transform;
            t->SetLocalPosition({0.5f, 0.25f * static_cast<float>(b % 3), 0});
            bones.push_back(t);
            // The figure's own path is empty; its children take their bare name, as a leading
            // slash would not match.
            paths.push_back(paths[static_cast<size_t>(parent)].empty() ? t->gameObject->name
                                                                         : paths[static_cast<size_t>(parent)] + "/" + t->gameObject->name);
        }
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Wave" + std::to_string(k.bones);
        clip->length = 1;
        clip->loop = true;
        for (int b = 0; b < k.bones; ++b) {
            if (b % k.animatedEvery != 0 || (b == 0 && !k.rootAnimated)) continue;
            AnimationClip::Track track;
            track.path = paths[static_cast<size_t>(b)];
            const float x = 0.1f * static_cast<float>(b % 7);
            // Over one second x moves by 1 and the roll by 40 degrees plus the bone's number, so
            // the pose changes in every frame checked. The 20 frames cover a third of a second and
            // do not reach the loop.
            track.position = {{0, {x, 0.5f, 0}}, {1, {x + 1, 0.5f, 0}}};
            track.rotation = {{0, Euler({0, 0, 0})}, {1, Euler({0, 0, 40.0f + static_cast<float>(b)})}};
            clip->tracks.push_back(track);
        }
        auto controller = std::make_shared<AnimatorController>();
        AnimatorState state;
        state.name = "Wave";
        state.clip = clip;
        // The controller is built in code with one state, no condition and no default; that state
        // is the one that plays.
        controller->states.push_back(state);
        auto* a = fig->AddComponent<Animator>();
        a->controller = controller;

        for (int frame = 0; frame < 20; ++frame) {
            Step();
            for (size_t b = 0; b < bones.size(); ++b) {
                // The placement made afresh from the local values, the scene's root down.
                Matrix4x4 m(1.0f);
                // Collected from the bone upwards and multiplied in reverse, since a parent's
                // matrix has to stand to the left of its child's.
                std::vector<const Transform*> chain;
                for (const Transform* t = bones[b]; t; t = t->parent()) chain.push_back(t);
                for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                    m = m * glm::translate(Matrix4x4(1.0f), (*it)->localPosition()) * glm::mat4_cast((*it)->localRotation()) *
                        glm::scale(Matrix4x4(1.0f), (*it)->localScale());
                // The fourth column of the matrix holds the translation, which is the bone's place
                // in the world.
                const Vector3 want(m[3]);
                const Vector3 got = bones[b]->position();
                ASSERT_NEAR(got.x, want.x, 1e-4f) << "bone " << b << ", frame " << frame;
                // z is not compared: offsets and tracks stay in the x-y plane and the rolls turn
                // about z, so it stays 0.
                ASSERT_NEAR(got.y, want.y, 1e-4f) << "bone " << b << ", frame " << frame;
            }
        }
        Destroy(root);
        Step();
    }
}

TEST_F(AnimTest, AMissingTrackPathLogsOnceAndTheRestPlays) {
    Write("Anim/Clips/Broken", R"({"length": 1, "tracks": [{"path": "Body/Leg", "rotation": [[0, 0, 0, 50]]},
        {"path": "Body/Arm", "rotation": [[0, 0, 0, 60]]}]})");
    // With neither a default nor a condition, the single state still plays.
    Write("Anim/Broken", R"({"states": [{"name": "Only", "clip": "Broken"}]})");
    animator->controller = Resources::Load<AnimatorController>("Anim/Broken");
    ASSERT_NE(animator->controller, nullptr);
    LogCapture log;
    Step(10);
    // Ten frames, one error: the missing path is reported once and not at each frame. The next
    // check makes sure that nothing else is logged as an error.
    EXPECT_EQ(log.Count(LogLevel::Error, "Body/Leg"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_NEAR(ArmAngle(arm), 60.0f, 1e-3f);
}

TEST_F(AnimTest, BadFilesAreRefusedWithFileAndPath) {
    struct Case {
        const char* path;
        const char* json;
        // The JSON path expected right after the file name. In Backwards the second key (index 1)
        // has time 0.2 after 0.5, so the path ends in /rotation/1; an unknown field is named by
        // its own path.
        const char* where;
    } cases[] = {
        {"Anim/Clips/Backwards", R"({"tracks": [{"path": "A", "rotation": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}]})", ": /tracks/0/rotation/1: "},
        {"Anim/Clips/NoPath", R"({"tracks": [{"rotation": [[0, 0, 0, 0]]}]})", ": /tracks/0/path: "},
        {"Anim/Clips/Odd", R"({"tracks": [], "speed": 2})", ": /speed: unknown field"},
        {"Anim/BadDefault", R"({"default": "Run", "states": [{"name": "Idle", "clip": "Idle"}]})", ": /default: "},
        {"Anim/BadClip", R"({"states": [{"name": "Idle", "clip": "Missing"}]})", ": /states/0/clip: "},
        {"Anim/Empty", R"({"states": []})", ": /states: "},
    };
    for (const Case& c : cases) {
        Write(c.path, c.json);
        std::string error;
        // The folder decides the loader: clips lie under Anim/Clips/, controllers directly under
        // Anim/.
        const bool isClip = std::string(c.path).rfind("Anim/Clips/", 0) == 0;
        const bool loaded = isClip ? AnimationClip::LoadAsset(c.path, error) != nullptr
                                   : AnimatorController::LoadAsset(c.path, error) != nullptr;
        EXPECT_FALSE(loaded) << c.path;
        EXPECT_NE(error.find(std::string(c.path) + ".json" + c.where), std::string::npos) << error;
    }
}

TEST_F(AnimTest, TemplatesSetTheControllerAndIKFields) {
    // "#arm" and "#aim" refer to ids of nodes that stand further down in the same template, after
    // the components that use them.
    auto node = nlohmann::json::parse(R"({"name": "Hero", "id": "hero", "components": [
        {"type": "Animator", "controller": "Anim/Figure", "speed": 2},
        {"type": "AimIK", "positionWeight": 0.5, "axis": [0, 1, 0], "bones": [{"transform": "#arm", "weight": 0.5}],
         "target": "#aim"}],
        "children": [{"name": "Arm", "id": "arm"}, {"name": "AimPoint", "id": "aim"}]})");
    GameObject* hero = InstantiateJson(node, "inline");
    ASSERT_NE(hero, nullptr);
    auto* a = hero->GetComponent<Animator>();
    auto* ik = hero->GetComponent<AimIK>();
    ASSERT_TRUE(a && ik);
    ASSERT_NE(a->controller, nullptr);
    EXPECT_EQ(a->controller->assetPath, "Anim/Figure");
    EXPECT_EQ(a->controller->states.size(), 3u);
    EXPECT_EQ(a->speed, 2.0f);
    ASSERT_EQ(ik->bones.size(), 1u);
    // The reference leads to the new instance's own child.
    EXPECT_EQ(ik->bones[0].transform.Get(), hero->transform->Find("Arm"));
    EXPECT_EQ(ik->target.Get(), hero->transform->Find("AimPoint"));
    EXPECT_EQ(ik->axis, Vector3(0, 1, 0));
}

// A two-bone arm at the origin along +x: shoulder → elbow (1 along) → hand (1 further).
struct AimIKTest : AnimTest {
    Transform* shoulder = nullptr;
    Transform* elbow = nullptr;
    Transform* hand = nullptr;
    Transform* target = nullptr;
    AimIK* ik = nullptr;

    // At rest the hand is at (2, 0, 0) and points along +x, while the target at (-1, 4, 0) lies up
    // and behind it, so a large turn is needed.
    void SetUp() override {
        AnimTest::SetUp();
        GameObject* rig = GameObject::Create("Rig");
        shoulder = GameObject::Create("Shoulder", rig->transform)->transform;
        elbow = GameObject::Create("Elbow", shoulder)->transform;
        elbow->SetLocalPosition({1, 0, 0});
        hand = GameObject::Create("Hand", elbow)->transform;
        hand->SetLocalPosition({1, 0, 0});
        target = GameObject::Create("Target")->transform;
        target->SetPosition({-1, 4, 0});
        ik = rig->AddComponent<AimIK>();
        // Listed from the root of the chain to its tip. The shoulder takes part of the turn at
        // half weight, and the elbow, at full weight, can make up the rest.
        ik->bones = {{shoulder, 0.5f}, {elbow, 1.0f}};
        ik->aimTransform = hand;
        ik->axis = {1, 0, 0};
        ik->target = target;
    }
    // Degrees between the hand's aim axis and the direction from the hand to the target.
    float AimError() const { return Angle(hand->rotation() * Vector3(1, 0, 0), target->position() - hand->position()); }
};

TEST_F(AimIKTest, FullWeightAimsTheChainAndZeroLeavesThePose) {
    ik->positionWeight = 0;
    Step(3);
    // Compared exactly: at weight 0 the solver must not touch the bones, not even by rounding.
    EXPECT_EQ(shoulder->localRotation(), Identity());
    EXPECT_EQ(elbow->localRotation(), Identity());

    ik->positionWeight = 1;
    Step();
    EXPECT_LT(AimError(), 0.5f);
    // Turning the elbow alone could satisfy the aim check, so the shoulder's share is checked by
    // itself.
    EXPECT_GT(Angle(shoulder->localRotation(), Identity()), 1.0f);  // the root took part of the turn

    target->SetPosition({3, -2, 0});  // follows a moving target
    Step();
    EXPECT_LT(AimError(), 0.5f);
}

TEST_F(AimIKTest, PartialWeightBlendsAndDoesNotCreepOverFrames) {
    ik->positionWeight = 0.5f;
    Step();
    const float first = AimError();
    // The error with no aiming at all: from the hand at rest the target lies in direction (-3, 4,
    // 0), about 126.9 degrees from +x. Half weight has to end clearly between that and 0.
    const float fromStart = Angle(Vector3(1, 0, 0), target->position() - Vector3(2, 0, 0));
    EXPECT_GT(first, 5.0f);
    EXPECT_LT(first, fromStart - 5.0f);
    Step(30);
    // If the solver started from its own last result, 30 frames at half weight would close in on
    // the target and the error would shrink.
    EXPECT_NEAR(AimError(), first, 1e-2f);  // the same pose every frame, not a little more each time

    // No step follows: the bones must be back as soon as the component is switched off.
    ik->SetEnabled(false);  // gives the bones back
    EXPECT_LT(Angle(shoulder->localRotation(), Identity()), 1e-3f);
    EXPECT_LT(Angle(elbow->localRotation(), Identity()), 1e-3f);
}

TEST_F(AimIKTest, SolvesAfterTheAnimatorAndWeightTweensDriveIt) {
    // The animator holds the shoulder at -45 degrees every frame; the IK aims on top of that.
    Write("Anim/Clips/Droop", R"({"length": 1, "loop": true, "tracks": [{"path": "Shoulder", "rotation": [[0, 0, 0, -45]]}]})");
    Write("Anim/Rig", R"({"states": [{"name": "Droop", "clip": "Droop"}]})");
    // The animator joins the rig after the AimIK did, so the order in which the two were added
    // cannot be what makes the IK solve last.
    auto* a = shoulder->parent()->gameObject->AddComponent<Animator>();
    a->controller = Resources::Load<AnimatorController>("Anim/Rig");
    ASSERT_NE(a->controller, nullptr);

    ik->positionWeight = 0;
    Step();
    // At weight 0 the animator's pose shows through unchanged.
    EXPECT_NEAR(Angle(shoulder->localRotation(), Euler(0, 0, -45)), 0.0f, 1e-3f);

    Tweens::To(ik, [this] { return ik->positionWeight; }, [this](float w) { ik->positionWeight = w; }, 1.0f, 0.5f);
    // 0.5 s is 30 frames, so the tween ends in the last of them, exactly on 1, and the pose of
    // that same frame is already aimed.
    Step(30);
    EXPECT_EQ(ik->positionWeight, 1.0f);
    EXPECT_LT(AimError(), 0.5f);
    // The animator goes on writing -45 degrees to the shoulder, and the aim has to hold on top of
    // it.
    Step(5);
    EXPECT_LT(AimError(), 0.5f);
}

}  // namespace
