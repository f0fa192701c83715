// The figures stepped frame by frame on the real engine: the animation states, the contact rules and
// their kill threshold, going limp, losing limbs, the limb rules, the hero's throw timeline and skins,
// the enemy's reactions to the aim line, look-around and dance, the hostages' calls for help, the
// female voices, the character data and its lookups, and the figure prefabs the levels place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/GlobalVariable.h"
#include "core/SoundManager.h"
#include "core/Util.h"
#include "engine/anim/AimIK.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Tags.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tweens.h"
#include "level/AimController.h"
#include "level/CharacterData.h"
#include "level/CharacterManager.h"
#include "level/GameManager.h"
#include "level/PlunkoCharacterData.h"
#include "level/RegisterFigures.h"
#include "level/VfxManager.h"
#include "level/blocks/FallPlace.h"
#include "level/blocks/TNTBlock.h"
#include "level/characters/BodyPart.h"
#include "level/characters/Duskhand.h"
#include "level/characters/Enemy.h"
#include "level/characters/Hostage.h"
#include "level/characters/LensheadHostage.h"
#include "level/characters/Voltclad.h"
#include "level/weapons/Weapon.h"
#include "support/Frames.h"

using namespace engine;
using Characters::Character;
using Characters::Duskhand;
using Characters::Enemy;
using Characters::Hostage;
using Characters::LensheadHostage;
using Characters::Voltclad;
using testing_support::kDt;
using testing_support::Step;

namespace {

// Figure prefabs and data made for these tests. SetUp names this root ahead of the game's own
// assets, so both trees can be loaded from during a test.
const std::string kFixtures = std::string(TEST_FIXTURES_DIR) + "/level/fixtures/figures";
// Bone names without a rig prefix, because two rigs share them: BoneOf puts "pawnfig_3D_rig:" in
// front and VoltcladBone "voltclad_3D_rig:". There are eleven, and "Root_M" is the one without a
// joint, which is why an intact figure counts ten joints in the tests below.
const std::vector<std::string> kBones = {"Root_M", "Spine1_M", "Head_M", "Shoulder_L", "Elbow_L", "Shoulder_R",
                                         "Elbow_R", "Hip_L",   "Knee_L", "Hip_R",      "Knee_R"};

// Rounds to the nearest whole step rather than casting. The division is inexact, so a time that
// should give 6 steps may come out as 5.9999, and a plain cast would make that 5 and shift an
// exact frame check by one.
int Frames(double seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

// Depth-first search that tests the given transform before its children and returns the first
// match, so with duplicate names the earlier branch wins. It gives null when nothing matches, but
// the starting transform itself must not be null.
Transform* FindDeep(Transform* t, const std::string& name) {
    if (t->gameObject->name == name) return t;
    for (Transform* c : t->children())
        if (Transform* f = FindDeep(c, name)) return f;
    return nullptr;
}
// Gives null for a figure built on another rig. The Voltclad test relies on that to show that its
// figure has no bone of this one.
Transform* BoneOf(const Component* c, const std::string& bone) { return FindDeep(c->transform, "pawnfig_3D_rig:" + bone); }

// A projectile that only records its launches.
class RecordingDisc : public Weapons::Weapon {
public:
    // One recorded launch. Despite its name, target holds a direction scaled by the strength of
    // the shot, not a point in the world: aiming 3 right and 4 up of the hand records (0.6, 0.8)
    // for Duskhand, and (2.4, 3.2) for a Voltclad shot of strength 4.
    struct Shot {
        Vector2 pos, target;
        int frame;
    };
    // Launches in call order. An empty list means nothing has left the hand yet, and a size of one
    // after the whole timeline shows that the launch was not repeated.
    std::vector<Shot> shots;
    void Shoot(Vector2 pos, Vector2 target) override { shots.push_back({pos, target, Time::frameCount()}); }
    void DestroyByLaser() override {}
};

// Base fixture for every test here. It builds a fresh world with a game manager, a character
// manager and a sound manager, on a null audio backend that records plays instead of sounding
// them. Derived fixtures call its SetUp first and then add ground, a hero or an aim controller.
class FiguresTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A function-local static is initialised once per process, so the tags and component types
        // are registered on the first SetUp only, however many tests and derived fixtures run
        // after it. Registration has to come before the first prefab load, which needs the tags
        // and types by name.
        static const bool registered = [] {
            for (const char* tag : {"Player", "Enemy", "Civilian", "BodyPart", "Ground", "RestrictedArea", "MetalBlock", "ImpalingBlock",
                                    "BreakableBlock", "TNTBlock", "ChainLink", "Hookdisc"})
                Tags::Register(tag);
            RegisterPhysicsComponents();
            RegisterRenderComponents();
            RegisterAnimComponents();
            RegisterFigureComponents();
            return true;
        }();
        (void)registered;
        // The previous roots are kept so that TearDown can put them back. Otherwise later tests in
        // the same program would go on resolving resources through this fixture's folders.
        savedRoots_ = Resources::Roots();
        Resources::SetRoots({kFixtures, GAME_ASSETS_DIR});
        Resources::ClearCache();
        // Each of these services is reset before it is installed, so bodies, tweens and animation
        // state from an earlier test do not run on into this one.
        Physics::Reset();
        Physics::Install();
        Tweens::Reset();
        Tweens::Install();
        Anim::Reset();
        Anim::Install();
        audio = Audio::InstallNull();
        // A fixed seed makes the random draws repeat from run to run: limb losses, look-around
        // delays, clip variants and cry intervals. Adding a draw, or reordering the spawns,
        // changes the sequence, so the statistical checks below have bounds wide enough to survive
        // it.
        Random::Seed(20240607);
        // The skin tests edit the hero record and the selected hero in this global data, so each
        // test begins from the defaults and TearDown replaces the whole object again.
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();

        GameObject* managers = GameObject::Create("Managers");
        game = managers->AddComponent<Manager::GameManager>();
        characters = managers->AddComponent<Manager::CharacterManager>();
        std::string error;
        // The data is assigned before any figure is spawned, because figures look up their
        // materials and clips through the character manager when they start.
        characters->characterData = Resources::Load<Manager::CharacterData>("Data/Characters", &error);
        // A failed ASSERT returns from this function only. A derived SetUp would carry on after
        // the call, but GoogleTest then skips the test body because a fatal failure was recorded.
        ASSERT_TRUE(characters->characterData) << error;
        characters->plunkoCharacterData = Resources::Load<Manager::PlunkoCharacterData>("Data/CharactersPlunko", &error);
        ASSERT_TRUE(characters->plunkoCharacterData) << error;
        MakeSoundManager();
    }
    // Undoes SetUp roughly backwards. The scene goes first, while the audio backend its sources
    // use still exists, then audio, the resource roots and the game data, and the base fixture
    // last.
    void TearDown() override {
        SceneManager::ResetAll();
        Audio::Shutdown();
        Resources::SetRoots(savedRoots_);
        Resources::ClearCache();
        GlobalVariable::GameData = ::GameData();
        WorldTest::TearDown();
    }

    // A sound manager whose clip for each effect is named after it, so plays read back as Sfx names.
    void MakeSoundManager() {
        // The object stays inactive while the source and the sound data are filled in and is
        // switched on at the end, so the manager becomes active with both in place. Tests that
        // reset the scene must call this again, since the manager goes with the scene.
        GameObject* go = GameObject::Create("SoundManager");
        go->SetActive(false);
        auto* source = GameObject::Create("Sfx", go->transform)->AddComponent<AudioSource>();
        auto* sound = go->AddComponent<Manager::SoundManager>();
        sound->sfxAudioSource = source;
        auto data = std::make_shared<Manager::SoundData>();
        // Gives every effect in the enum table its own clip, so no sound is missed because its
        // data was absent, and a wrong choice shows up under the wrong name.
        for (const auto& [sfx, name] : EnumNames::kSfx)
            data->sfxData.push_back({sfx, AudioClip::Create(std::string(name), 1000, 1, std::vector<int16_t>(50, 10))});
        sound->soundData = data;
        go->SetActive(true);
    }
    // Clip names in the order they were played. Tests clear audio->requests just before the action
    // they measure, so that sounds made while spawning or settling are not counted.
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (const auto& r : audio->plays()) out.push_back(r.clip);
        return out;
    }
    int PlayedCount(Sfx sfx) const {
        const auto p = Played();
        return static_cast<int>(std::count(p.begin(), p.end(), ToString(sfx)));
    }

    // Loads a prefab, places it, lets beforeStart change it and then runs one frame so that its
    // components start. Anything a figure reads when it starts, such as its look or its help sign,
    // must be set in beforeStart. The result is null when the prefab is missing or carries no T.
    // One frame has already passed on return, which exact timings must allow for.
    template <class T = Character>
    T* Spawn(const std::string& prefab, Vector3 position = {0, 0, 0}, const std::function<void(GameObject*)>& beforeStart = {}) {
        auto t = Resources::LoadTemplate("Prefabs/Figures/" + prefab);
        if (!t) return nullptr;
        GameObject* g = Instantiate(t);
        if (!g) return nullptr;
        g->transform->SetPosition(position);
        if (beforeStart) beforeStart(g);
        T* figure = g->GetComponent<T>();
        Step();  // starts
        return figure;
    }
    // A box centred on the position. With the default mass of 0 it gets no Rigidbody and is
    // static, and that matters beyond movement: a block without a body is ignored by the figures'
    // hit rule even at high speed.
    static GameObject* Block(const std::string& name, const std::string& tag, Vector3 position, Vector3 size, float mass = 0) {
        GameObject* g = GameObject::Create(name);
        g->tag = tag;
        g->transform->SetPosition(position);
        g->AddComponent<BoxCollider>()->size = size;
        if (mass > 0) g->AddComponent<Rigidbody>()->mass = mass;
        return g;
    }
    // The box is 1 high and centred 0.5 below topY, so its upper face lies exactly at topY. It
    // reaches from -10 to 10 in x, and figures must be placed within that range to land on it. The
    // FallPlace component is what marks ground on which a dead figure thuds.
    GameObject* Ground(float topY = 0, bool fallPlace = true) {
        GameObject* g = Block("Ground", "Ground", {0, topY - 0.5f, 0}, {20, 1, 4});
        if (fallPlace) g->AddComponent<Blocks::FallPlace>();
        return g;
    }
    static bool On(const Character* c, const std::string& param) { return c->Animator->GetBool(param); }
    // The boolean parameters that are on.
    static std::vector<std::string> OnStates(const Character* c) {
        std::vector<std::string> on;
        // Asks for every state in the enum table instead of just the expected one, so a state left
        // on by mistake makes the comparison fail. The result follows the table's order, not the
        // order in which states were set.
        for (const auto& [v, name] : EnumNames::kCharacterAnimation)
            if (c->Animator->GetBool(std::string(name))) on.emplace_back(name);
        return on;
    }
    // Builds the contact by hand, so a rule can be tried at an exact speed without simulating a
    // crash. The rigidbody stays null for a static block, just as the rules would see it, and the
    // velocity is the other object's, not the figure's.
    static Collision ContactWith(GameObject* other, Vector3 velocity) {
        Collision c;
        c.collider = other->GetComponent<Collider>();
        c.gameObject = other;
        c.transform = other->transform;
        c.rigidbody = other->GetComponent<Rigidbody>();
        c.otherVelocity = velocity;
        return c;
    }
    // Matches on the common start of the message, so it counts reports for enemies and hostages
    // alike. Tests that care which kind died search for the full name instead.
    int Reports(const LogCapture& log) const { return log.Count(LogLevel::Log, "OnKill"); }

    // Borrowed pointers: the engine owns the backend and the scene owns the managers. After
    // SceneManager::ResetAll the two manager pointers refer to destroyed objects, so a test that
    // resets must assign game again before using it and must not touch characters.
    NullAudioBackend* audio = nullptr;
    Manager::GameManager* game = nullptr;
    Manager::CharacterManager* characters = nullptr;

