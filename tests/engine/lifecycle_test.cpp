/*
 * Checks when and in what order the engine calls components' lifecycle methods, and the scene
 * behaviour around them: deferred destruction, searches, transforms, Euler angles and scene
 * loading. Probe writes each call as "label.Method" to the shared g_calls; a test steps some
 * frames with Step and compares what Take returns with the expected list. Take also empties the
 * log, so a test calls it once more to drop set-up calls it does not care about. Tests of
 * transforms and angles look at state alone and leave the log unread.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Template.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {
// One log for all Probes, so the order between objects shows and not just the order within one.
std::vector<std::string> g_calls;

class Probe : public Component {
public:
    // A call logged with "?" ran before the label was set. AddComponent runs Awake and OnEnable
    // before it returns, so a label assigned to its result comes too late for those two; a label
    // given in JSON is there in time.
    std::string label = "?";
    void Awake() override { g_calls.push_back(label + ".Awake"); }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void Update() override { g_calls.push_back(label + ".Update"); }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

class Thrower : public Component {
public:
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the count proves that Update was called again after an
        // earlier exception.
        ++updates;
        throw std::runtime_error("boom");
    }
};

struct LifecycleTest : testing_support::WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        g_calls.clear();
        // JSON finds the component by this type name and fills the label by this field name; the
        // tests that build objects from JSON depend on it.
        Reflect<Probe>("Probe").Field("label", &Probe::label);
    }
    std::vector<std::string> Take() {
        auto c = g_calls;
        g_calls.clear();
        return c;
    }
};

using V = std::vector<std::string>;

// Awake and OnEnable come as a pair for each component, parent before child, inside the
// instantiating call. Start waits for the step, and each phase then covers both objects before the
// next phase begins.
TEST_F(LifecycleTest, InstantiatingAnActiveHierarchyWakesAllBeforeAnyStart) {
    auto node = nlohmann::json::parse(R"({"name":"A","components":[{"type":"Probe","label":"a"}],
        "children":[{"name":"B","components":[{"type":"Probe","label":"b"}]}]})");
    GameObject* a = InstantiateJson(node, "inline");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (V{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstActivatedAndStartInTheNextPass) {
    auto node = nlohmann::json::parse(R"({"name":"A","active":false,"components":[{"type":"Probe","label":"a"}]})");
    GameObject* a = InstantiateJson(node, "inline");
    // Two whole frames pass without a single call: an object that has never been active does not
    // even get Awake.
    Step(2);
    EXPECT_TRUE(Take().empty());
    a->SetActive(true);
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable"}));
    a->SetActive(true);  // same state: nothing
    EXPECT_TRUE(Take().empty());
    Step();
    EXPECT_EQ(Take(), (V{"a.Start", "a.Update", "a.LateUpdate"}));
    a->SetActive(false);
    EXPECT_EQ(Take(), (V{"a.OnDisable"}));
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, SwitchedOffBeforeItsFirstStartPassStartsWhenNextActive) {
    GameObject* g = GameObject::Create("G");
    g->AddComponent<Probe>()->label = "p";
    // Drops "?.Awake" and "?.OnEnable" from AddComponent.
    Take();
    g->SetActive(false);
    Step();
    // The step adds nothing here: the Start still owed is put off, not lost, and comes after the
    // next OnEnable.
    EXPECT_EQ(Take(), (V{"p.OnDisable"}));
    g->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (V{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(LifecycleTest, AddedDuringUpdateStartsBeforeLateUpdateOfTheSameFrame) {
    // The Probe is added while the Update pass is already running, so it gets no Update in this
    // frame, yet its Start must still come before its first LateUpdate.
    struct Adder : Component {
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            gameObject->AddComponent<Probe>()->label = "late";
        }
    };
    GameObject::Create("G")->AddComponent<Adder>();
    Step();
    // Awake/OnEnable inside AddComponent (label was still the default), Start in the pass before LateUpdate.
    EXPECT_EQ(Take(), (V{"?.Awake", "?.OnEnable", "late.Start", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameChildrenFirst) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Probe>()->label = "a";
    GameObject* b = GameObject::Create("B", a->transform);
    b->AddComponent<Probe>()->label = "b";
    Step();
    Take();
    // A Ref turns false once its target is destroyed, so it can be asked afterwards where a raw
    // pointer could not.
    Ref<GameObject> ra = a, rb = b;
    Destroy(a);
    EXPECT_TRUE(ra);  // still there until the end of the frame
    Step();
    // The marked objects still take part in the whole frame. Then each gets OnDisable followed
    // directly by OnDestroy, b before its parent a.
    EXPECT_EQ(Take(), (V{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "b.OnDisable", "b.OnDestroy", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_EQ(ra.Get(), nullptr);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    GameObject* g = GameObject::Create("G");
    Probe* p = g->AddComponent<Probe>();
    p->label = "p";
    Ref<Probe> rp = p;
    Destroy(p);
    Step();
    EXPECT_FALSE(rp);
    EXPECT_EQ(g->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(g->components().size(), 1u);  // the transform
}

TEST_F(LifecycleTest, AnExceptionEndsOnlyThatCallAndIsLoggedWithTheComponent) {
    LogCapture log;
    GameObject* g = GameObject::Create("Faulty");
    auto* t = g->AddComponent<Thrower>();
    // Added after the Thrower, so its calls show that an exception does not stop the components
    // that come later.
    g->AddComponent<Probe>()->label = "next";
    Take();
    // The second frame shows that a component that threw stays enabled and is called again.
    Step(2);
    EXPECT_EQ(t->updates, 2);
    EXPECT_EQ(log.Count(LogLevel::Error, "Faulty: exception in Update: boom"), 2);
    EXPECT_EQ(Take(), (V{"next.Start", "next.Update", "next.LateUpdate", "next.Update", "next.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdateButOnDisableAndOnEnable) {
    GameObject* g = GameObject::Create("G");
    Probe* p = g->AddComponent<Probe>();
    p->label = "p";
    Step();
    Take();
    p->SetEnabled(false);
    Step();
    // OnEnable is called inside SetEnabled, with no step needed. The frame in between left no
    // trace in the log.
    p->SetEnabled(true);
    EXPECT_EQ(Take(), (V{"p.OnDisable", "p.OnEnable"}));
}

TEST_F(LifecycleTest, PolymorphicSearchesArePreOrderAndHonourInactive) {
    struct Base : Component {};
    struct Derived : Base {};
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", root->transform);
    GameObject* a1 = GameObject::Create("a1", a->transform);
    GameObject* b = GameObject::Create("b", root->transform);
    // Added in the order a1, b, root, so that the expected order root, a1, b can only come from
    // walking the tree and not from the order of adding.
    auto* da1 = a1->AddComponent<Derived>();
    auto* bb = b->AddComponent<Base>();
    auto* rb = root->AddComponent<Base>();
    EXPECT_EQ(root->GetComponentInChildren<Base>(), rb);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(), (std::vector<Base*>{rb, da1, bb}));
    // a1 itself stays switched on; its component drops out because an object above it is inactive.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Base>(), (std::vector<Base*>{rb, bb}));
    EXPECT_EQ(root->GetComponentsInChildren<Base>(true), (std::vector<Base*>{rb, da1, bb}));
    EXPECT_EQ(a->GetComponentInChildren<Derived>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Derived>(true), da1);
    EXPECT_EQ(FindObjectOfType<Derived>(), nullptr);
    a->SetActive(true);
    EXPECT_EQ(FindObjectOfType<Derived>(), da1);
}

TEST_F(LifecycleTest, TransformHierarchyKeepsOrDropsWorldPlacement) {
    GameObject* p = GameObject::Create("p");
    p->transform->SetPosition({10, 0, 0});
    p->transform->SetEulerAngles({0, 90, 0});
    GameObject* c = GameObject::Create("c");
    c->transform->SetPosition({1, 2, 3});
    // With true the world position stays at (1, 2, 3), although the parent stands at x 10 and is
    // turned by 90 degrees.
    c->transform->SetParent(p->transform, true);
    const Vector3 w = c->transform->position();
    EXPECT_NEAR(w.x, 1, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    EXPECT_NEAR(w.z, 3, 1e-4);
    GameObject* d = GameObject::Create("d");
    d->transform->SetLocalPosition({0, 0, 1});
    // With false the local position (0, 0, 1) is kept instead, so the world x becomes 10 + 1 = 11.
    d->transform->SetParent(p->transform, false);
    // Local kept: forward of a parent turned 90° about y is +x.
    EXPECT_NEAR(d->transform->position().x, 11, 1e-4);
    EXPECT_EQ(p->transform->Find("c"), c->transform);
    EXPECT_EQ(c->transform->GetSiblingIndex(), 0);
    EXPECT_EQ(d->transform->GetSiblingIndex(), 1);
    d->transform->SetAsFirstSibling();
    EXPECT_EQ(p->transform->GetChild(0), d->transform);
}

TEST_F(LifecycleTest, WorldToLocalFollowsEveryChangeAboveIt) {
    // The inverse is kept between reads: each change above a transform must give a fresh one, bit
    // for bit the inverse of the world matrix as it now stands.
    GameObject* g = GameObject::Create("g");
    GameObject* p = GameObject::Create("p");
    p->transform->SetParent(g->transform, false);
    GameObject* c = GameObject::Create("c");
    c->transform->SetParent(p->transform, false);
    // The transform under test is the middle one of g, p and c, so it can change itself or be
    // moved from above.
    Transform* t = p->transform;
    // Reading the inverse here also leaves one kept, which the next change must make stale. The
    // first comparison is exact. The second half sets the child's world position and reads it
    // back, which goes wrong if the parent's inverse is out of date.
    auto check = [&](const char* what) {
        EXPECT_TRUE(t->worldToLocalMatrix() == glm::inverse(t->localToWorldMatrix())) << what;
        c->transform->SetPosition({1, 2, 3});
        const Vector3 w = c->transform->position();
        EXPECT_NEAR(w.x, 1, 1e-4) << what;
        EXPECT_NEAR(w.y, 2, 1e-4) << what;
        EXPECT_NEAR(w.z, 3, 1e-4) << what;
    };
    check("at rest");
    t->SetLocalPosition({4, 0, 0});
    check("own move");
    t->SetLocalRotation(Euler(0, 0, 30));
    check("own turn");
    t->SetLocalScale({2, 2, 2});
    check("own scale");
    g->transform->SetPosition({0, -5, 0});
    check("grandparent move");
    g->transform->SetEulerAngles({0, 90, 0});
    check("grandparent turn");
    const Vector3 q(7, 1, 0);
    // Only the position is given; the null rotation and scale stay as they are. The check has to
    // wait for NotifyChanged, which tells of the change.
    t->SetLocalPoseQuietly(&q, nullptr, nullptr);
    t->NotifyChanged();
    check("quiet pose, then told");
    Transform::BeginPlacementPass();
    // Parent and child are both placed inside the pass, and the matrices are compared only after
    // it has ended.
    g->transform->SetPositionAndRotation({1, 1, 0}, Euler(0, 0, 10));
    t->SetPositionAndRotation({3, 3, 0}, Identity());
    Transform::EndPlacementPass();
    check("placement pass");
}

TEST_F(LifecycleTest, EulerAnglesReadBackExactlyInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    // Angles come back in the range from 0 up to 360: -90 reads as 270, -10 as 350, and 360 as 0.
    for (const Case& k : {Case{{0, 180, 0}, {0, 180, 0}}, Case{{0, -90, 0}, {0, 270, 0}}, Case{{0, 0, 0}, {0, 0, 0}},
                          Case{{30, 45, 60}, {30, 45, 60}}, Case{{0, 360, 0}, {0, 0, 0}}, Case{{-10, 0, 0}, {350, 0, 0}}}) {
        const Vector3 e = EulerAngles(Euler(k.in));
        EXPECT_NEAR(e.x, k.out.x, 1e-3) << k.in.x << "," << k.in.y << "," << k.in.z;
        EXPECT_NEAR(e.y, k.out.y, 1e-3);
        EXPECT_NEAR(e.z, k.out.z, 1e-3);
    }
    // These two are compared without a tolerance, unlike the cases above.
    EXPECT_EQ(EulerAngles(Euler(0, 180, 0)).y, 180.0f);
    EXPECT_EQ(EulerAngles(Euler(0, 0, 0)).y, 0.0f);
    // Z first, then X, then Y.
    const Quaternion q = Euler(90, 90, 0);
    const Vector3 f = q * vec::forward;
    EXPECT_NEAR(f.y, -1, 1e-5);
    // A zero vector has no direction to look in; the answer is no rotation.
    EXPECT_EQ(LookRotation(vec::zero), Identity());
}

TEST_F(LifecycleTest, SingleModeSceneLoadKeepsOnlyWhatSurvivesLoads) {
    GameObject* kept = GameObject::Create("kept");
    kept->AddComponent<Probe>()->label = "kept";
    DontDestroyOnLoad(kept);
    GameObject* lost = GameObject::Create("lost");
    lost->AddComponent<Probe>()->label = "lost";
    Step();
    Take();
    const std::string dir = ::testing::TempDir() + "/scenes_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir + "/Scenes");
    std::ofstream(dir + "/Scenes/Next.json") << R"({"objects":[{"name":"n","components":[{"type":"Probe","label":"n"}]}]})";
    Resources::SetRoots({dir});
    auto op = SceneManager::LoadSceneAsync("Next");
    // Must be set before the first step, or the scene could come in during it. A load held back
    // this way stops at 0.9 and has made none of its objects yet.
    op->allowSceneActivation = false;
    Step();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(GameObject::Find("n"), nullptr);
    // Drops the calls that kept and lost got during the held frame.
    Take();
    op->allowSceneActivation = true;
    Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    auto calls = Take();
    // The old scene's object is destroyed, the new one wakes and starts before the next frame.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "lost.OnDestroy"), calls.end());
    // With the new object's calls last, the old object's OnDestroy must have come before them.
    // There is no "n.Update" yet: that belongs to the next frame.
    const V tail(calls.end() - 3, calls.end());
    EXPECT_EQ(tail, (V{"n.Awake", "n.OnEnable", "n.Start"}));
    EXPECT_NE(GameObject::Find("kept"), nullptr);
    EXPECT_EQ(GameObject::Find("lost"), nullptr);
    // Puts the roots back to the assets folder for the tests that follow.
    Resources::SetRoots({"assets"});
}

}  // namespace
