// One rocket cut of a destructible cube with everything it rebuilds after the frame: the clip, the face,
// the walls, the collider's shape and the cut-edge line objects (the old ones removed at the end of the
// frame), for cubes whose outline already has about 20 and about 100 points; beside it Clipper's Execute
// alone on the same polygons, so the ratio shows what the rebuild adds. Headless, null backends.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "engine/app/App.h"
#include "engine/base/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "game/EngineSetup.h"
#include "game/Registration.h"
#include "level/cubes/CircleClipper.h"
#include "level/cubes/DestructibleCube.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

void SetUpProcess() {
    static bool done = false;
    if (done) return;
    done = true;
    SetLogToStderr(false);
    RegisterGameTypes();
    Options o;
    o.headless = true;
    o.seed = 1;
    o.dataDir = (fs::temp_directory_path() / "cube_bench_data").string();
    std::string error;
    App::Init(o, error);
    InstallEngineServices(o);
}

struct Fixture {
    Clipper::DestructibleCube* cube = nullptr;
    ClipperLib::Paths before;
    ClipperLib::Path blast;
    size_t points = 0;
};

ClipperLib::Path CircleAt(Vector2 centre, float radius) {
    GameObject* g = GameObject::Create("Blast");
    g->transform->SetPosition(Vector3(centre.x, centre.y, 0));
    auto* clipper = g->AddComponent<Clipper::CircleClipper>();
    clipper->radius = radius;
    ClipperLib::Path p = clipper->GetVertices();
    Destroy(g);
    return p;
}

// The game's cube template (2 × 6), bitten along its sides until its outline has about `target` points;
// the measured cut is a rocket's blast (radius 1.25, 20 corners) across its right side.
Fixture Make(int target) {
    SceneManager::ResetAll();
    Fixture f;
    Prefab prefab = Resources::LoadTemplate("Prefabs/Cubes/DestructibleCube");
    GameObject* g = Instantiate(prefab, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0));
    f.cube = g->GetComponent<Clipper::DestructibleCube>();
    App::Frame(1.0 / 60);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> y(-2.8f, 2.8f), r(0.2f, 0.45f);
    auto count = [&] {
        size_t n = 0;
        for (const auto& p : f.cube->polygons) n += p.size();
        return n;
    };
    while (count() < static_cast<size_t>(target) - 4) {
        const float side = (rng() & 1) ? 1.0f : -1.0f;
        f.cube->Clip(CircleAt({side, y(rng)}, r(rng)));
    }
    App::Frame(1.0 / 60);
    f.before = f.cube->polygons;
    f.blast = CircleAt({1.1f, 0.2f}, 1.25f);
    f.points = count();
    return f;
}

void Report(benchmark::State& state, const Fixture& f, bool rebuilt) {
    state.counters["outline_points"] = static_cast<double>(f.points);
    if (rebuilt) state.counters["edge_lines"] = static_cast<double>(f.cube->allEdgeRenderers().size());
}

void BM_RocketCutWithRebuild(benchmark::State& state) {
    SetUpProcess();
    Fixture f = Make(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.cube->polygons = f.before;
        const auto start = std::chrono::steady_clock::now();
        f.cube->Clip(f.blast);
        f.cube->LateUpdate();                 // face, walls, collider mesh, cut-edge lines
        PhysicsWorld::Get().Sync(false);      // the collider's new triangle-mesh shape
        World::ProcessDestroys();             // the old line objects leave at the end of the frame
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    Report(state, f, true);
}

void BM_ClipperExecuteAlone(benchmark::State& state) {
    SetUpProcess();
    Fixture f = Make(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ClipperLib::Paths solution;
        ClipperLib::Clipper clipper;
        clipper.AddPaths(f.before, ClipperLib::ptSubject, true);
        clipper.AddPath(f.blast, ClipperLib::ptClip, true);
        clipper.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(solution.data());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    Report(state, f, false);
}

// The same cut, with the mean time of each stage as counters (microseconds).
void BM_RocketCutStages(benchmark::State& state) {
    SetUpProcess();
    Fixture f = Make(static_cast<int>(state.range(0)));
    double t[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        f.cube->polygons = f.before;
        auto a = std::chrono::steady_clock::now();
        f.cube->Clip(f.blast);
        auto b = std::chrono::steady_clock::now();
        f.cube->LateUpdate();
        auto c = std::chrono::steady_clock::now();
        PhysicsWorld::Get().Sync(false);
        auto d = std::chrono::steady_clock::now();
        World::ProcessDestroys();
        auto e = std::chrono::steady_clock::now();
        t[0] += std::chrono::duration<double>(b - a).count();
        t[1] += std::chrono::duration<double>(c - b).count();
        t[2] += std::chrono::duration<double>(d - c).count();
        t[3] += std::chrono::duration<double>(e - d).count();
        state.SetIterationTime(std::chrono::duration<double>(e - a).count());
    }
    const char* names[4] = {"clip_us", "rebuild_us", "collider_us", "destroy_us"};
    for (int i = 0; i < 4; ++i) state.counters[names[i]] = benchmark::Counter(t[i] * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RocketCutStages)->Arg(20)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK(BM_RocketCutWithRebuild)->Arg(20)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClipperExecuteAlone)->Arg(20)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