private:
    std::vector<std::string> savedRoots_;
};

// ---------------------------------------------------------------- prefabs

struct PrefabCase {
    const char* prefab;
    const char* tag;
    const char* type;
};

TEST_F(FiguresTest, EveryFigurePrefabHasTheRigAndNamesTheRulesLookUp) {
    float heroHeight = 0, otherHeight = 0;
    for (const PrefabCase& pc : {PrefabCase{"Duskhand", "Player", "Duskhand"}, PrefabCase{"Enemy", "Enemy", "Enemy"},
                                 PrefabCase{"Hostage", "Civilian", "Hostage"}, PrefabCase{"LensheadHostage", "Civilian", "LensheadHostage"}}) {
        SCOPED_TRACE(pc.prefab);
        LogCapture log;
        Character* c = Spawn(pc.prefab);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().front().text);
        EXPECT_EQ(c->TypeName(), pc.type);
        EXPECT_EQ(c->gameObject->tag, pc.tag);
        // Fatal, because the checks below dereference all four. A prefab with a missing reference
        // then stops here with a readable failure instead of a crash.
        ASSERT_TRUE(c->Rigidbody && c->BoxCollider && c->Animator && c->Animator->controller);
        EXPECT_TRUE(c->ragDollRig);

        // Eleven bones, each a limb with its body and collider; every bone but the rig's root hangs on a joint.
        EXPECT_EQ(c->_bodyParts.size(), 11u);
        EXPECT_EQ(c->_ragDollRigidbodies.size(), 11u);
        EXPECT_EQ(c->_ragDollColliders.size(), 11u);
        for (const std::string& bone : kBones) {
            Transform* b = BoneOf(c, bone);
            ASSERT_NE(b, nullptr) << bone;
            EXPECT_EQ(b->gameObject->tag, "BodyPart") << bone;
            auto* part = b->gameObject->GetComponent<Characters::BodyPart>();
            ASSERT_NE(part, nullptr) << bone;
            EXPECT_EQ(part->character.Get(), c);
            EXPECT_NE(b->gameObject->GetComponent<Collider>(), nullptr) << bone;
            Joint* joint = b->gameObject->GetComponent<Joint>();
            // The pelvis is the root of the joint tree and hangs on nothing. Every other bone is
            // tied to the body of its parent bone, so cutting the joint at a shoulder takes the
            // elbow below it along in one piece.
            if (bone == "Root_M") {
                EXPECT_EQ(joint, nullptr);
            } else {
                ASSERT_NE(joint, nullptr) << bone;
                EXPECT_EQ(joint->connectedBody.Get(), b->parent()->gameObject->GetComponent<Rigidbody>()) << bone;
            }
        }
        // The limb-loss code finds its joints by these full names, prefix included. A renamed bone
        // would make that limb impossible to lose without any error, so the names are checked
        // here.
        for (const std::string& name : Character::kDismemberBones) EXPECT_NE(FindDeep(c->transform, name), nullptr) << name;

        // Alive: the main body stands, the bones follow the clips.
        EXPECT_FALSE(c->RagDollOn);
        EXPECT_TRUE(c->BoxCollider->enabled());
        // In the living state the bones are kinematic and their colliders are off, so the
        // animation clips alone move them and the main box takes the contacts. Going limp swaps
        // both settings.
        for (auto& rb : c->_ragDollRigidbodies) EXPECT_TRUE(rb->isKinematic);
        for (auto& col : c->_ragDollColliders) EXPECT_FALSE(col->enabled());
        EXPECT_EQ(OnStates(c), std::vector<std::string>{"IsIdle"});
        EXPECT_GE(c->Renderers.size(), 15u);

        // The collider's size is in local units, so it is multiplied by the world scale. A prefab
        // may reach the same height with a larger box and a smaller scale.
        const float height = c->BoxCollider->size->y * c->transform->lossyScale().y;
        EXPECT_GE(height, 1.6f);
        EXPECT_LE(height, 2.0f);
        (std::string(pc.prefab) == "Duskhand" ? heroHeight : otherHeight) = height;
        // Destruction takes effect during the next frame, so the step is needed before the next
        // prefab is spawned at the same spot.
        Destroy(c->gameObject);
        Step();
    }
    EXPECT_GT(heroHeight, otherHeight);
}

TEST_F(FiguresTest, DuskhandCarriesItsHandAndAimChain) {
    auto* hero = Spawn<Duskhand>("Duskhand");
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->handPosition);
    EXPECT_TRUE(hero->handPosition->IsChildOf(BoneOf(hero, "Elbow_R")));
    ASSERT_NE(hero->aimIK(), nullptr);
    EXPECT_FALSE(hero->aimIK()->enabled());  // on only from a press
    EXPECT_GE(hero->aimIK()->bones.size(), 2u);
    // The solver turns the arm so that this transform points at the target, and the disc leaves
    // from the same transform. If the two differed, the arm would aim along one line and the disc
    // would fly along another.
    EXPECT_EQ(hero->aimIK()->aimTransform.Get(), hero->handPosition.Get());
    EXPECT_EQ(Duskhand::Instance.Get(), hero);
    // The hand is out at the side, at about hip height of the hero.
    const Vector3 hand = hero->handPosition->position();
    EXPECT_GT(hand.x, 0.2f);
    EXPECT_GT(hand.y, 0.4f);
    EXPECT_LT(hand.y, 1.0f);
}

// ---------------------------------------------------------------- animation states

TEST_F(FiguresTest, OnlyOneStateBesideIdleIsOnAtATime) {
    Character* c = Spawn("Hostage");
    ASSERT_NE(c, nullptr);
    c->SetAnimation(CharacterAnimation::IsThrow);
    c->SetAnimation(CharacterAnimation::IsAim);
    EXPECT_EQ(OnStates(c), std::vector<std::string>{"IsAim"});
    // OldAnimation holds the name of the current state other than idle, and it is what the next
    // change switches off. Setting the same state twice must therefore not turn it off, and going
    // idle empties the name and clears IsAnimating.
    EXPECT_EQ(c->OldAnimation, "IsAim");
    EXPECT_TRUE(c->IsAnimating);
    c->SetAnimation(CharacterAnimation::IsAim);
    EXPECT_EQ(OnStates(c), std::vector<std::string>{"IsAim"});
    c->SetAnimation(CharacterAnimation::IsIdle);
    c->SetAnimation(CharacterAnimation::IsIdle);
    EXPECT_EQ(OnStates(c), std::vector<std::string>{"IsIdle"});
    EXPECT_TRUE(c->OldAnimation.empty());
    EXPECT_FALSE(c->IsAnimating);

    // The animator plays the chosen state.
    c->SetAnimation(CharacterAnimation::IsCry);
    // Setting a parameter changes the state machine only as frames run, so some frames pass before
    // its state is read. The state is called "Cry" while the parameter is "IsCry".
    Step(20);
    EXPECT_EQ(c->Animator->currentState(), "Cry");

    // Without an animator nothing is recorded.
    Destroy(c->Animator.Get());
    // The component is gone after this frame, and from then on the figure's handle to it reads as
    // null. OldAnimation staying at "IsCry" shows that SetAnimation returned before recording
    // anything.
    Step();
    c->SetAnimation(CharacterAnimation::IsHappy);
    EXPECT_EQ(c->OldAnimation, "IsCry");
}

// ---------------------------------------------------------------- contacts, going limp, dying

