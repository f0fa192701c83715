// The start queue, the per-frame call lists and handles: the data structures behind the lifecycle,
// checked where a faster structure could change what the frame does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Template.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {
std::vector<std::string> g_calls;
using V = std::vector<std::string>;

// Records its Start; its Start may switch other objects on and add a new component.
class Starter : public Component {
public:
    std::string label = "?";
    std::vector<GameObject*> activateOnStart;
    bool addOnStart = false;
    void Start() override {
        g_calls.push_back(label + ".Start");
        for (GameObject* g : activateOnStart) g->SetActive(true);
        if (addOnStart) GameObject::Create("Added")->AddComponent<Starter>()->label = "added";
    }
};

struct StartQueueTest : testing_support::WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        g_calls.clear();
    }
    // An object with a Starter that has woken and was switched off before its first Start pass.
    static Starter* Waiting(const std::string& label) {
        GameObject* g = GameObject::Create(label);
        auto* s = g->AddComponent<Starter>();
        s->label = label;
        g->SetActive(false);
        return s;
    }
};

TEST_F(StartQueueTest, APassStartsInFirstQueuedOrderAndRoundsFollowWhatEachStartSwitchesOn) {
    // x, y and z woke in that order; y and z were switched off before the pass. x's Start switches
    // z on (still ahead: it starts in the same round) and adds a new component (the next round);
    // z's Start switches y on (already passed: the next round, before the one added after it).
    GameObject* gx = GameObject::Create("x");
    auto* x = gx->AddComponent<Starter>();
    x->label = "x";
    Starter* y = Waiting("y");
    Starter* z = Waiting("z");
    x->activateOnStart = {z->gameObject};
    x->addOnStart = true;
    z->activateOnStart = {y->gameObject};
    Step();
    EXPECT_EQ(g_calls, (V{"x.Start", "z.Start", "y.Start", "added.Start"}));
}

TEST_F(StartQueueTest, ASwitchedOffCopyLeavesTheQueueAndComesBackWhenSwitchedOn) {
    auto node = nlohmann::json::parse(R"({"name":"Copy","children":[{"name":"A"},{"name":"B"},{"name":"C"}]})");
    GameObject* copy = InstantiateJson(node, "inline");
    ASSERT_NE(copy, nullptr);
    std::vector<Starter*> starters;
    for (int i = 0; i < copy->transform->childCount(); ++i) {
        starters.push_back(copy->transform->GetChild(i)->gameObject->AddComponent<Starter>());
        starters.back()->label = copy->transform->GetChild(i)->gameObject->name;
    }
    copy->SetActive(false);
    EXPECT_GT(World::PendingStartCount(), 0u);
    Step();
    // Nothing started, and nothing is left for the passes of later frames to look at again.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(World::PendingStartCount(), 0u);
    Step(3);
    EXPECT_TRUE(g_calls.empty());

    // Disabled while off: switching the object on does not start it; enabling it then does.
    starters[1]->SetEnabled(false);
    copy->SetActive(true);
    Step();
    EXPECT_EQ(g_calls, (V{"A.Start", "C.Start"}));
    g_calls.clear();
    starters[1]->SetEnabled(true);
    Step();
    EXPECT_EQ(g_calls, (V{"B.Start"}));
    EXPECT_EQ(World::PendingStartCount(), 0u);
}

TEST_F(StartQueueTest, ADestroyedOrDestroyRequestedComponentNeverStarts) {
    GameObject* g = GameObject::Create("G");
    auto* a = g->AddComponent<Starter>();
    a->label = "a";
    auto* b = g->AddComponent<Starter>();
    b->label = "b";
    Destroy(a);
    Step();
    EXPECT_EQ(g_calls, (V{"b.Start"}));
}

// Per-frame call lists: a component is on a list only when its type overrides the method. When the
// override cannot be seen (not public), the component is on the list anyway.
struct NoFrameMethods : Component {
    void Start() override {}
};
struct PublicUpdate : Component {
    void Update() override {}
};
struct InheritsUpdate : PublicUpdate {};
class PrivateLateUpdate : public Component {
public:
    int lateUpdates = 0;

private:
    void LateUpdate() override { ++lateUpdates; }
};
static_assert(Component::CallbacksOf<NoFrameMethods>() == 0);
static_assert(Component::CallbacksOf<PublicUpdate>() == kCallsUpdate);
static_assert(Component::CallbacksOf<InheritsUpdate>() == kCallsUpdate);
static_assert(Component::CallbacksOf<PrivateLateUpdate>() & kCallsLateUpdate);

TEST_F(StartQueueTest, EveryComponentThatOverridesAFrameMethodIsCalledHoweverItWasMade) {
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    Reflect<Counter>("StartQueueCounter");
    GameObject* g = GameObject::Create("G");
    auto* added = g->AddComponent<Counter>();
    auto* privateOverride = g->AddComponent<PrivateLateUpdate>();
    // Made outside the engine's own factories: every per-frame call, to be safe.
    auto* attached = static_cast<Counter*>(g->Attach(std::make_unique<Counter>()));
    auto* fromRegistry = static_cast<Counter*>(g->Attach(ComponentRegistry::Find("StartQueueCounter")->create()));
    EXPECT_EQ(attached->callbacks(), kCallsAll);
    EXPECT_EQ(fromRegistry->callbacks(), kCallsUpdate);
    Step(2);
    EXPECT_EQ(added->updates, 2);
    EXPECT_EQ(attached->updates, 2);
    EXPECT_EQ(fromRegistry->updates, 2);
    EXPECT_EQ(privateOverride->lateUpdates, 2);
}

// A handle never resolves to an object whose destruction has begun, even from a base class's
// destructor (where the object is no longer the derived type the handle names).
bool g_selfResolvedInBaseDestructor = true;
struct SelfWatcherBase : Component {
    Ref<SelfWatcherBase> self;
    void Awake() override { self = this; }
    ~SelfWatcherBase() override { g_selfResolvedInBaseDestructor = self.Get() != nullptr; }
};
struct SelfWatcher : SelfWatcherBase {
    std::string payload = std::string(64, 'x');
};

TEST_F(StartQueueTest, AHandleReadsAsNoneOnceItsObjectsDestructionHasBegun) {
    GameObject* g = GameObject::Create("G");
    Ref<SelfWatcher> watcher = g->AddComponent<SelfWatcher>();
    ASSERT_TRUE(watcher);
    EXPECT_EQ(watcher.Get(), g->GetComponent<SelfWatcher>());
    Destroy(g);
    Step();
    EXPECT_FALSE(watcher);
    EXPECT_FALSE(g_selfResolvedInBaseDestructor);
}

}  // namespace
