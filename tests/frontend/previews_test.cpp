// The home screen's hero previews and backdrops, on the real frame: the preview prefabs as the home
// screen instantiates them, skins by the character data's rules, the show-off loops timed frame by
// frame, spinning under a drag, and the backdrops wired into the background manager.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/base/Random.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Template.h"
#include "frontend/RegisterPreviews.h"
#include "frontend/home/DuskhandPreview.h"
#include "frontend/home/HeroPreview.h"
#include "frontend/home/LoomstriderPreview.h"
#include "frontend/home/RotateHeroPreview.h"
#include "frontend/home/VoltcladPreview.h"
#include "level/BgManager.h"
#include "level/CharacterManager.h"
#include "level/LevelManager.h"
#include "level/RegisterBackground.h"
#include "level/RegisterFigures.h"
#include "support/Frames.h"

namespace previewstest {
namespace {

using Characters::HeroPreview;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using testing_support::kDt;

// Shared fixture: each test gets fresh physics, animation, input and random state plus a character
// manager filled from the data files. SetUp and TearDown mirror each other, because the
// singletons, resource roots and global game data outlive a single test and would otherwise leak
// into the next one.
class PreviewsTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The function-local static makes the registration run once per process, however many
        // tests use the fixture.
        static const bool registered = [] {
            engine::RegisterPhysicsComponents();
            engine::RegisterRenderComponents();
            engine::RegisterAnimComponents();
            RegisterFigureComponents();
            RegisterBackgroundComponents();
            RegisterPreviewComponents();
            return true;
        }();
        (void)registered;
        // The old roots are kept so that TearDown can put them back. The cache is cleared after
        // each change of roots, so an asset loaded under one set is not served under the other.
        savedRoots_ = engine::Resources::Roots();
        // The fixture's character data lists Voltclad's skins and three cool poses.
        engine::Resources::SetRoots({TEST_FIXTURES_DIR "/frontend/fixtures/previews", GAME_ASSETS_DIR});
        engine::Resources::ClearCache();
        engine::Physics::Reset();
        engine::Physics::Install();
        engine::Anim::Reset();
        engine::Anim::Install();
        engine::Input::Reset();
        engine::Input::Install();
        // A fixed seed makes the idle times and pose picks repeat from run to run, which the
        // counts of distinct values in the loop tests rely on.
        engine::Random::Seed(4113);
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();

        GameObject* host = GameObject::Create("CharacterManager");
        characters_ = host->AddComponent<Manager::CharacterManager>();
        std::string error;
        // Tests that need other data replace this pointer with a changed copy and leave the loaded
        // asset itself as it is.
        characters_->characterData = engine::Resources::Load<Manager::CharacterData>("Data/Characters", &error);
        ASSERT_TRUE(characters_->characterData) << error;
        characters_->plunkoCharacterData = engine::Resources::Load<Manager::PlunkoCharacterData>("Data/CharactersPlunko", &error);
        ASSERT_TRUE(characters_->plunkoCharacterData) << error;
    }
    void TearDown() override {
        // BackgroundsTest stores a lambda here that captures the fixture, so it must be gone
        // before the fixture is destroyed.
        Manager::BgManager::HomeScreenSource = nullptr;
        engine::SceneManager::ResetAll();
        Manager::BgManager::Instance = nullptr;
        Manager::LevelManager::Instance = nullptr;
        Manager::CharacterManager::Instance = nullptr;
        engine::Input::Uninstall();
        engine::Input::Reset();
        engine::Anim::Reset();
        engine::Physics::Reset();
        engine::Resources::SetRoots(savedRoots_);
        engine::Resources::ClearCache();
        GlobalVariable::GameData = ::GameData();
        WorldTest::TearDown();
    }
    static void Step(int n = 1) { testing_support::Step(n); }

    // A preview prefab as the home screen instantiates it, started.
    template <class T> T* Spawn(const std::string& name) {
        // Returns null when the template cannot be loaded, cannot be instantiated, or has no T on
        // its root, so callers assert on the result first. The single step starts the preview, and
        // the loop tests count their first idle time from that frame.
        auto t = engine::Resources::LoadTemplate("Prefabs/Home/" + name);
        if (!t) return nullptr;
        GameObject* g = engine::Instantiate(t);
        if (!g) return nullptr;
        Step();
        return g->GetComponent<T>();
    }