TEST_F(FiguresTest, AContactKillsOnlyAboveTwoAndReportsOnce) {
    // Two separate outcomes per contact: limp means the figure is handed to physics, dies means it
    // also counts as killed. A slow hit gives the first without the second.
    struct Case {
        const char* tag;
        float speed;
        bool dies, limp;
    };
    // The kill threshold is strict. A metal block at exactly 2.0 leaves the figure limp but alive,
    // and at 2.001 it kills. Ground and untagged objects do nothing even at 9, because the tag is
    // what decides whether speed counts at all.
    for (const Case& k : {Case{"MetalBlock", 2.0f, false, true}, Case{"MetalBlock", 2.001f, true, true}, Case{"Enemy", 5.0f, true, true},
                          Case{"BodyPart", 3.0f, true, true}, Case{"ImpalingBlock", 9.0f, true, true}, Case{"Ground", 9.0f, false, false},
                          Case{"Untagged", 9.0f, false, false}}) {
        SCOPED_TRACE(std::string(k.tag) + " at " + std::to_string(k.speed));
        Ground();
        auto* e = Spawn<Enemy>("Enemy");
        ASSERT_NE(e, nullptr);
        GameObject* other = Block("Other", k.tag, {3, 1, 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
        LogCapture log;
        e->OnCollisionEnter(ContactWith(other, {k.speed, 0, 0}));
        e->OnCollisionEnter(ContactWith(other, {k.speed, 0, 0}));  // a second contact adds nothing
        EXPECT_EQ(e->isDead, k.dies);
        EXPECT_EQ(e->killedByHit, k.dies);
        EXPECT_EQ(e->RagDollOn, k.limp);
        EXPECT_EQ(Reports(log), k.dies ? 1 : 0);
        EXPECT_EQ(game->enemyDieCount, k.dies ? 1u : 0u);
        // Clears the figure, the blocks and the managers from SetUp, so every case starts with a
        // kill count of zero. The new GameManager is needed because contacts are ignored without
        // one.
        SceneManager::ResetAll();
        GameObject* managers = GameObject::Create("Managers");
        game = managers->AddComponent<Manager::GameManager>();
    }
}

TEST_F(FiguresTest, ContactsDoNothingWithoutAGameManagerOrWithoutABody) {
    Ground();
    auto* e = Spawn<Enemy>("Enemy");
    GameObject* rock = Block("Rock", "MetalBlock", {3, 1, 0}, {0.5f, 0.5f, 0.5f});  // static: no body
    e->OnCollisionEnter(ContactWith(rock, {9, 0, 0}));
    EXPECT_FALSE(e->isDead);
    EXPECT_FALSE(e->RagDollOn);

    // This box has a body, the right tag and a speed far above the threshold, so the missing
    // manager is the one thing left that can explain why nothing happens.
    GameObject* box = Block("Box", "MetalBlock", {3, 1, 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
    Destroy(game->gameObject);
    Step();
    ASSERT_FALSE(Manager::GameManager::Instance);
    e->OnCollisionEnter(ContactWith(box, {9, 0, 0}));
    EXPECT_FALSE(e->isDead);
    EXPECT_FALSE(e->RagDollOn);
}

TEST_F(FiguresTest, AHeavyBlockDroppedOnAnEnemyKillsItOnce) {
    Ground();
    auto* e = Spawn<Enemy>("Enemy");
    Step(30);  // settles on the ground
    // With its centre at 4.5 and a half height of 0.4, the lower face starts at 4.1. A figure is
    // at most 2.0 tall, so the weight falls at least 2.1 and, at the usual gravity of 9.81,
    // arrives at about 6.4, well above the threshold of 2.
    GameObject* weight = Block("Weight", "MetalBlock", {0, 4.5f, 0}, {0.8f, 0.8f, 0.8f}, 20.0f);
    // Keeps the weight in the figures' plane and upright, so it comes down squarely on the enemy
    // instead of tumbling past it.
    weight->GetComponent<Rigidbody>()->constraints = Rigidbody::FreezePositionZ | Rigidbody::FreezeRotation;
    LogCapture log;
    Step(90);
    EXPECT_TRUE(e->isDead);
    EXPECT_TRUE(e->killedByHit);
    EXPECT_TRUE(e->RagDollOn);
    // The weight touches both the main body and the limbs as the figure collapses, yet the kill is
    // reported and counted a single time.
    EXPECT_EQ(log.Count(LogLevel::Log, "OnKillEnemy"), 1);
    EXPECT_EQ(game->enemyDieCount, 1u);
}

TEST_F(FiguresTest, AFigureThatFallsIntoTheRestrictedAreaDiesWithoutGoingLimp) {
    // The pit has no body, unlike the blocks of the hit rule: entering a restricted area kills by
    // its tag alone, without asking for a speed. The figure starts 0.3 above its upper face and
    // drops in on its own.
    Block("Pit", "RestrictedArea", {0, -0.5f, 0}, {20, 1, 4});
    LogCapture log;
    auto* e = Spawn<Enemy>("Enemy", {0, 0.3f, 0});
    Step(60);
    EXPECT_TRUE(e->isDead);
    EXPECT_TRUE(e->killedByHit);
    EXPECT_FALSE(e->RagDollOn);
    EXPECT_EQ(log.Count(LogLevel::Log, "OnKillEnemy"), 1);
}

TEST_F(FiguresTest, GoingLimpHandsTheBonesToPhysicsAndTheyFall) {
    Ground();
    Character* c = Spawn("Hostage");
    // Lets the figure settle first. The heights read below are the reference for the fall, and a
    // figure still dropping into place would blur the comparison.
    Step(30);
    Transform* pelvis = BoneOf(c, "Root_M");
    Transform* head = BoneOf(c, "Head_M");
    const float pelvisY = pelvis->position().y, headY = head->position().y;
    const Vector3 rootBefore = c->transform->position();

    c->SetAffectedAfterHit({1.0f, 0, 0});  // soft: limp, alive
    EXPECT_FALSE(c->isDead);
    EXPECT_TRUE(c->RagDollOn);
    EXPECT_FALSE(c->Animator->enabled());
    EXPECT_FALSE(c->BoxCollider->enabled());
    EXPECT_TRUE(c->Rigidbody->isKinematic);
    // The swap has to be complete. A bone left kinematic would hang in the air and hold up its
    // neighbours through the joints, and a collider left off would let its bone sink through the
    // ground.
    for (auto& rb : c->_ragDollRigidbodies) EXPECT_FALSE(rb->isKinematic);
    for (auto& col : c->_ragDollColliders) EXPECT_TRUE(col->enabled());

    Step(120);
    EXPECT_LT(head->position().y, headY - 0.3f) << "the head drops";
    EXPECT_LT(pelvis->position().y, pelvisY - 0.2f) << "the pelvis drops";
    EXPECT_GT(pelvis->position().y, -0.2f) << "on the ground, not through it";
    EXPECT_LT(glm::distance(c->transform->position(), rootBefore), 0.01f) << "the main body waits, kinematic";
    // Still in one piece: the joints hold the head near the chest.
    EXPECT_LT(glm::distance(head->position(), BoneOf(c, "Spine1_M")->position()), 0.8f);
    // A limp figure does not pose.
    c->SetAnimation(CharacterAnimation::IsHappy);
    // Posing must not switch the animator back on, since it would then fight the physics for the
    // same bones.
    EXPECT_FALSE(c->Animator->enabled());
}

TEST_F(FiguresTest, AHitPushesEveryBoneAlongTheForce) {
    Character* c = Spawn("Enemy", {0, 5, 0});
    // A force of 10 is above the kill threshold of 2, so this one call both kills and pushes. The
    // figure hangs 5 up with no ground below, so friction cannot slow a bone before its speed is
    // read.
    c->SetAffectedAfterHit({10, 0, 0});
    EXPECT_TRUE(c->isDead);
    Step();
    for (auto& rb : c->_ragDollRigidbodies) EXPECT_GT(rb->velocity().x, 1.0f) << rb->gameObject->name;
}

TEST_F(FiguresTest, AnExplosionTakesLimbsOffAndFlingsThemAway) {
    Ground();
    Character* c = Spawn("Hostage");
    Step(10);
    LogCapture log;
    // The centre lies 0.8 to the left of the figure, so the bones should be driven to the right.
    // Going limp comes first and the cut second, which leaves the loosened parts as free bodies
    // already carrying the push.
    c->SetAffectedByExplosion(3000, c->transform->position() + Vector3(-0.8f, 0.8f, 0), 3.0f);
    c->DismemberedBody(5);
    EXPECT_FALSE(c->isDead) << "an explosion sets no flag";
    EXPECT_TRUE(c->RagDollOn);
    Step();
    std::set<std::string> jointed;
    for (Joint* j : c->GetComponentsInChildren<Joint>(true)) jointed.insert(j->gameObject->name);
    // Slot 5 cuts all five listed joints without chance: the head, both shoulders and both hips.
    // Of ten joints the spine, elbows and knees remain, so each arm and leg comes off whole.
    EXPECT_EQ(jointed, (std::set<std::string>{"pawnfig_3D_rig:Spine1_M", "pawnfig_3D_rig:Elbow_L", "pawnfig_3D_rig:Elbow_R",
                                              "pawnfig_3D_rig:Knee_L", "pawnfig_3D_rig:Knee_R"}));
    Step(30);
    // The head came loose: it is well away from the neck it hung on.
    EXPECT_GT(glm::distance(BoneOf(c, "Head_M")->position(), BoneOf(c, "Spine1_M")->TransformPoint({0, 0.42f, 0})), 0.3f);
    // The blast pushed the bones away from its centre (to the right).
    EXPECT_GT(BoneOf(c, "Spine1_M")->position().x, 0.1f);
}

TEST_F(FiguresTest, DismembermentWithoutSlotTakesOnlyTheHead) {
    Character* c = Spawn("Enemy", {0, 5, 0});
    c->DismemberedBody();
    // Removed joints disappear during the next frame. Counting them before this step would still
    // find all ten.
    Step();
    for (Joint* j : c->GetComponentsInChildren<Joint>(true)) EXPECT_NE(j->gameObject->name, Character::kHeadBone);
    EXPECT_EQ(c->GetComponentsInChildren<Joint>(true).size(), 9u);
}

TEST_F(FiguresTest, SlotOneDrawsEachLimbBoneOnItsOwn) {
    // Each of the five joints falls with chance 1/5, independently: over many figures every bone is lost
    // sometimes and kept sometimes, the count lost varies, and no other joint ever goes.
    std::map<std::string, int> lost;
    std::set<size_t> counts;
    // With a chance of 1/5, each bone is expected to go about 8 times in 40. The checks ask for
    // more than 0 and fewer than 20, and the chance that a given bone is never lost is only 0.8 to
    // the 40th power, about 0.0001.
    const int trials = 40;
    for (int i = 0; i < trials; ++i) {
        Character* c = Spawn("Enemy", {0, 5, 0});
        c->DismemberedBody(1);
        Step();
        std::set<std::string> kept;
        for (Joint* j : c->GetComponentsInChildren<Joint>(true)) kept.insert(j->gameObject->name);
        size_t n = 0;
        for (const std::string& bone : Character::kDismemberBones)
            if (!kept.count(bone)) ++lost[bone], ++n;
        counts.insert(n);
        // The joints left plus the listed ones lost must make ten. Were any other joint cut, the
        // kept set would be smaller than this and the check would fail.
        EXPECT_EQ(kept.size(), 10u - n);
        Destroy(c->gameObject);
        Step();
    }
    for (const std::string& bone : Character::kDismemberBones) {
        EXPECT_GT(lost[bone], 0) << bone;
        EXPECT_LT(lost[bone], trials / 2) << bone;
    }
    EXPECT_GE(counts.size(), 2u);
}

// ---------------------------------------------------------------- the limbs' rules

TEST_F(FiguresTest, ALimbInTheRestrictedAreaKillsALivingFigureOnceAndADeadOneNever) {
    Ground();
    Character* c = Spawn("Hostage");
    // The pit stands from 3.5 to 4.5, away from the figure at 0. No real contact can happen, so
    // the contacts passed in by hand below are the only ones that can be reported.
    Block("Pit", "RestrictedArea", {4, 0.5f, 0}, {1, 3, 4});
    LogCapture log;
    c->SetAffectedAfterHit({1.5f, 0, 0});  // limp, alive
    auto* hand = BoneOf(c, "Elbow_R")->gameObject->GetComponent<Characters::BodyPart>();
    GameObject* pit = GameObject::Find("Pit");
    // A contact with no speed is enough, since a limb follows the same tag-only rule for a
    // restricted area as the main body does.
    hand->OnCollisionEnter(ContactWith(pit, {}));
    EXPECT_TRUE(c->isDead);
    EXPECT_TRUE(c->killedByHit);
    EXPECT_EQ(log.Count(LogLevel::Log, "OnKillHostage"), 1);
    // Every later limb of the dead figure reaching it reports nothing.
    BoneOf(c, "Knee_L")->gameObject->GetComponent<Characters::BodyPart>()->OnCollisionEnter(ContactWith(pit, {}));
    hand->OnCollisionEnter(ContactWith(pit, {}));
    EXPECT_EQ(log.Count(LogLevel::Log, "OnKillHostage"), 1);
}

TEST_F(FiguresTest, ADeadFigureThudsOnceOnMarkedGroundAndNeverOnOtherGround) {
    struct Case {
        bool marked, dead;
        int thuds;
    };
    for (const Case& k : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
        SCOPED_TRACE(std::string(k.marked ? "marked" : "plain") + (k.dead ? ", dead" : ", limp"));
        // The audio backend outlives the scene reset at the end of each round, so its record has
        // to be emptied here or a thud from one case would be counted in the next.
        audio->requests.clear();
        Ground(0, k.marked);
        Character* c = Spawn("Hostage", {0, 1.5f, 0});
        // The force picks the case: 2.5 is over the threshold and kills, 0.5 leaves the figure
        // limp and alive. Both fall the same way, so a difference in sound comes from isDead or
        // from the mark on the ground.
        c->SetAffectedAfterHit({k.dead ? 2.5f : 0.5f, 0, 0});
        Step(120);  // several limbs land
        EXPECT_EQ(c->isDead, k.dead);
        EXPECT_EQ(PlayedCount(Sfx::CharacterHitGround), k.thuds);
        // This flag is what keeps the second and later limbs silent: it is raised with the first
        // thud. It also stays down when no thud was due.
        EXPECT_EQ(c->playedFallAndHitSfx, k.thuds > 0);
        SceneManager::ResetAll();
        GameObject* managers = GameObject::Create("Managers");
        game = managers->AddComponent<Manager::GameManager>();
        MakeSoundManager();
    }
}

TEST_F(FiguresTest, ALimbSetsOffAnExplosiveBlockOnceAndSkipsAMislabelledOne) {
    Character* c = Spawn("Enemy", {0, 5, 0});
    c->SetAffectedAfterHit({0.5f, 0, 0});
    auto* limb = BoneOf(c, "Knee_L")->gameObject->GetComponent<Characters::BodyPart>();

    GameObject* tnt = Block("TNT", "TNTBlock", {3, 0, 0}, {1, 1, 1});
    auto* block = tnt->AddComponent<Blocks::TNTBlock>();
    limb->OnCollisionEnter(ContactWith(tnt, {}));
    EXPECT_TRUE(block->explode);

    LogCapture log;
    // It carries the tag but not the component. The limb must check the component it looked up and
    // write a warning instead of using a null pointer.
    GameObject* fake = Block("NotTNT", "TNTBlock", {6, 0, 0}, {1, 1, 1});
    limb->OnCollisionEnter(ContactWith(fake, {}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "has no TNTBlock"), 1);
}

// ---------------------------------------------------------------- voices

TEST_F(FiguresTest, FemaleLooksSpeakWithTheFemaleVoices) {
    struct Case {
        const char* prefab;
        int look;  // villain or civilian number; -1 for the template's
        Sfx sfx, expected;
    };
    // Three effects have a female version: dying, scare and the enemy's joy. Hitting the ground
    // has none, so it stays the same even for Pikette. The list mixes looks set by the test with
    // those the templates bring along, and a new look or voiced effect needs a row here.
    const std::vector<Case> cases = {
        {"Enemy", static_cast<int>(Villain::Pikette), Sfx::CharacterDie, Sfx::CharacterFemaleDie},
        {"Enemy", static_cast<int>(Villain::Pikette), Sfx::CharacterScare, Sfx::CharacterFemaleScare},
        {"Enemy", static_cast<int>(Villain::Pikette), Sfx::EnemyHappy, Sfx::EnemyFemaleHappy},
        {"Enemy", static_cast<int>(Villain::Pikette), Sfx::CharacterHitGround, Sfx::CharacterHitGround},
        {"Enemy", -1, Sfx::CharacterDie, Sfx::CharacterDie},  // Grinmask
        {"Enemy", static_cast<int>(Villain::Foundrex), Sfx::EnemyHappy, Sfx::EnemyHappy},
        {"Hostage", -1, Sfx::CharacterDie, Sfx::CharacterFemaleDie},  // Ostrel unless set
        {"Hostage", static_cast<int>(Civilian::Girl), Sfx::CharacterScare, Sfx::CharacterFemaleScare},
        {"Hostage", static_cast<int>(Civilian::Zembra), Sfx::CharacterDie, Sfx::CharacterFemaleDie},
        {"Hostage", static_cast<int>(Civilian::Palewick), Sfx::CharacterDie, Sfx::CharacterDie},
        {"Hostage", static_cast<int>(Civilian::Quillet), Sfx::CharacterDie, Sfx::CharacterDie},
        {"LensheadHostage", static_cast<int>(Civilian::Lenshead), Sfx::CharacterDie, Sfx::CharacterDie},
        {"LensheadHostage", static_cast<int>(Civilian::Torvey), Sfx::CharacterDie, Sfx::CharacterFemaleDie},
        {"Duskhand", -1, Sfx::CharacterDie, Sfx::CharacterDie},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.prefab) + " " + std::to_string(k.look) + " " + ToString(k.sfx));
        Character* c = Spawn(k.prefab, {0, 5, 0}, [&](GameObject* g) {
            if (k.look < 0) return;
            if (auto* e = g->GetComponent<Enemy>()) e->type = static_cast<Villain>(k.look);
            // LensheadHostage is reached through this lookup too, because it is a kind of Hostage
            // and the engine's lookup also finds derived types. For an enemy the lookup gives null
            // and the line is skipped.
            if (auto* h = g->GetComponent<Hostage>()) h->type = static_cast<Civilian>(k.look);
        });
        ASSERT_NE(c, nullptr);
        audio->requests.clear();
        c->PlayCharacterSfx(k.sfx, 1.0f);
        EXPECT_EQ(Played(), std::vector<std::string>{ToString(k.expected)});
        Destroy(c->gameObject);
        Step();
    }
}

// ---------------------------------------------------------------- Duskhand

class DuskhandTest : public FiguresTest {
protected:
    // Twenty frames let the hero come to rest before a test reads the hand's position. If it were
    // still falling, the recorded launch point would not match the one read earlier.
    void SetUp() override {
        FiguresTest::SetUp();
        Ground();
        hero = Spawn<Duskhand>("Duskhand");
        ASSERT_NE(hero, nullptr);
        Step(20);
        disc = GameObject::Create("Disc")->AddComponent<RecordingDisc>();
    }
    Duskhand* hero = nullptr;
    RecordingDisc* disc = nullptr;
};

TEST_F(DuskhandTest, TheThrowRunsItsTimeline) {
    // Read before the throw and used as the expected launch point. The target is placed 3 right
    // and 4 up from it, a distance of exactly 5, so the direction comes out as 3/5 and 4/5.
    const Vector3 hand = hero->handPosition->position();
    const Vector2 aim(hand.x + 3, hand.y + 4);
    LogCapture log;
    const int start = Time::frameCount();
    hero->Throw(aim, disc);
    EXPECT_EQ(game->shootCount, 1u) << "counted at once";
    EXPECT_TRUE(hero->isThrowing);
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsThrow"});
    EXPECT_FALSE(hero->BoxCollider->enabled());
    EXPECT_TRUE(hero->Rigidbody->isKinematic);
    EXPECT_TRUE(log.Contains("Throw"));

    // Frame by frame: the disc leaves at 0.1 s with the sound, the body is back at 0.15 s, aiming is free at 0.3 s.
    int shotFrame = -1, colliderBack = -1, readyAgain = -1;
    // Each variable keeps the first step at which its change is seen, and -1 means not yet. Step 1
    // is the first frame after the call, so an event due after 0.1 s must show up at step
    // Frames(0.1) exactly. An event that never comes leaves -1 and fails.
    for (int i = 1; i <= Frames(0.4); ++i) {
        Step();
        if (shotFrame < 0 && !disc->shots.empty()) shotFrame = i;
        if (colliderBack < 0 && hero->BoxCollider->enabled()) colliderBack = i;
        if (readyAgain < 0 && !hero->isThrowing) readyAgain = i;
    }
    EXPECT_EQ(shotFrame, Frames(0.1));
    EXPECT_EQ(colliderBack, Frames(0.15));
    EXPECT_EQ(readyAgain, Frames(0.3));
    EXPECT_FALSE(hero->Rigidbody->isKinematic);
    ASSERT_EQ(disc->shots.size(), 1u);
    // The disc notes the global frame number from inside its own call, which confirms
    // independently that the launch happened in that frame and was not merely noticed in it.
    EXPECT_EQ(disc->shots[0].frame, start + Frames(0.1));
    EXPECT_NEAR(disc->shots[0].pos.x, hand.x, 1e-4);
    EXPECT_NEAR(disc->shots[0].pos.y, hand.y, 1e-4);
    EXPECT_NEAR(disc->shots[0].target.x, 0.6f, 1e-4);
    EXPECT_NEAR(disc->shots[0].target.y, 0.8f, 1e-4);
    EXPECT_EQ(PlayedCount(Sfx::DuskhandThrow), 1);
}

TEST_F(DuskhandTest, TwoThrowsTurnIdleHalfASecondAfterTheSecond) {
    hero->Throw({5, 5}, disc);
    // Throwing is allowed again after 0.3 s, but the first throw's return to idle is due at 0.5 s,
    // which would be 0.2 s into the second throw. Unless the second call cancels it, the hero
    // drops its pose early.
    Step(Frames(0.3));
    ASSERT_FALSE(hero->isThrowing);
    hero->Throw({5, 5}, disc);
    Step(Frames(0.5) - 1);
    EXPECT_TRUE(On(hero, "IsThrow")) << "the first throw's reset was stopped";
    Step();
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsIdle"});
    EXPECT_EQ(game->shootCount, 2u);
}

TEST_F(DuskhandTest, AReleaseAtTheHandThrowsWithNoDirection) {
    // The target is the hand itself, so the direction has length zero. It must come out as (0, 0);
    // dividing by that length would give values that are not numbers and send them into the
    // projectile.
    const Vector3 hand = hero->handPosition->position();
    hero->Throw({hand.x, hand.y}, disc);
    Step(Frames(0.1));
    ASSERT_EQ(disc->shots.size(), 1u);
    EXPECT_EQ(disc->shots[0].target, Vector2(0, 0));
}

TEST_F(DuskhandTest, TheAimWeightFollowsTheController) {
    GameObject* aimPoint = GameObject::Create("cloneAimPoint");
    // The depth of -9 is deliberate: ControlAimIK sets it to 0, which puts the aim point in the
    // plane of the figures. Left at -9, the arm would point out of that plane.
    aimPoint->transform->SetPosition({3, 2, -9});
    LogCapture log;
    hero->PrepareWeapon();
    EXPECT_TRUE(log.Contains("PrepareWeapon"));
    EXPECT_EQ(PlayedCount(Sfx::HookdiscPrepare), 1);
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsAim"});

    hero->ControlAimIK(aimPoint->transform);
    AimIK* ik = hero->aimIK();
    EXPECT_EQ(aimPoint->transform->localPosition(), Vector3(3, 2, 0));
    EXPECT_TRUE(ik->enabled());
    EXPECT_EQ(ik->target.Get(), aimPoint->transform);
    EXPECT_EQ(ik->positionWeight, 0.0f);
    // The weight climbs from 0 to 1 over 0.5 s. The extra frame lets the tween write its final
    // value, which the narrow tolerance depends on.
    Step(Frames(0.5) + 1);
    EXPECT_NEAR(ik->positionWeight, 1.0f, 1e-5);
    // The arm now points at the aim point.
    const Vector3 elbow = BoneOf(hero, "Elbow_R")->position();
    const Vector3 toTarget = glm::normalize(Vector3(3, 2, 0) - hero->handPosition->position());
    const Vector3 forearm = glm::normalize(hero->handPosition->position() - elbow);
    // A dot product of 0.95 between unit vectors is an angle of about 18 degrees. That leaves room
    // for the share of the turn taken by the other bones of the chain.
    EXPECT_GT(glm::dot(toTarget, forearm), 0.95f);

    // Above 0.5 the increase starts nothing; at exactly 0.5 it tweens back to 1.
    ik->positionWeight = 0.6f;
    hero->CheckAndIncreaseAimIKPosWeight();
    Step(Frames(0.4) + 1);
    EXPECT_EQ(ik->positionWeight, 0.6f);
    ik->positionWeight = 0.5f;
    hero->CheckAndIncreaseAimIKPosWeight();
    Step(Frames(0.4) + 1);
    EXPECT_NEAR(ik->positionWeight, 1.0f, 1e-5);
    // Decreasing stops at 0.5 and does not go down to 0. That is why the increase must accept
    // exactly 0.5: with a strict comparison the weight could never climb again after a decrease.
    hero->DecreaseAimIKPosWeight();
    Step(Frames(0.4) + 1);
    EXPECT_NEAR(ik->positionWeight, 0.5f, 1e-5);

    // After a throw the weight falls to 0 over 0.3 s from the release, then the component switches off.
    hero->Throw({3, 2}, disc);
    // The fall starts at the release, 0.1 s after the call, and lasts 0.3 s, so the two waits add
    // up. The component may go off only at the end, as switching it off earlier would make the arm
    // jump.
    Step(Frames(0.1) + Frames(0.3) + 1);
    EXPECT_NEAR(ik->positionWeight, 0.0f, 1e-5);
    EXPECT_FALSE(ik->enabled());
}

TEST_F(DuskhandTest, ReactionsAndFacing) {
    hero->Happy();
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsHappy"});
    EXPECT_EQ(PlayedCount(Sfx::HeroHappy), 1);
    hero->Angry();
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsAngry"});
    hero->SetDefaultAnimation();
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsIdle"});

    // The second identical call must change nothing. If Flip added half a turn each time, the hero
    // would be back at 360 degrees and facing the wrong way.
    hero->Flip(true);
    hero->Flip(true);
    EXPECT_TRUE(hero->flip);
    EXPECT_NEAR(hero->transform->eulerAngles().y, 180.0f, 1e-3);
    hero->Flip(false);
    EXPECT_NEAR(Angle(hero->transform->rotation(), Identity()), 0.0f, 1e-3);

    // Limp: no pose, no sound.
    audio->requests.clear();
    hero->SetAffectedAfterHit({0.5f, 0, 0});
    hero->Happy();
    hero->Angry();
    EXPECT_TRUE(Played().empty());
    // Happy and Angry both return early for a limp figure, so the parameters keep the idle state
    // they had before the hit.
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsIdle"});
}

TEST_F(DuskhandTest, ALaterDuskhandNeverReplacesTheLivingOne) {
    auto* second = Spawn<Duskhand>("Duskhand", {3, 0, 0});
    EXPECT_EQ(Duskhand::Instance.Get(), hero);
    Destroy(hero->gameObject);
    Step();
    // The static empties when its owner is destroyed, and the second hero, though still alive, is
    // not promoted. Registration happens only when a hero comes up, so the place stays free until
    // the third one.
    EXPECT_FALSE(Duskhand::Instance);
    auto* third = Spawn<Duskhand>("Duskhand", {-3, 0, 0});
    EXPECT_EQ(Duskhand::Instance.Get(), third);
    (void)second;
}

// ---------------------------------------------------------------- Voltclad

class VoltcladTest : public FiguresTest {
protected:
    void SetUp() override {
        FiguresTest::SetUp();
        Ground();
        hero = Spawn<Voltclad>("Voltclad");
        ASSERT_NE(hero, nullptr);
        Step(20);
        rocket = GameObject::Create("Rocket")->AddComponent<RecordingDisc>();
    }
    // Instance is static and outlives the scene. It is cleared by hand before the world is torn
    // down, so the next test's Voltclad always finds the place free.
    void TearDown() override {
        Voltclad::Instance = nullptr;
        FiguresTest::TearDown();
    }
    static Transform* VoltcladBone(const Component* c, const std::string& bone) { return FindDeep(c->transform, "voltclad_3D_rig:" + bone); }
    Voltclad* hero = nullptr;
    RecordingDisc* rocket = nullptr;
};

TEST_F(VoltcladTest, TheFigureHasItsOwnRigItsCannonAndItsAimChain) {
    EXPECT_EQ(hero->TypeName(), "Voltclad");
    EXPECT_EQ(hero->gameObject->tag, "Player");
    EXPECT_EQ(Voltclad::Instance.Get(), hero);
    ASSERT_TRUE(hero->Rigidbody && hero->BoxCollider && hero->Animator && hero->Animator->controller);
    EXPECT_EQ(hero->_bodyParts.size(), 11u);
    EXPECT_EQ(hero->_ragDollRigidbodies.size(), 11u);
    for (const std::string& bone : kBones) {
        Transform* b = VoltcladBone(hero, bone);
        ASSERT_NE(b, nullptr) << bone;
        EXPECT_EQ(b->gameObject->tag, "BodyPart");
        EXPECT_EQ(b->gameObject->GetComponent<Joint>() != nullptr, bone != "Root_M") << bone;
    }
    for (const std::string& name : Voltclad::kDismemberBones) EXPECT_NE(FindDeep(hero->transform, name), nullptr) << name;
    // Limb code that looks for the shared rig's names finds nothing on this figure, so Voltclad
    // needs its own list of bones to lose.
    EXPECT_EQ(BoneOf(hero, "Head_M"), nullptr) << "no bone of the shared rig";
    // The rocket leaves the cannon's mouth, on the forearm, past the cannon.
    ASSERT_TRUE(hero->handPosition);
    EXPECT_TRUE(hero->handPosition->IsChildOf(VoltcladBone(hero, "Elbow_R")));
    Transform* cannon = FindDeep(hero->transform, "arm_cannon");
    ASSERT_NE(cannon, nullptr);
    EXPECT_TRUE(cannon->IsChildOf(VoltcladBone(hero, "Elbow_R")));
    // Both distances are measured from the elbow. The launch point has to be the farther one,
    // otherwise the rocket would appear inside the cannon.
    EXPECT_GT(glm::distance(hero->handPosition->position(), VoltcladBone(hero, "Elbow_R")->position()),
              glm::distance(cannon->position(), VoltcladBone(hero, "Elbow_R")->position()));
    ASSERT_NE(hero->aimIK(), nullptr);
    EXPECT_FALSE(hero->aimIK()->enabled());
    EXPECT_EQ(hero->aimIK()->aimTransform.Get(), hero->handPosition.Get());
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsIdle"});
    const float height = hero->BoxCollider->size->y;
    EXPECT_GE(height, 1.6f);
    EXPECT_LE(height, 2.0f);
}

TEST_F(VoltcladTest, TheShotRunsItsTimeline) {
    const Vector3 hand = hero->handPosition->position();
    const Vector2 aim(hand.x + 3, hand.y + 4);
    hero->PrepareWeapon();
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsAim"});
    EXPECT_TRUE(Played().empty()) << "no sound of its own";
    GameObject* aimPoint = GameObject::Create("cloneAimPoint");
    // ControlAimIK returns a running task. Forget lets it go on by itself while the test steps the
    // frames, so the weight's rise runs alongside the shot.
    hero->ControlAimIK(aimPoint->transform).Forget();
    LogCapture log;
    const int start = Time::frameCount();
    hero->Shoot(aim, 4.0f, rocket);
    EXPECT_TRUE(log.Contains("Shoot"));
    EXPECT_EQ(game->shootCount, 1u) << "counted at once";
    EXPECT_TRUE(hero->isShooting);
    EXPECT_FALSE(hero->BoxCollider->enabled());
    EXPECT_TRUE(hero->Rigidbody->isKinematic);
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsAim"}) << "the pose stays until the reset";

    int shotFrame = -1, colliderBack = -1, idleAt = -1, readyAgain = -1;
    // The window of 1.2 s reaches past the last event at 1.06 s. The order is launch at 0.05 s,
    // body back at 0.06 s, idle pose at 0.8 s and ready at 1.06 s, so the hero already stands idle
    // for a while before it may shoot again.
    for (int i = 1; i <= Frames(1.2); ++i) {
        Step();
        if (shotFrame < 0 && !rocket->shots.empty()) shotFrame = i;
        if (colliderBack < 0 && hero->BoxCollider->enabled()) colliderBack = i;
        if (idleAt < 0 && On(hero, "IsIdle")) idleAt = i;
        if (readyAgain < 0 && !hero->isShooting) readyAgain = i;
    }
    EXPECT_EQ(shotFrame, Frames(0.05));
    EXPECT_EQ(colliderBack, Frames(0.06));
    EXPECT_EQ(idleAt, Frames(0.8));
    EXPECT_EQ(readyAgain, Frames(1.06));
    EXPECT_FALSE(hero->aimIK()->enabled()) << "switched off with the idle pose";
    ASSERT_EQ(rocket->shots.size(), 1u);
    EXPECT_EQ(rocket->shots[0].frame, start + Frames(0.05));
    EXPECT_NEAR(rocket->shots[0].pos.x, hand.x, 1e-4);
    // The direction (3, 4) / 5 is multiplied by the strength of 4 given to Shoot, which makes
    // (2.4, 3.2). Duskhand's throw, by contrast, passes on the bare unit direction.
    EXPECT_NEAR(rocket->shots[0].target.x, 0.6f * 4, 1e-4);
    EXPECT_NEAR(rocket->shots[0].target.y, 0.8f * 4, 1e-4);
}

TEST_F(VoltcladTest, TheAimWeightRisesAfterItsDelayAndFollowsTheController) {
    GameObject* aimPoint = GameObject::Create("cloneAimPoint");
    aimPoint->transform->SetPosition({3, 2, -9});
    hero->ControlAimIK(aimPoint->transform).Forget();
    AimIK* ik = hero->aimIK();
    EXPECT_EQ(aimPoint->transform->localPosition(), Vector3(3, 2, 0));
    EXPECT_TRUE(ik->enabled());
    EXPECT_EQ(ik->target.Get(), aimPoint->transform);
    // Held at 0 for 0.4 s (the increase starts nothing at 0), then up to 1 over 0.4 s.
    hero->CheckAndIncreaseAimIKPosWeight();
    // One frame short of the delay the weight must still be exactly 0. The next wait then covers
    // that last frame, the rise of 0.4 s and one frame to spare.
    Step(Frames(0.4) - 1);
    EXPECT_EQ(ik->positionWeight, 0.0f);
    Step(Frames(0.4) + 2);
    EXPECT_NEAR(ik->positionWeight, 1.0f, 1e-5);

    struct Case {
        float from;
        float after;
    };
    // The increase acts from above 0 up to and including 0.5: 0.3 and 0.5 go to 1, while 0.6 is
    // left alone. Unlike a low weight, 0 is left alone as well, because it means the delayed rise
    // is still to come and must not be overtaken.
    for (const Case& c : {Case{0.3f, 1.0f}, Case{0.6f, 0.6f}, Case{0.5f, 1.0f}, Case{0.0f, 0.0f}}) {
        ik->positionWeight = c.from;
        hero->CheckAndIncreaseAimIKPosWeight();
        Step(Frames(0.4) + 1);
        EXPECT_NEAR(ik->positionWeight, c.after, 1e-5) << c.from;
    }
    ik->positionWeight = 1;
    hero->DecreaseAimIKPosWeight();
    Step(Frames(0.4) + 1);
    EXPECT_NEAR(ik->positionWeight, 0.5f, 1e-5);

    // Let go in the dead zone before the arm rose: idle, the component off; the pending rise still
    // tweens the weight of the switched-off component, and nothing shows.
    ik->positionWeight = 0;
    hero->PrepareWeapon();
    hero->ControlAimIK(aimPoint->transform).Forget();
    // Lets go halfway through the delay of 0.4 s. SetIdle switches the component off but does not
    // cancel the rise, and the 0.6 s waited afterwards is the remaining 0.2 s of delay plus 0.4 s
    // of tween.
    Step(Frames(0.2));
    hero->SetIdle();
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsIdle"});
    EXPECT_FALSE(ik->enabled());
    Step(Frames(0.6) + 2);
    EXPECT_NEAR(ik->positionWeight, 1.0f, 1e-5);
    EXPECT_FALSE(ik->enabled());
}

TEST_F(VoltcladTest, AWinTurnsAStandingVoltcladAndLeavesALimpOneAsItLies) {
    hero->ControlAimIK(GameObject::Create("cloneAimPoint")->transform).Forget();
    hero->Flip(true);
    hero->Happy();
    EXPECT_EQ(OnStates(hero), std::vector<std::string>{"IsHappy"});
    EXPECT_EQ(PlayedCount(Sfx::HeroHappy), 1);
    EXPECT_FALSE(hero->aimIK()->enabled());
    // A win turns the figure to 90 degrees whichever way it faced, here from the flipped side.
    // Since flip is not updated, it no longer describes the rotation afterwards.
    EXPECT_NEAR(hero->transform->eulerAngles().y, 90.0f, 1e-3);
    EXPECT_TRUE(hero->flip) << "the flag is left as it was";

    auto* limp = Spawn<Voltclad>("Voltclad", {3, 0, 0});
    const Quaternion before = limp->transform->rotation();
    // The rotation is saved before the hit and compared after Happy. A limp body must not be
    // turned, because rotating the main transform would swing all its bones through the scene.
    limp->SetAffectedAfterHit({0.5f, 0, 0});
    audio->requests.clear();
    limp->Happy();
    EXPECT_TRUE(Played().empty());
    EXPECT_NEAR(Angle(limp->transform->rotation(), before), 0.0f, 1e-3);
}

TEST_F(VoltcladTest, ABlastOfSlotFiveTakesOffItsOwnFiveLimbsOnly) {
    hero->DismemberedBody(5);
    Step();
    std::set<std::string> kept;
    for (Joint* j : hero->GetComponentsInChildren<Joint>(true)) kept.insert(j->gameObject->name);
    EXPECT_EQ(kept, (std::set<std::string>{"voltclad_3D_rig:Spine1_M", "voltclad_3D_rig:Elbow_L", "voltclad_3D_rig:Elbow_R",
                                           "voltclad_3D_rig:Knee_L", "voltclad_3D_rig:Knee_R"}));
    // The head-only cut looks for the shared rig's head, which this rig does not have.
    auto* other = Spawn<Voltclad>("Voltclad", {3, 0, 0});
    other->DismemberedBody();
    Step();
    EXPECT_EQ(other->GetComponentsInChildren<Joint>(true).size(), 10u);
}

TEST_F(VoltcladTest, ItWearsTheSelectedSkinAndItsCannonKeepsItsMetal) {
    GameData& data = GlobalVariable::GameData;
    // The default data is extended with a record for this hero, and the selection is changed
    // before the spawn, because the skin is chosen from the selected hero's record when the figure
    // starts.
    HeroGameData volt;
    volt.Hero = ::Hero::Voltclad;
    volt.IsUnlock = true;
    volt.CurrentSkinId = 2;
    data.ListHeroGameData->push_back(volt);
    data.SelectedHero = ::Hero::Voltclad;
    auto* dressed = Spawn<Voltclad>("Voltclad", {3, 0, 0});
    // Materials are compared by pointer further down. That works because loading the same path
    // again gives the same cached object, the one the figure was dressed with.
    const auto skin = Resources::Load<Material>("Materials/Preview_Voltclad_2");
    const auto metal = Resources::Load<Material>("Materials/Preview_Voltclad_Cannon");
    int dressedCount = 0;
    for (auto& r : dressed->Renderers) {
        if (r->gameObject->name == "arm_cannon") EXPECT_EQ(r->sharedMaterial, metal);
        else dressedCount += r->sharedMaterial == skin;
    }
    // The cannon is the single renderer allowed to keep its own material, so the dressed ones plus
    // one must make up the whole list. A second undressed part would break the sum.
    EXPECT_EQ(dressedCount + 1, static_cast<int>(dressed->Renderers.size()));
}

// ---------------------------------------------------------------- skins and looks

TEST_F(FiguresTest, TheHeroWearsTheSelectedSkinWhereTheRendererNamesAllowIt) {
    HeroGameData* record = Utils::Util::GetCurrentHeroGameData();
    ASSERT_NE(record, nullptr);
    const auto skin2 = Resources::Load<Material>("Materials/Figure_Duskhand_2");
    const auto special = Resources::Load<Material>("Materials/Figure_Enemy_Mask");
    // A special head entry for skin 2 only; none for the cannon.
    auto plunko = std::make_shared<Manager::PlunkoCharacterData>();
    // The entry is filed under Voltclad although Duskhand wears it below: the lookup goes by skin
    // id alone and does not compare the hero.
    plunko->lensheadHeads.push_back({::Hero::Voltclad, 2, special});
    characters->plunkoCharacterData = plunko;

    struct Case {
        int32_t skin;
        bool dressed;
    };
    // Skin 2 has a material, while -1 and 99 have none. A missing skin must leave every renderer
    // as it was and write one warning, not one per renderer.
    for (const Case& k : {Case{2, true}, Case{-1, false}, Case{99, false}}) {
        SCOPED_TRACE(k.skin);
        record->CurrentSkinId = k.skin;
        LogCapture log;
        Duskhand* hero = Spawn<Duskhand>("Duskhand", {0, 5, 0}, [](GameObject* g) {
            // Renderers the skin rules name: three of the template's, renamed before the hero starts.
            const std::pair<const char*, const char*> renames[] = {{"hand_l_geo", "pistol"}, {"hips_geo", "headCAm"}, {"foot_l_geo", "arm_cannon"}};
            for (const auto& [from, to] : renames) {
                Transform* t = FindDeep(g->transform, from);
                t->gameObject->name = to;
                // Gives the three renamed parts a material that no skin rule would choose. If they
                // still wore the hero's own, a part wrongly dressed or wrongly skipped could go
                // unnoticed.
                t->gameObject->GetComponent<Renderer>()->sharedMaterial = Resources::Load<Material>("Materials/Figure_Hostage_Girl");
            }
        });
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning, "no skin"), k.dressed ? 0 : 1);
        for (auto& r : hero->Renderers) {
            const std::string& name = r->gameObject->name;
            SCOPED_TRACE(name);
            // The pistol is never dressed, and arm_cannon stays bare here because the data has no
            // cannon entry for this skin. The head part takes the special material and not the
            // general one.
            if (!k.dressed || name == "pistol" || name == "arm_cannon") {
                EXPECT_NE(r->sharedMaterial, skin2);
            } else if (name == "headCAm") {
                EXPECT_EQ(r->sharedMaterial, special);
            } else {
                EXPECT_EQ(r->sharedMaterial, skin2);
            }
        }
        Destroy(hero->gameObject);
        Step();
    }
}

