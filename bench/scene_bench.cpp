// Object-model costs: cloning a level-sized template, and one frame of many idle components.
#include <benchmark/benchmark.h>

#include "engine/app/App.h"
#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Gives the clone several kinds of field to deal with: an integer, a float, a vector and a
// reference to another object.
class Payload : public Component {
public:
    int count = 0;
    float speed = 1;
    Vector3 offset{0, 1, 0};
    Ref<GameObject> target;
};

// The empty Update leaves only the engine's own cost of calling a component each frame.
class Idle : public Component {
public:
    void Update() override {}
};

// The benchmark library may call a benchmark function several times while it looks for an
// iteration count, so the registration is guarded to happen once.
void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    Reflect<Payload>("Payload").Field("count", &Payload::count).Field("speed", &Payload::speed).Field("offset", &Payload::offset).Field("target", &Payload::target);
}

// 200 objects: 20 groups of a parent and 9 children, each with a component pointing at its parent.
GameObject* Make200() {
    GameObject* root = GameObject::Create("root");
    root->SetActive(false);  // kept inactive, like a level's template copy
    for (int g = 0; g < 20; ++g) {
        GameObject* parent = GameObject::Create("group", root->transform);
        parent->AddComponent<Payload>();
        // Eight children and their parent make nine objects a group, each with a Payload.
        for (int c = 0; c < 8; ++c) {
            GameObject* child = GameObject::Create("child", parent->transform);
            // The target lies inside the template's own tree, so cloning meets references between
            // the objects being copied.
            child->AddComponent<Payload>()->target = parent;
        }
    }
    // 1 + 20 * 9 = 181; top up to 200.
    for (int i = 0; i < 19; ++i) GameObject::Create("extra", root->transform)->AddComponent<Payload>();
    return root;
}

void BM_Clone200ObjectTemplate(benchmark::State& state) {
    SetLogToStderr(false);
    Register();
    SceneManager::ResetAll();
    GameObject* source = Make200();
    for (auto _ : state) {
        GameObject* clone = Instantiate(source);
        benchmark::DoNotOptimize(clone);
        // Without this the world would gain 200 objects an iteration. No frame runs in this loop,
        // so the pending destroys are processed by hand, outside the timing.
        state.PauseTiming();
        Destroy(clone);
        World::ProcessDestroys();
        state.ResumeTiming();
    }
    SceneManager::ResetAll();
}
BENCHMARK(BM_Clone200ObjectTemplate)->Unit(benchmark::kMicrosecond);

// The time is for all 2000 components together: 100 microseconds a frame would mean 50 nanoseconds
// for each.
void BM_Frame2000IdleComponents(benchmark::State& state) {
    SetLogToStderr(false);
    SceneManager::ResetAll();
    Time::Reset();
    for (int i = 0; i < 2000; ++i) GameObject::Create("idle")->AddComponent<Idle>();
    App::Frame(1.0 / 60.0);  // starts them
    for (auto _ : state) App::Frame(1.0 / 60.0);
    SceneManager::ResetAll();
}
BENCHMARK(BM_Frame2000IdleComponents)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