    // The asset path serves as a label: tests compare it to tell which material a renderer ended
    // up with.
    static std::shared_ptr<engine::Material> Mat(const std::string& name) {
        auto m = std::make_shared<engine::Material>();
        m->assetPath = name;
        return m;
    }

    Manager::CharacterManager* characters_ = nullptr;

private:
    std::vector<std::string> savedRoots_;
};

// ---------------------------------------------------------------- prefabs

TEST_F(PreviewsTest, EveryPreviewPrefabLoadsAsItsHeroWithItsRigSwitchedOff) {
    // One row per prefab: the concrete component type, the hero it is set to, and the animator
    // controller it must carry.
    struct Case {
        const char* prefab;
        const char* type;
        ::Hero hero;
        const char* controller;
        std::vector<std::string> states;  // the animator's bool-driven states besides Idle
    };
    const Case cases[] = {
        {"Preview_Duskhand", "DuskhandPreview", ::Hero::Duskhand, "Anim/Preview_Duskhand", {"Cool"}},
        {"Preview_Voltclad", "VoltcladPreview", ::Hero::Voltclad, "Anim/Preview_Voltclad", {"Fly"}},
        {"Preview_Loomstrider", "LoomstriderPreview", ::Hero::Loomstrider, "Anim/Preview_Loomstrider", {"Dance"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        // Capturing starts before the spawn, so errors and warnings logged while loading and
        // waking are counted too.
        LogCapture log;
        // Fetched through the base class on purpose, so one loop handles all three prefabs. The
        // TypeName check then proves which subclass is really attached.
        HeroPreview* preview = Spawn<HeroPreview>(c.prefab);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->TypeName(), c.type);
        EXPECT_EQ(preview->hero, c.hero);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);

        // What waking collected: every renderer of the model, and its animator with the hero's states.
        const auto renderers = preview->GetComponentsInChildren<engine::Renderer>();
        EXPECT_GE(renderers.size(), 20u);
        EXPECT_EQ(preview->_renderers.size(), renderers.size());
        ASSERT_TRUE(preview->Animator);
        ASSERT_TRUE(preview->Animator->controller);
        EXPECT_EQ(preview->Animator->controller->assetPath, c.controller);
        // FindState gives an index, and a negative one means that the controller lacks the state.
        for (const std::string& state : c.states) EXPECT_GE(preview->Animator->controller->FindState(state), 0) << state;
        EXPECT_EQ(preview->Animator->currentState(), "Idle");

        // The drag reaches the preview through its own collider; the bones never collide.
        EXPECT_NE(preview->GetComponent<RotateHeroPreview>(), nullptr);
        ASSERT_NE(preview->GetComponent<engine::Collider>(), nullptr);
        EXPECT_TRUE(preview->GetComponent<engine::Collider>()->enabled());
        EXPECT_EQ(preview->GetComponent<engine::Rigidbody>(), nullptr) << "a body on the root would fall";
        ASSERT_TRUE(preview->ragDollRig);
        // The rig stays in the prefab but must be inert: with its colliders off and its bodies
        // kinematic, the bones neither block the drag on the root collider nor get pulled away
        // from the animation by gravity.
        const auto bones = preview->ragDollRig->GetComponentsInChildren<engine::Collider>();
        const auto bodies = preview->ragDollRig->GetComponentsInChildren<engine::Rigidbody>();
        EXPECT_EQ(bones.size(), 11u);
        EXPECT_EQ(bodies.size(), 11u);
        for (engine::Collider* bone : bones) EXPECT_FALSE(bone->enabled()) << bone->gameObject->name;
        for (engine::Rigidbody* body : bodies) EXPECT_TRUE(body->isKinematic) << body->gameObject->name;
        engine::Destroy(preview->gameObject);
        Step();
    }
}