TEST_F(FiguresTest, EnemiesAndHostagesWearTheirLooks) {
    auto* enemy = Spawn<Enemy>("Enemy", {0, 5, 0}, [](GameObject* g) { g->GetComponent<Enemy>()->type = Villain::Pikette; });
    const auto pikette = Resources::Load<Material>("Materials/Figure_Enemy_Pikette");
    int masks = 0;
    for (auto& r : enemy->Renderers) {
        if (r->gameObject->name == "vessko") {
            ++masks;
            EXPECT_NE(r->sharedMaterial, pikette);
        } else {
            EXPECT_EQ(r->sharedMaterial, pikette) << r->gameObject->name;
        }
    }
    // Without this check the mask rule would pass unproved on a prefab that had no renderer of
    // that name.
    EXPECT_GT(masks, 0);

    auto* hostage = Spawn<Hostage>("Hostage", {3, 5, 0}, [](GameObject* g) { g->GetComponent<Hostage>()->type = Civilian::Girl; });
    const auto girl = Resources::Load<Material>("Materials/Figure_Hostage_Girl");
    for (auto& r : hostage->Renderers) EXPECT_EQ(r->sharedMaterial, girl) << r->gameObject->name;
}

// ---------------------------------------------------------------- the enemy

class EnemyTest : public FiguresTest {
protected:
    void SetUp() override {
        FiguresTest::SetUp();
        // Created before any enemy is spawned, so the controller is already there when an enemy
        // starts and connects to its aim event.
        aim = GameObject::Create("Aim")->AddComponent<AimController>();
        Ground();
    }
    // One aim frame: the controller raises its event with the hand point and the far end of the line.
    void AimFrame(Vector3 from, Vector3 to) {
        // The event is raised directly, with no touch input. The frame that follows lets the
        // enemies act on it before the test looks at them.
        aim->OnAimEvent.Invoke(from, to);
        Step();
    }
    AimController* aim = nullptr;
};

