/*
 * Checks how a scene component that keeps one registered instance is found, made on demand,
 * guarded against copies and replaced after its destruction. The tests build objects in the
 * fixture's world, ask for the instance, and use Step to let queued destruction happen before
 * looking again. The registered reference and the existence flag are separate static state, so the
 * tests read both and show where they differ.
 */
#include <gtest/gtest.h>

#include "core/SingletonSceneComponent.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Template.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

class LoadingService : public SingletonSceneComponent<LoadingService> {
public:
    // Reads the inherited static reference as it stands. Instance() would find or make a
    // component, so it cannot show that nothing is registered.
    static Ref<LoadingService> Registered() { return instance; }
};

// Asks for the service from its own wake handler, before the service's object has woken.
class EarlyAsker : public Behaviour {
public:
    static inline LoadingService* seen = nullptr;
    void Awake() override { seen = LoadingService::Instance(); }
};

struct SingletonTest : testing_support::WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        // Registration lets the JSON scene in a later test name these types as components.
        Reflect<LoadingService>("LoadingService").Field("dontDestroyOnLoad", &LoadingService::dontDestroyOnLoad);
        Reflect<EarlyAsker>("EarlyAsker");
    }
};

TEST_F(SingletonTest, TheFirstToWakeIsRegisteredAndALaterCopyDestroysItsWholeObject) {
    GameObject* a = GameObject::Create("A");
    auto* first = a->AddComponent<LoadingService>();
    GameObject* b = GameObject::Create("B");
    GameObject* sibling = GameObject::Create("Sibling", b->transform);
    b->AddComponent<LoadingService>();
    // A Ref tests false once its object is destroyed, so it can still be asked after Step, unlike
    // the raw pointers b and sibling.
    Ref<GameObject> rb = b, rs = sibling;
    EXPECT_TRUE(LoadingService::IsInstanceExisting());
    Step();
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rs);
    EXPECT_EQ(LoadingService::Instance(), first);
    // Destroying the duplicate cleared the flag although the registered one lives on.
    EXPECT_FALSE(LoadingService::IsInstanceExisting());
}

TEST_F(SingletonTest, AskedBeforeAnyExistsMakesANamedObjectThatSurvivesALoad) {
    LoadingService* made = LoadingService::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject->name, "LoadingService");
    EXPECT_TRUE(LoadingService::IsInstanceExisting());
    EXPECT_EQ(made->gameObject->scene(), SceneManager::DontDestroyScene());
    Ref<LoadingService> ref = made;
    SceneManager::LoadSceneNow(TEST_FIXTURES_DIR "/core/fixtures/EmptyScene.json");
    Step();
    EXPECT_TRUE(ref);
    EXPECT_EQ(LoadingService::Instance(), made);
}

TEST_F(SingletonTest, AskedFromAnotherWakeHandlerFindsTheNotYetWokenOne) {
    // The static member outlives a test, so an older value must not pass for a result.
    EarlyAsker::seen = nullptr;
    // Asker stands before Service, so its wake handler runs while the service is built but still
    // asleep.
    auto node = nlohmann::json::parse(R"({"name":"Root","children":[
        {"name":"Asker","components":[{"type":"EarlyAsker"}]},
        {"name":"Service","components":[{"type":"LoadingService"}]}]})");
    GameObject* root = InstantiateJson(node, "inline");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(EarlyAsker::seen, nullptr);
    EXPECT_EQ(EarlyAsker::seen->gameObject->name, "Service");
    // It woke after being found: registered already, so it did nothing more.
    EXPECT_FALSE(LoadingService::IsInstanceExisting());
    Step();
    EXPECT_NE(GameObject::Find("Service"), nullptr);
}

TEST_F(SingletonTest, ADestroyedInstanceIsReplacedByTheNextOneFoundOrMade) {
    LoadingService* made = LoadingService::Instance();
    Destroy(made->gameObject);
    Step();
    EXPECT_FALSE(LoadingService::IsInstanceExisting());
    // Has to come before the next Instance() call, which fills the reference again.
    EXPECT_FALSE(LoadingService::Registered());
    LoadingService* again = LoadingService::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(LoadingService::IsInstanceExisting());
}

}  // namespace