TEST_F(PreviewsTest, TheCoolStatePlaysTheSlotAPickedPoseReplacesAndVoltcladWearsItsCannon) {
    auto* duskhand = Spawn<Characters::DuskhandPreview>("Preview_Duskhand");
    ASSERT_NE(duskhand, nullptr);
    // Overrides are looked up by the name of the clip they replace. If the Cool state's own clip
    // had a different name from kCoolSlot, a picked pose would be stored but never shown.
    auto clip = duskhand->Animator->GetClip("Cool");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, HeroPreview::kCoolSlot);

    auto* voltclad = Spawn<Characters::VoltcladPreview>("Preview_Voltclad");
    ASSERT_NE(voltclad, nullptr);
    // Counted rather than just found, so a duplicate cannon fails as well as a missing one. The
    // parent check ties it to the right elbow bone, which makes it follow the arm.
    int cannons = 0;
    for (auto* r : voltclad->GetComponentsInChildren<engine::Renderer>())
        if (r->gameObject->name == "arm_cannon") {
            ++cannons;
            EXPECT_EQ(r->gameObject->transform->parent()->gameObject->name, "pawnfig_3D_rig:Elbow_R");
        }
    EXPECT_EQ(cannons, 1);
}

// ---------------------------------------------------------------- skins

TEST_F(PreviewsTest, UseSkinDressesByTheCharacterDataRules) {
    // Skin 2 brings a camera head, a speaker head and a cannon; skin 1 brings none.
    auto plunko = std::make_shared<Manager::PlunkoCharacterData>();
    // These entries name Duskhand although the preview below is a Voltclad, and the row for id 2
    // still expects them to be worn. Special parts are therefore matched by skin id alone, while
    // the body material must match the hero as well, as the row for id 3 shows.
    plunko->lensheadHeads.push_back({::Hero::Duskhand, 2, Mat("lens2")});
    plunko->hornheadHeads.push_back({::Hero::Duskhand, 2, Mat("horn2")});
    plunko->hornheadCanons.push_back({::Hero::Duskhand, 2, Mat("canon2")});
    characters_->plunkoCharacterData = plunko;
    // A copy is edited, so the loaded character data keeps its own hero list.
    auto data = std::make_shared<Manager::CharacterData>(*characters_->characterData);
    data->heroData = {{::Hero::Voltclad, 1, Mat("volt1")}, {::Hero::Voltclad, 2, Mat("volt2")}, {::Hero::Duskhand, 3, Mat("dusk3")}};
    characters_->characterData = data;

    const std::vector<std::string> names = {"body_geo", "headCAm", "speaker_02_geo", "arm_cannon", "pistol"};
    GameObject* root = GameObject::Create("Voltclad");
    // Built while inactive, so the preview wakes only at SetActive(true), when all its parts exist
    // and its hero is set. Waking earlier would collect an incomplete list of renderers.
    root->SetActive(false);
    std::map<std::string, engine::MeshRenderer*> parts;
    for (const std::string& n : names) parts[n] = GameObject::Create(n, root->transform)->AddComponent<engine::MeshRenderer>();
    // Switched off when the preview wakes: never collected, never dressed.
    GameObject* hidden = GameObject::Create("hidden_geo", root->transform);
    hidden->SetActive(false);
    auto* hiddenRenderer = hidden->AddComponent<engine::MeshRenderer>();
    auto* preview = root->AddComponent<Characters::VoltcladPreview>();
    preview->hero = ::Hero::Voltclad;
    root->SetActive(true);
    Step();
    // Five named parts are expected, not six: the renderer under the inactive child must have been
    // left out.
    ASSERT_EQ(preview->_renderers.size(), names.size());

    // Every part goes back to the template material before each case, so a material left by the
    // previous skin cannot pass for a result of the current one.
    auto reset = [&] {
        for (auto& [n, r] : parts) r->sharedMaterial = Mat("template");
        hiddenRenderer->sharedMaterial = Mat("template");
    };
    // Joins the material names in the order of `names`, with the hidden part after the bar, so one
    // string comparison checks every part, including those that must stay untouched.
    auto worn = [&] {
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : " ") + parts[n]->sharedMaterial->assetPath;
        return out + " | " + hiddenRenderer->sharedMaterial->assetPath;
    };
    struct Case {
        const char* name;
        int id;
        const char* worn;  // body, headCAm, speaker, cannon, pistol | hidden
    };
    // For id 2 the body gets volt2, headCAm lens2, the speaker head horn2 and the cannon canon2,
    // while the pistol keeps its template. For id 1 only the body changes, since no special entry
    // has that id. The other ids leave everything as it was.
    const Case cases[] = {
        {"no special parts: all but the special and the pistol", 1, "volt1 template template template template | template"},
        {"special parts with their own materials", 2, "volt2 lens2 horn2 canon2 template | template"},
        {"another hero's skin id", 3, "template template template template template | template"},
        {"unknown id", 7, "template template template template template | template"},
        {"no skin", -1, "template template template template template | template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        preview->UseSkin(c.id);
        EXPECT_EQ(worn(), c.worn);
    }
}