TEST_F(EnemyTest, ScaredWhileTheAimLineCrossesItEvenBehindAWall) {
    auto* e = Spawn<Enemy>("Enemy", {4, 0, 0});
    Block("Wall", "Ground", {2, 1, 0}, {0.5f, 3, 2});
    audio->requests.clear();
    // The level line at height 1 passes through the enemy at x = 4. The other rises 29 over 63, so
    // at x = 4 it is at 1 + 7 * 29 / 63, about 4.2, over the head of a figure at most 2.0 tall.
    // All points lie at depth -9 while the enemy is at 0, so the crossing must be judged without
    // depth.
    const Vector3 hand(-3, 1, -9), across(60, 1, -9), above(60, 30, -9);
    // Ten frames on the same line must give one scream. The sound belongs to the change into the
    // scared state and not to the state itself.
    for (int i = 0; i < 10; ++i) AimFrame(hand, across);
    EXPECT_TRUE(e->isPlayScare());
    EXPECT_EQ(OnStates(e), std::vector<std::string>{"IsScare"});
    EXPECT_EQ(PlayedCount(Sfx::CharacterScare), 1) << "once for a whole aim";
    // The picked variant is one of the data's scare clips, in the "Scare1" slot.
    const auto picked = e->Animator->GetOverride("Scare1");
    ASSERT_TRUE(picked);
    EXPECT_TRUE(picked->name == "Scare1" || picked->name == "Scare2") << picked->name;

    AimFrame(hand, above);
    EXPECT_FALSE(e->isPlayScare());
    EXPECT_EQ(OnStates(e), std::vector<std::string>{"IsIdle"});
    AimFrame(hand, across);
    EXPECT_EQ(PlayedCount(Sfx::CharacterScare), 2) << "off and back on plays it again";
}

