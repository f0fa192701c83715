// One drawn frame of a level-sized scene, offscreen with software GL: 60 small boxes and spheres, five
// 11-part figures, a ground, a line and a particle burst.
#include <benchmark/benchmark.h>

#include "engine/app/App.h"
#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Render.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

// The mesh name is also used as the object's name. The position is in world space even with a
// parent, while the scale is relative to the parent.
MeshRenderer* Add(const char* mesh, Vector3 pos, Vector3 scale, Color c, Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(mesh, parent);
    g->transform->SetPosition(pos);
    g->transform->SetLocalScale(scale);
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = PrimitiveMesh::Get(mesh);
    r->color = c;
    return r;
}

void BuildScene() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->orthographicSize = 7;
    Add("Box", {0, -6, 0}, {8, 1, 2}, Color(0.55f, 0.68f, 0.5f));
    // Ten columns and six rows, from x = -3.5 to 3.25 and y = -4.5 to -0.5. The integer division i
    // / 10 gives the row before the cast: object 37 is at (1.75, -2.1). Ten is even, so each
    // column holds a single shape.
    for (int i = 0; i < 60; ++i) {
        const float x = -3.5f + static_cast<float>(i % 10) * 0.75f, y = -4.5f + static_cast<float>(i / 10) * 0.8f;
        Add(i % 2 ? "Sphere" : "Box", {x, y, 0}, Vector3(0.3f), Color(0.8f, 0.5f, 0.3f));
    }
    for (int f = 0; f < 5; ++f) {
        GameObject* root = GameObject::Create("Figure");
        root->transform->SetPosition({-3.0f + 1.5f * static_cast<float>(f), 2.0f, 0});
        // Eleven parts share six heights, 0 to 1.0 above the root, so parts 6 to 10 lie on top of
        // parts 0 to 4. They still count as separate renderers to draw.
        for (int p = 0; p < 11; ++p)
            Add(p == 0 ? "Sphere" : "Capsule", root->transform->position() + Vector3(0, 0.2f * static_cast<float>(p % 6), 0),
                Vector3(0.25f), Color(0.3f, 0.4f, 0.8f), root->transform);
    }
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    // At z = -9 the line lies between the camera at -10 and the objects at 0.
    line->SetPositions({{-2, -1, -9}, {2, 3, -9}});
    auto* ps = GameObject::Create("Burst")->AddComponent<ParticleSystem>();
    // Looping keeps the burst alive however many frames the benchmark decides to run.
    ps->loop = true;
    ps->burstCount = 40;
    ps->Play();
}

void BM_RenderedFrameOffscreen(benchmark::State& state) {
    SetLogToStderr(false);
    Screen::SetSize(540, 960);
    Options o;
    o.headless = true;
    o.screenshot = "/tmp/render_bench.png";
    // Times from another backend wouldn't be comparable, so the benchmark is skipped unless the
    // offscreen one is in use.
    if (!Render::Install(o) || Render::backend() != RenderBackend::Offscreen) {
        state.SkipWithError("no offscreen GL here");
        return;
    }
    SceneManager::ResetAll();
    BuildScene();
    // The first frame also carries one-time start work, so it is drawn before the timed loop.
    App::Frame(1.0 / 60.0);
    for (auto _ : state) App::Frame(1.0 / 60.0);
    // Objects are cleared while the renderer is still up, and only then is it shut down.
    SceneManager::ResetAll();
    Render::Shutdown();
}
BENCHMARK(BM_RenderedFrameOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