TEST_F(PreviewsTest, EachPlayableHeroWearsItsFourSkinsFromTheData) {
    for (const auto& [prefab, hero] : {std::pair{"Preview_Duskhand", "Duskhand"}, std::pair{"Preview_Voltclad", "Voltclad"}}) {
        SCOPED_TRACE(prefab);
        HeroPreview* preview = Spawn<HeroPreview>(prefab);
        ASSERT_NE(preview, nullptr);
        engine::Renderer* body = nullptr;
        engine::Renderer* cannon = nullptr;
        // Looks through the renderers the preview collected, since those are the ones UseSkin
        // dresses. The cannon may be absent, so it stays null and its check is skipped.
        for (auto& r : preview->_renderers) {
            if (r->gameObject->name == "body_geo") body = r.Get();
            if (r->gameObject->name == "arm_cannon") cannon = r.Get();
        }
        ASSERT_NE(body, nullptr);
        // Taken before the first UseSkin, so the comparison below is with the material the prefab
        // came with.
        const auto cannonMaterial = cannon ? cannon->sharedMaterial : nullptr;
        std::set<std::string> looks;
        for (int id = 0; id < 4; ++id) {
            preview->UseSkin(id);
            // Wrapping `hero` in a std::string compares the text; comparing the bare char pointers
            // would compare addresses.
            const std::string prefix = std::string(hero) == "Duskhand" ? "Materials/Figure_Duskhand_" : "Materials/Preview_Voltclad_";
            EXPECT_EQ(body->sharedMaterial->assetPath, prefix + std::to_string(id));
            looks.insert(body->sharedMaterial->assetPath);
            if (cannon) {
                EXPECT_EQ(cannon->sharedMaterial, cannonMaterial) << "no skin brings a cannon of its own";
            }
        }
        EXPECT_EQ(looks.size(), 4u);
    }
}

// ---------------------------------------------------------------- show-off loops

// One run of a bool parameter: the frames at which it went on and off (off -1 while still on).
struct Span {
    // `off` is the first frame at which the parameter is false again, so off minus on is the
    // number of frames it was held.
    int on, off;
};

// Steps `seconds` frame by frame and records the runs of `param`; `atOn` runs in each frame a run begins.
std::vector<Span> Record(HeroPreview* preview, const std::string& param, double seconds, const std::function<void()>& atOn = {}) {
    std::vector<Span> runs;
    // Read before the first step, so a parameter that is already on does not count as a run. Its
    // switching off is ignored too, because `runs` is still empty then and back() would be
    // invalid.
    bool was = preview->Animator->GetBool(param);
    const int frames = static_cast<int>(seconds / kDt);
    for (int f = 1; f <= frames; ++f) {
        testing_support::Step();
        const bool now = preview->Animator->GetBool(param);
        if (now && !was) {
            runs.push_back({f, -1});
            if (atOn) atOn();
        }
        // A run still open when the recording ends keeps its -1, so callers must check for that
        // before using its length.
        if (!now && was && !runs.empty()) runs.back().off = f;
        // The controller's default is idle, so IsIdle is first set when a flourish ends.
        if (now) {
            EXPECT_FALSE(preview->Animator->GetBool("IsIdle")) << "idle while " << param << " at frame " << f;
        } else if (!runs.empty()) {
            EXPECT_TRUE(preview->Animator->GetBool("IsIdle")) << "not idle after a flourish at frame " << f;
        }
        was = now;
    }
    return runs;
}