TEST_F(EnemyTest, APiketteScreamsWithTheFemaleVoiceAndALimpEnemyIsNeverScared) {
    auto* pikette = Spawn<Enemy>("Enemy", {4, 0, 0}, [](GameObject* g) { g->GetComponent<Enemy>()->type = Villain::Pikette; });
    // Stands on the same line behind the first enemy, so it would be scared too if being limp did
    // not rule it out. The played list holding one name also shows that it stayed silent.
    auto* limp = Spawn<Enemy>("Enemy", {8, 0, 0});
    limp->SetAffectedAfterHit({0.1f, 0, 0});
    audio->requests.clear();
    AimFrame({-3, 1, -9}, {60, 1, -9});
    EXPECT_EQ(Played(), std::vector<std::string>{"CharacterFemaleScare"});
    EXPECT_TRUE(pikette->isPlayScare());
    EXPECT_FALSE(limp->isPlayScare());
}

TEST_F(EnemyTest, LooksAroundOnceOneToFourSecondsAfterItStarts) {
    std::vector<Enemy*> enemies;
    std::vector<int> started;
    for (int i = 0; i < 6; ++i) {
        // Six enemies 2.4 apart, from -6 to 6, all standing within the ground's width. Each start
        // frame is noted separately, since every spawn moves the clock on by one frame.
        enemies.push_back(Spawn<Enemy>("Enemy", {-6.0f + 2.4f * i, 0, 0}));
        started.push_back(Time::frameCount());  // the frame in which it started
    }
    std::vector<int> began(enemies.size(), -1), ended(enemies.size(), -1), count(enemies.size(), 0);
    // The longest wait is 4 s and a look-around takes 1.3 s, so all of them have ended by 5.3 s.
    // Seven seconds leave room to spare.
    for (int f = 1; f <= Frames(7); ++f) {
        Step();
        for (size_t i = 0; i < enemies.size(); ++i) {
            const bool on = On(enemies[i], "IsLookAround");
            if (on && began[i] < 0) began[i] = Time::frameCount(), ++count[i];
            if (!on && began[i] >= 0 && ended[i] < 0) ended[i] = Time::frameCount();
        }
    }
    std::set<int> seconds;
    for (size_t i = 0; i < enemies.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(began[i], 0);
        // A whole number of seconds, 1 to 4, after its start.
        const int waited = began[i] - started[i];
        // The delay is drawn in whole seconds, so the frames waited must divide evenly. A delay
        // drawn as a fraction would fail here even when it lay between 1 and 4.
        EXPECT_EQ(waited % Frames(1), 0) << waited;
        EXPECT_GE(waited, Frames(1));
        EXPECT_LE(waited, Frames(4));
        EXPECT_EQ(ended[i] - began[i], Frames(1.3));
        EXPECT_EQ(count[i], 1);
        seconds.insert(waited / Frames(1));
    }
    // Six enemies with four possible delays all draw the same one in about 1 of 1024 runs. The
    // usual way to fail this is a delay drawn once and shared.
    EXPECT_GE(seconds.size(), 2u) << "each draws its own time";
}

TEST_F(EnemyTest, ABusyEnemySkipsItsLookAroundAndAGraceLookAroundComesNextFrame) {
    auto* busy = Spawn<Enemy>("Enemy", {4, 0, 0});
    auto* idle = Spawn<Enemy>("Enemy", {-4, 0, 0});
    busy->Dance();
    // Five seconds go past the latest possible start at 4 s. The dancing enemy's turn therefore
    // came and was dropped, not just put off.
    for (int f = 0; f < Frames(5); ++f) {
        Step();
        EXPECT_FALSE(On(busy, "IsLookAround"));
    }
    // The grace's call: 0 s, so at the next frame for an idle enemy.
    ASSERT_FALSE(idle->IsAnimating);
    idle->LookAroundDelay(0, 1).Forget();
    busy->LookAroundDelay(0, 1).Forget();
    // Even a delay of 0 s does not act within the call. The state changes on the next frame, and a
    // caller must not expect it to be on straight away.
    EXPECT_FALSE(On(idle, "IsLookAround"));
    Step();
    EXPECT_TRUE(On(idle, "IsLookAround"));
    EXPECT_TRUE(On(busy, "IsDance"));
}

TEST_F(EnemyTest, DancesOnALossWithTheVoiceOfItsLook) {
    auto* grinmask = Spawn<Enemy>("Enemy", {4, 0, 0});
    auto* pikette = Spawn<Enemy>("Enemy", {-4, 0, 0}, [](GameObject* g) { g->GetComponent<Enemy>()->type = Villain::Pikette; });
    auto* limp = Spawn<Enemy>("Enemy", {0, 0, 0});
    limp->SetAffectedAfterHit({0.1f, 0, 0});
    audio->requests.clear();
    grinmask->Dance();
    pikette->Dance();
    limp->Dance();
    // The names come in the order of the calls, one for each enemy that can dance. The limp one,
    // called last, adds neither a sound nor a state.
    EXPECT_EQ(Played(), (std::vector<std::string>{"EnemyHappy", "EnemyFemaleHappy"}));
    EXPECT_TRUE(On(grinmask, "IsDance"));
    EXPECT_FALSE(On(limp, "IsDance"));
    // The slot keeps the name "Dance1" whichever variant is playing. The override in that slot
    // tells which clip was really drawn.
    const auto dance = grinmask->Animator->GetOverride("Dance1");
    ASSERT_TRUE(dance);
    EXPECT_TRUE(dance->name == "Dance1" || dance->name == "Dance2");
}

TEST_F(FiguresTest, EnemyClipSlotsAndTheirError) {
    EXPECT_STREQ(Enemy::ClipSlotName(CharacterAnimation::IsDance), "Dance1");
    EXPECT_STREQ(Enemy::ClipSlotName(CharacterAnimation::IsScare), "Scare1");
    EXPECT_STREQ(Enemy::ClipSlotName(CharacterAnimation::IsLookAround), "LookAround1");
    EXPECT_STREQ(Enemy::ClipSlotName(CharacterAnimation::IsLaugh), "Laugh1");
    // States without a variant slot are refused with an exception, so a wrong state cannot quietly
    // replace some other clip.
    EXPECT_THROW(Enemy::ClipSlotName(CharacterAnimation::IsCry), std::out_of_range);
}

// ---------------------------------------------------------------- hostages

class HostageTest : public FiguresTest {
protected:
    void SetUp() override {
        FiguresTest::SetUp();
        Ground();
        vfx = GameObject::Create("Vfx")->AddComponent<Manager::VfxManager>();
        // A simple effect prefab stands in for the flash. Its name is what Flashes searches for,
        // so renaming it would make the count stay at zero.
        vfx->electricEffect = Resources::LoadTemplate("Prefabs/TestElectric");
        ASSERT_TRUE(vfx->electricEffect);
    }
    template <class T>
    T* SpawnWithSign(const std::string& prefab, Vector3 at) {
        // The sign has to be attached before the first frame and is handed over hidden. A sign
        // that is visible after the spawn was therefore shown by the hostage itself.
        return Spawn<T>(prefab, at, [](GameObject* g) {
            GameObject* sign = GameObject::Create("HelpMe", g->transform);
            sign->SetActive(false);
            g->GetComponent<Hostage>()->helpMeSprite = sign;
        });
    }
    static int Flashes(Character* c) {
        int n = 0;
        // Looks at direct children only and compares the start of the name, since an instance may
        // carry a suffix. A flash already marked for destruction is left out, as it stays in the
        // tree until the frame is done.
        for (Transform* t : c->transform->children()) n += t->gameObject->name.rfind("TestElectric", 0) == 0 && !t->gameObject->destroyRequested();
        return n;
    }
    Manager::VfxManager* vfx = nullptr;
};

TEST_F(HostageTest, CriesEveryTwoToFourSecondsForOnePointThreeWithItsSign) {
    auto* h = SpawnWithSign<Hostage>("Hostage", {0, 0, 0});
    GameObject* sign = h->helpMeSprite.Get();
    EXPECT_TRUE(sign->activeSelf()) << "shown from the start";
    std::vector<std::pair<int, int>> cries;  // (first frame on, frames on)
    int frame = 1;
    bool wasOn = false;
    for (; frame <= Frames(20); ++frame) {
        Step();
        const bool on = On(h, "IsCry");
        if (on && !wasOn) cries.push_back({frame, 0});
        if (on) {
            ++cries.back().second;
            EXPECT_TRUE(sign->activeSelf());
        }
        if (!on && wasOn) {
            EXPECT_FALSE(sign->activeSelf()) << "hidden when a cry ends";
        }
        EXPECT_FALSE(On(h, "IsShock"));
        wasOn = on;
    }
    ASSERT_GE(cries.size(), 3u);
    // Spawn ran the starting frame before this loop began to count, so that frame is added back to
    // get the true wait.
    const int firstWait = cries[0].first + 1;  // one frame ran to start it
    EXPECT_GE(firstWait, Frames(2));
    EXPECT_LE(firstWait, Frames(4) + 1);
    for (size_t i = 0; i < cries.size(); ++i) {
        // The last cry may be cut off by the end of the window. Its length is checked only when
        // another cry follows or when enough frames were left for the full 1.3 s.
        if (i + 1 < cries.size() || frame - cries[i].first > Frames(1.3)) {
            EXPECT_EQ(cries[i].second, Frames(1.3));
        }
        if (i > 0) {
            // The silent time runs from the end of one cry to the start of the next. The longest
            // cycle is 1.3 + 4 = 5.3 s, so the slowest hostage starts at about 4, 9.3 and 14.6 s,
            // which is why 20 s must show at least three cries.
            const int gap = cries[i].first - (cries[i - 1].first + cries[i - 1].second);
            EXPECT_GE(gap, Frames(2) - 1);
            EXPECT_LE(gap, Frames(4));
        }
    }
}