// Seconds from frames, to the nearest frame.
double Secs(int frames) { return frames * kDt; }

// Even the longest cycles give enough runs in 120 seconds. Loomstrider at worst idles 14 s and
// dances 3.125 s, so its runs begin at 14, 31.125 and so on up to 116.75, which makes seven; the
// test asks for five.
TEST_F(PreviewsTest, VoltcladFliesAndLoomstriderDancesAfterTheirIdleSeconds) {
    struct Case {
        const char* prefab;
        const char* param;
        int minIdle, maxIdle;
        double active;
    };
    const Case cases[] = {
        {"Preview_Voltclad", "IsFly", 5, 6, 4.0},
        {"Preview_Loomstrider", "IsDance", 10, 14, 3.125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        HeroPreview* preview = Spawn<HeroPreview>(c.prefab);
        ASSERT_NE(preview, nullptr);
        const std::vector<Span> runs = Record(preview, c.param, 120.0);
        ASSERT_GE(runs.size(), 5u);
        std::set<int> idles;
        int last = 0;  // the frame of the start (one stepped by Spawn)
        for (const Span& r : runs) {
            // Only the last run can be unfinished, and it has no length to check.
            if (r.off < 0) break;
            const double idle = Secs(r.on - last);
            // Idle times are drawn in whole seconds, so the measured time is rounded and must lie
            // within two frames of the result. The slack covers the frame lost at each change of
            // state.
            const int whole = static_cast<int>(std::lround(idle));
            EXPECT_NEAR(idle, whole, 2 * kDt) << "a whole number of idle seconds";
            EXPECT_GE(whole, c.minIdle);
            EXPECT_LE(whole, c.maxIdle);
            idles.insert(whole);
            EXPECT_NEAR(Secs(r.off - r.on), c.active, 2 * kDt);
            last = r.off;
        }
        EXPECT_GE(idles.size(), 2u) << "the idle time is drawn afresh each time";
        engine::Destroy(preview->gameObject);
        Step();
    }
}

TEST_F(PreviewsTest, DuskhandStrikesARandomCoolPoseHeldForThatClipsLength) {
    auto* preview = Spawn<Characters::DuskhandPreview>("Preview_Duskhand");
    ASSERT_NE(preview, nullptr);
    std::set<std::string> cool;
    // The expected poses come from the loaded data, keyed by asset path, so each distinct clip
    // counts once.
    for (const auto& a : characters_->characterData->heroAnimationData)
        if (a.type == CharacterAnimation::IsCool) cool.insert(a.clip->assetPath);
    ASSERT_EQ(cool.size(), 3u);

    std::vector<std::shared_ptr<engine::AnimationClip>> picked;
    // The callback runs once per recorded run, so picked[i] belongs to runs[i]. It reads the
    // override in the very frame IsCool goes on, so the clip must be in place by then.
    const std::vector<Span> runs = Record(preview, "IsCool", 120.0, [&] { picked.push_back(preview->Animator->GetOverride(HeroPreview::kCoolSlot)); });
    ASSERT_GE(runs.size(), 8u);
    std::set<std::string> seen;
    int last = 0;
    for (size_t i = 0; i < runs.size() && runs[i].off >= 0; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(picked[i]);
        EXPECT_TRUE(cool.count(picked[i]->assetPath)) << picked[i]->assetPath;
        seen.insert(picked[i]->assetPath);
        const double idle = Secs(runs[i].on - last);
        EXPECT_NEAR(idle, std::lround(idle), 2 * kDt);
        EXPECT_GE(std::lround(idle), Characters::DuskhandPreview::kMinIdle);
        EXPECT_LE(std::lround(idle), Characters::DuskhandPreview::kMaxIdle);
        // The hold time is not a constant: it must follow the length of whichever clip was picked
        // for this run.
        EXPECT_NEAR(Secs(runs[i].off - runs[i].on), picked[i]->length, 2 * kDt) << picked[i]->assetPath;
        last = runs[i].off;
    }
    EXPECT_EQ(seen.size(), 3u) << "each pose gets its turn over a couple of minutes";
}

TEST_F(PreviewsTest, ThePoseShowsOnTheModelAndIdleComesBack) {
    auto* preview = Spawn<Characters::DuskhandPreview>("Preview_Duskhand");
    ASSERT_NE(preview, nullptr);
    // One counter limits both waits: up to 700 frames for the pose to begin, and up to 1000 in
    // total for it to end. A loop that never flourishes thus fails an assertion and does not hang
    // the test.
    int frames = 0;
    while (!preview->Animator->GetBool("IsCool") && frames++ < 700) Step();
    ASSERT_TRUE(preview->Animator->GetBool("IsCool"));
    Step(20);  // past the cross-fade
    EXPECT_EQ(preview->Animator->currentState(), "Cool");
    // The state must resolve to the override, which shows that the picked clip has really replaced
    // the slot's own clip.
    EXPECT_EQ(preview->Animator->GetClip("Cool"), preview->Animator->GetOverride(HeroPreview::kCoolSlot));
    while (preview->Animator->GetBool("IsCool") && frames++ < 1000) Step();
    Step(20);
    EXPECT_EQ(preview->Animator->currentState(), "Idle");
}

TEST_F(PreviewsTest, AFlourishWithNothingToPlayIsSkippedWithALogLine) {
    // Duskhand with no cool poses in the data, and a Voltclad model without an animator.
    auto data = std::make_shared<Manager::CharacterData>(*characters_->characterData);
    // The data is emptied before the spawn, so the preview has no pose to pick from its first turn
    // on.
    data->heroAnimationData.clear();
    characters_->characterData = data;
    LogCapture log;
    auto* duskhand = Spawn<Characters::DuskhandPreview>("Preview_Duskhand");
    ASSERT_NE(duskhand, nullptr);
    GameObject* bare = GameObject::Create("Voltclad");
    bare->AddComponent<Characters::VoltcladPreview>()->hero = ::Hero::Voltclad;
    Step();

    // Stepping advances the whole world, so the bare Voltclad's loop runs during this recording as
    // well, and its warnings land in the same log.
    const std::vector<Span> runs = Record(duskhand, "IsCool", 20.0);
    EXPECT_TRUE(runs.empty());
    EXPECT_FALSE(duskhand->Animator->GetOverride(HeroPreview::kCoolSlot));
    // The loop goes on: every turn is skipped anew (at least two turns of 5 to 9 s in 20 s).
    EXPECT_GE(log.Count(LogLevel::Warning, "no IsCool clips in the character data; the cool pose is skipped"), 2);
    EXPECT_GE(log.Count(LogLevel::Warning, "no animator; the flight is skipped"), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(PreviewsTest, LoopsGoOnWhileHiddenAndEndWithThePreview) {
    auto* preview = Spawn<Characters::VoltcladPreview>("Preview_Voltclad");
    ASSERT_NE(preview, nullptr);
    // A Ref and not a raw pointer, since it is tested again after the animator has been destroyed.
    engine::Ref<engine::Animator> animator = preview->Animator;
    preview->gameObject->SetActive(false);
    // Voltclad idles 5 or 6 s and then flies for 4 s. At 6.5 s it is in the air either way: from 5
    // to 9 s, or from 6 to 10 s.
    Step(static_cast<int>(6.5 / kDt));
    EXPECT_TRUE(animator->GetBool("IsFly")) << "hidden, it still flies on time";
    engine::Destroy(preview->gameObject);
    LogCapture log;
    // Twelve seconds is longer than a full cycle of at most 6 + 4 s, so a loop that outlived its
    // preview would reach another turn and touch destroyed objects.
    Step(static_cast<int>(12 / kDt));
    EXPECT_FALSE(animator) << "gone with its preview";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// ---------------------------------------------------------------- spinning

TEST_F(PreviewsTest, DraggingTurnsThePreviewAboutItsOwnUpAxis) {
    auto* preview = Spawn<Characters::DuskhandPreview>("Preview_Duskhand");
    ASSERT_NE(preview, nullptr);
    auto* rotate = preview->GetComponent<RotateHeroPreview>();
    ASSERT_NE(rotate, nullptr);
    engine::Transform* t = preview->transform;
    // A start tilted about X tells the local up axis from the world's; from an upright start both
    // would give the same result.
    const engine::Quaternion tilt = engine::Euler(engine::Vector3(20, 0, 0));

    // The pointer moves `dx` pixels in a frame, and the press's drag callback comes in that frame.
    auto drag = [&](float dx) {
        // The callback is called by hand while the frame's pointer movement is current. The
        // pointer then goes back to 300 without a callback, so the return does not turn the model
        // and each drag starts from the same place.
        engine::Input::QueuePointer(engine::PointerPhase::Move, engine::Vector2(300 + dx, 400));
        Step();
        rotate->OnMouseDrag();
        engine::Input::QueuePointer(engine::PointerPhase::Move, engine::Vector2(300, 400));
        Step();
    };
    engine::Input::QueuePointer(engine::PointerPhase::Down, engine::Vector2(300, 400));
    Step();

    struct Case {
        const char* name;
        bool active;
        float dx;       // pixels
        float degrees;  // about the local up axis
    };
    // The last check of this test has 10 pixels give -15 degrees, so by the same formula 20 pixels
    // to the right give -30 and 8 to the left give +12.
    const Case cases[] = {
        {"to the right: a negative angle", true, 20, -15.0f * 20 * engine::Input::kMouseAxisPerPixel},
        {"to the left: a positive angle", true, -8, 15.0f * 8 * engine::Input::kMouseAxisPerPixel},
        {"switched off: nothing", false, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->SetLocalRotation(tilt);
        rotate->rotateActive = c.active;
        drag(c.dx);
        // Multiplying the turn on the right applies it in the tilted frame, that is, about the
        // model's own up axis.
        const engine::Quaternion expected = tilt * engine::Euler(engine::Vector3(0, c.degrees, 0));
        // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1,
        // and its absolute value is compared.
        EXPECT_NEAR(std::abs(glm::dot(t->localRotation(), expected)), 1.0f, 1e-5f);
    }
    // Untilted, the turn reads back as a yaw.
    t->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    rotate->rotateActive = true;
    drag(10);
    // The angle is read back as a positive value, so a turn of -15 degrees appears as 345.
    EXPECT_NEAR(t->localEulerAngles().y, 360.0f - 15.0f, 1e-3f);
}

// ---------------------------------------------------------------- backdrops

class BackgroundsTest : public PreviewsTest {
protected:
    // The base set-up must come first: it registers the background components and sets the
    // resource roots that the prefab needs to load.
    void SetUp() override {
        PreviewsTest::SetUp();
        // Hands out the current value of home_ at each call, so a test picks the hero by changing
        // home_ before it calls SetBackground.
        Manager::BgManager::HomeScreenSource = [this] { return home_; };
        GameObject::Create("LevelManager")->AddComponent<Manager::LevelManager>();
        auto t = engine::Resources::LoadTemplate("Prefabs/Home/Backgrounds");
        ASSERT_TRUE(t);
        root_ = engine::Instantiate(t);
        ASSERT_NE(root_, nullptr);
        bg_ = root_->GetComponent<Manager::BgManager>();
        ASSERT_NE(bg_, nullptr);
        Step();
    }
    // The backdrops on, by name.
    std::vector<std::string> On() const {
        std::vector<std::string> on;
        // Looks only at direct children and their own active flag, in child order. An active
        // object deeper in a backdrop is not reported.
        for (engine::Transform* c : root_->transform->children())
            if (c->gameObject->activeSelf()) on.push_back(c->gameObject->name);
        return on;
    }
    Manager::BgManager::HomeScreen home_;
    GameObject* root_ = nullptr;
    Manager::BgManager* bg_ = nullptr;
};

TEST_F(BackgroundsTest, TheManagerHoldsEveryBackdropAllOffUntilAsked) {
    EXPECT_EQ(Manager::BgManager::Instance.Get(), bg_);
    ASSERT_EQ(bg_->duskhandBG.size(), 4u);
    ASSERT_EQ(bg_->voltcladBG.size(), 4u);
    ASSERT_TRUE(bg_->loomstriderBG);
    // 4 + 4 + 1 slots must give nine different objects, so a backdrop assigned to two slots fails.
    // An unset slot would add a null that could count as one of the nine, hence the separate check
    // for null.
    std::set<GameObject*> distinct;
    for (auto& g : bg_->duskhandBG) distinct.insert(g.Get());
    for (auto& g : bg_->voltcladBG) distinct.insert(g.Get());
    distinct.insert(bg_->loomstriderBG.Get());
    EXPECT_EQ(distinct.size(), 9u);
    EXPECT_FALSE(distinct.count(nullptr));
    // On() sees only direct children of the root, so a backdrop parented elsewhere would escape
    // the checks that everything is off.
    for (GameObject* g : distinct) EXPECT_EQ(g->transform->parent(), root_->transform);
    EXPECT_TRUE(On().empty());
}

TEST_F(BackgroundsTest, OneCalmDistinctBackdropShowsPerHeroAndSkinBehindTheLevel) {
    struct Case {
        ::Hero hero;
        int skin;
        const char* on;
    };
    std::vector<Case> cases;
    for (int s = 0; s < 4; ++s) {
        cases.push_back({::Hero::Duskhand, s, nullptr});
        cases.push_back({::Hero::Voltclad, s, nullptr});
    }
    cases.push_back({::Hero::Loomstrider, 0, nullptr});
    // Holds one sorted colour list per backdrop. Two backdrops with the same colours collapse into
    // one entry, so nine cases must leave nine entries.
    std::set<std::vector<std::string>> palettes;
    for (const Case& c : cases) {
        const std::string expected = c.hero == ::Hero::Loomstrider ? "Loomstrider" : ToString(c.hero) + "_" + std::to_string(c.skin);
        SCOPED_TRACE(expected);
        home_.previewedHero = c.hero;
        LogCapture log;
        // Only the skin is passed; the hero comes from home_, which therefore has to be set first.
        bg_->SetBackground(c.skin);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        // Comparing the whole list also proves that the backdrop of the previous case was switched
        // off.
        ASSERT_EQ(On(), std::vector<std::string>{expected});
        GameObject* shown = GameObject::Find(expected);
        ASSERT_NE(shown, nullptr);
        // Layers of flat colour behind the play plane, nearer the camera one after another, none in
        // front of the level.
        std::vector<std::string> palette;
        int drawn = 0;
        for (auto* r : shown->GetComponentsInChildren<engine::MeshRenderer>()) {
            ++drawn;
            const float z = r->transform->position().z;
            EXPECT_GT(z, 4.0f) << r->gameObject->name;
            EXPECT_LE(z, 5.0f + 1e-4f) << r->gameObject->name;
            ASSERT_TRUE(r->sharedMaterial);
            EXPECT_FALSE(r->sharedMaterial->lit) << "calm flat colour";
            char hex[32];
            // Rounding to three decimals keeps tiny float differences from making two equal
            // palettes look different.
            std::snprintf(hex, sizeof hex, "%.3f %.3f %.3f", r->color.r, r->color.g, r->color.b);
            palette.push_back(hex);
        }
        EXPECT_GE(drawn, 10);
        // Sorted so that the order of the layers does not matter: the same colours stacked
        // differently still count as the same look.
        std::sort(palette.begin(), palette.end());
        palettes.insert(palette);
        Step();
    }
    EXPECT_EQ(palettes.size(), cases.size()) << "every backdrop looks its own";
    // No skin chosen: every backdrop off.
    home_.previewedHero = ::Hero::Voltclad;
    bg_->SetBackground(-1);
    EXPECT_TRUE(On().empty());
}

}  // namespace
}  // namespace previewstest