TEST_F(HostageTest, ALensheadHostageIsShockedWithAFlashAndNeverCries) {
    auto* h = SpawnWithSign<LensheadHostage>("LensheadHostage", {0, 0, 0});
    int shocks = 0, flashedFrames = 0;
    bool wasOn = false;
    for (int f = 0; f < Frames(12); ++f) {
        Step();
        const bool on = On(h, "IsShock");
        EXPECT_FALSE(On(h, "IsCry"));
        if (on && !wasOn) {
            ++shocks;
            EXPECT_EQ(Flashes(h), 1) << "a new flash with each shock";
        }
        if (!on && wasOn) {
            // The flash has its own 1.3 s timer, which may end one frame after the pose does. The
            // extra frame here lets it finish before the count is taken.
            Step();
            EXPECT_EQ(Flashes(h), 0) << "the flash goes 1.3 s later";
        }
        flashedFrames += Flashes(h) > 0;
        wasOn = on;
    }
    // In the slowest case the shocks start at about 4 and 9.3 s, so two fit into the 12 s watched.
    EXPECT_GE(shocks, 2);
    EXPECT_GT(flashedFrames, 0);
}

TEST_F(HostageTest, AfterAWinItStaysHappyWithItsSignHidden) {
    auto* h = SpawnWithSign<Hostage>("Hostage", {0, 0, 0});
    // The level is marked finished before the hostage turns happy, because this flag is what keeps
    // the cry loop from starting again. Ten seconds cover more than one whole cry cycle.
    game->finishLevel = true;
    h->Happy();
    EXPECT_FALSE(h->helpMeSprite->activeSelf());
    for (int f = 0; f < Frames(10); ++f) {
        Step();
        ASSERT_EQ(OnStates(h), std::vector<std::string>{"IsHappy"});
    }
    EXPECT_FALSE(h->helpMeSprite->activeSelf());
}

TEST_F(HostageTest, AnIdleHostageStopsCallingOnceTheLevelIsOverOrItIsLimp) {
    auto* over = SpawnWithSign<Hostage>("Hostage", {3, 0, 0});
    auto* limp = SpawnWithSign<Hostage>("Hostage", {-3, 0, 0});
    // Each hostage has one reason of its own to stay quiet: the limp one is hit, the other stands
    // in a finished level. As the flag applies to both, the limp one is tried with Hopeless and
    // Scare as well.
    game->finishLevel = true;
    limp->SetAffectedAfterHit({0.1f, 0, 0});
    for (int f = 0; f < Frames(10); ++f) {
        Step();
        EXPECT_FALSE(over->IsAnimating);
        EXPECT_FALSE(limp->IsAnimating);
    }
    // A loss before the first cry leaves the sign shown; hopeless and scare do nothing to a limp hostage.
    EXPECT_TRUE(over->helpMeSprite->activeSelf());
    limp->Hopeless();
    limp->Scare();
    EXPECT_FALSE(limp->IsAnimating);
    // The end of the level stops the calls for help only. A standing hostage must still be able to
    // take the losing pose.
    over->Hopeless();
    EXPECT_EQ(OnStates(over), std::vector<std::string>{"IsHopeless"});
}

// ---------------------------------------------------------------- character data

TEST_F(FiguresTest, TheCharacterDataCoversEveryLookAndState) {
    const Manager::CharacterData& data = *characters->characterData;
    // The check covers ids 0 to 3 one by one and asks for a material as well, so an entry whose
    // material did not load does not count.
    for (uint32_t skin = 0; skin < 4; ++skin) {
        const bool found = std::any_of(data.heroData.begin(), data.heroData.end(),
                                       [&](const Manager::HeroData& h) { return h.hero == ::Hero::Duskhand && h.id == skin && h.material; });
        EXPECT_TRUE(found) << "Duskhand skin " << skin;
    }
    // Whole pairs, not structured bindings: clang 14 does not let a lambda capture a binding.
    for (const auto& entry : EnumNames::kVillain) {
        const auto v = entry.first;
        EXPECT_TRUE(std::any_of(data.enemyData.begin(), data.enemyData.end(), [&](const auto& e) { return e.villain == v && e.material; })) << entry.second;
    }
    for (const auto& entry : EnumNames::kCivilian) {
        const auto c = entry.first;
        EXPECT_TRUE(std::any_of(data.civilianData.begin(), data.civilianData.end(), [&](const auto& e) { return e.civilian == c && e.material; }))
            << entry.second;
    }
    auto variants = [&](CharacterAnimation a) {
        return std::count_if(data.enemyAnimationData.begin(), data.enemyAnimationData.end(), [&](const auto& e) { return e.type == a && e.clip; });
    };
    // Two clips per state, matching the two names the enemy tests accept as a drawn variant. A
    // third clip in the data would need a change in both places.
    EXPECT_EQ(variants(CharacterAnimation::IsScare), 2);
    EXPECT_EQ(variants(CharacterAnimation::IsDance), 2);
    EXPECT_TRUE(std::any_of(data.heroAnimationData.begin(), data.heroAnimationData.end(),
                            [](const auto& e) { return e.type == CharacterAnimation::IsCool && e.clip; }));
}

TEST_F(FiguresTest, ABadCharacterDataFileNamesTheFileAndThePath) {
    struct Case {
        const char* doc;
        const char* where;
    };
    // Each document has a single fault, and the error must begin with the file's name and the JSON
    // path to it. The text after the path is left open. Covered are an unknown name, a number
    // outside the enum, a negative id, a missing material, a missing field, an extra field and an
    // unknown list.
    for (const Case& k : {Case{R"({"enemyData": [{"villain": "Nobody", "material": "Materials/Figure_Enemy_Mask"}]})", "/enemyData/0/villain"},
                          Case{R"({"enemyData": [{"villain": 42, "material": "Materials/Figure_Enemy_Mask"}]})", "/enemyData/0/villain"},
                          Case{R"({"heroData": [{"hero": "Duskhand", "id": -1, "material": "Materials/Figure_Duskhand_0"}]})", "/heroData/0/id"},
                          Case{R"({"civilianData": [{"civilian": "Girl", "material": "Materials/Missing"}]})", "/civilianData/0/material"},
                          Case{R"({"enemyAnimationData": [{"type": "IsDance"}]})", "/enemyAnimationData/0"},
                          Case{R"({"heroAnimationData": [{"type": "IsCool", "clip": "Anim/Clips/Dance1", "extra": 1}]})",
                               "/heroAnimationData/0/extra"},
                          Case{R"({"villains": []})", "/villains"}}) {
        SCOPED_TRACE(k.doc);
        std::string error;
        EXPECT_EQ(Manager::CharacterData::Parse(nlohmann::json::parse(k.doc), "Bad.json", error), nullptr);
        EXPECT_EQ(error.rfind("Bad.json: " + std::string(k.where), 0), 0u) << error;
    }
    // Names and numbers both name values.
    std::string error;
    auto ok = Manager::CharacterData::Parse(
        nlohmann::json::parse(R"({"enemyData": [{"villain": 1, "material": "Materials/Figure_Enemy_Pikette"}],
                                  "heroData": [{"hero": 1, "id": 4294967295, "material": "Materials/Figure_Duskhand_1"}]})"),
        "Good.json", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->enemyData[0].villain, Villain::Pikette);
    // The largest 32-bit id is accepted, while -1 above is refused. Without that refusal, -1
    // converted to unsigned would turn into this very value and pass as a valid id.
    EXPECT_EQ(ok->heroData[0].id, 4294967295u);
}

TEST_F(FiguresTest, SpecialPartLookupsBySkinId) {
    const auto a = Resources::Load<Material>("Materials/Figure_Enemy_Mask");
    const auto b = Resources::Load<Material>("Materials/Figure_Enemy_Eyes");
    auto plunko = std::make_shared<Manager::PlunkoCharacterData>();
    // The first entry holds the value -1 would become as an unsigned number, to catch a lookup
    // that converts before comparing. The two entries for id 3 differ only in material, which
    // shows which of them is found.
    plunko->lensheadHeads = {{::Hero::Voltclad, 4294967295u, a}, {::Hero::Voltclad, 3, a}, {::Hero::Voltclad, 3, b}};
    plunko->hornheadHeads = {{::Hero::Voltclad, 1, b}};
    characters->plunkoCharacterData = plunko;
    EXPECT_EQ(characters->GetLensheadHeadById(-1), nullptr) << "-1 never meets the largest unsigned id";
    ASSERT_NE(characters->GetLensheadHeadById(3), nullptr);
    EXPECT_EQ(characters->GetLensheadHeadById(3)->material, a) << "the earlier entry wins";
    EXPECT_EQ(characters->GetLensheadHeadById(7), nullptr);
    ASSERT_NE(characters->GetHornheadHeadById(1), nullptr);
    EXPECT_EQ(characters->GetHornheadCanonById(1), nullptr) << "an empty list";
    // With no data at all, the lookups must still answer null, because figures ask for special
    // parts without knowing whether the data was set.
    characters->plunkoCharacterData.reset();
    EXPECT_EQ(characters->GetLensheadHeadById(3), nullptr);
    EXPECT_EQ(characters->GetHornheadHeadById(1), nullptr);
    EXPECT_EQ(characters->GetHornheadCanonById(1), nullptr);
}

TEST_F(FiguresTest, TheFirstCharacterManagerStaysRegistered) {
    EXPECT_EQ(Manager::CharacterManager::Instance.Get(), characters);
    auto* later = GameObject::Create("Later")->AddComponent<Manager::CharacterManager>();
    // A later manager does not take over while the first is alive. When the first is gone the
    // place is empty, and the next manager created fills it, the same rule the Duskhand instance
    // follows.
    EXPECT_EQ(Manager::CharacterManager::Instance.Get(), characters);
    Destroy(characters->gameObject);
    Step();
    auto* next = GameObject::Create("Next")->AddComponent<Manager::CharacterManager>();
    EXPECT_EQ(Manager::CharacterManager::Instance.Get(), next);
    (void)later;
}

}  // namespace
