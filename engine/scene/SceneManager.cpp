#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneAccess.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace engine {
namespace {
struct State {
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> keep;
    std::vector<std::shared_ptr<AsyncOperation>> pending;
    // Both scenes are still empty, so activating them only sets their flag and wakes nothing that
    // could call S() during its own initialisation.
    State() {
        active = std::make_unique<Scene>("Untitled");
        keep = std::make_unique<Scene>("DontDestroyOnLoad");
        SceneAccess::ActivateScene(active.get());
        SceneAccess::ActivateScene(keep.get());
    }
};
// The engine's objects end before any static object does, whatever program embeds the engine (the
// game, a test, a bench, a tool): the first thread to use the scenes tears them down as it exits, and
// a thread's own objects go before the statics do. A program that ends its scenes itself (the game's
// clean exit) leaves nothing for it. The scenes' storage is never destroyed, so even an exit that
// skips the teardown (another thread calling exit) frees nothing that an object still uses.
struct TeardownAtExit {
    ~TeardownAtExit() { SceneManager::ResetAll(); }
};
void ArmTeardownAtExit() {
    [[maybe_unused]] thread_local TeardownAtExit guard;
}

State& S() {
    static State* s = [] {
        auto* made = new State;
        ArmTeardownAtExit();
        return made;
    }();
    return *s;
}

// Reads a scene file into a new, not yet activated scene; null with `error` set on failure.
std::unique_ptr<Scene> ReadScene(const std::string& file, std::string& error) {
    auto j = Resources::ReadJsonFile(file, error);
    if (!j) return nullptr;
    if (!j->is_object()) {
        error = file + ": /: expected an object with \"objects\"";
        return nullptr;
    }
    std::string name = std::filesystem::path(file).stem().string();
    if (auto it = j->find("name"); it != j->end() && it->is_string()) name = it->get<std::string>();
    auto objects = j->find("objects");
    if (objects == j->end()) {
        error = file + ": /objects: missing";
        return nullptr;
    }
    auto roots = TemplateBuilder::BuildRoots(*objects, file, "/objects", error);
    // A valid scene without objects also gives an empty list, so failure is told by the error
    // text, which must be empty on entry.
    if (!error.empty()) return nullptr;
    auto scene = std::make_unique<Scene>(name);
    for (auto& r : roots) SceneAccess::Adopt(std::move(r), nullptr, scene.get());
    return scene;
}

// Single-mode activation: the new scene becomes active, the old one's objects (those not kept) are
// destroyed, then the new scene's objects wake.
void Activate(std::unique_ptr<Scene> scene) {
    State& s = S();
    // The swap comes before the teardown, so code run by the destruction already gets the new
    // scene from GetActiveScene.
    std::unique_ptr<Scene> old = std::move(s.active);
    s.active = std::move(scene);
    for (GameObject* root : old->GetRootGameObjects()) World::DestroyNow(root);
    // Objects made while the old scene was torn down went to the new one; what is left is dropped.
    old.reset();
    SceneAccess::ActivateScene(s.active.get());
}
}  // namespace

void SceneAccess::ActivateScene(Scene* scene) {
    scene->activated_ = true;
    // Refs taken up front are looked up again before use, because a wake handler may destroy a
    // later root or change the scene's root list.
    std::vector<Ref<GameObject>> roots;
    for (auto& r : scene->roots_) roots.push_back(r.get());
    // Every object counts as active before the first wakes, so a wake handler can find any of them.
    for (auto& ref : roots)
        if (GameObject* g = ref.Get()) Transform::PropagateActive(g, true);
    for (auto& ref : roots) {
        GameObject* g = ref.Get();
        if (g && g->activeInHierarchy()) World::Activate(g);
    }
}

Scene* SceneManager::GetActiveScene() { return S().active.get(); }
Scene* SceneManager::DontDestroyScene() { return S().keep.get(); }
std::vector<Scene*> SceneManager::LoadedScenes() { return {S().active.get(), S().keep.get()}; }

std::string SceneManager::ResolveScenePath(const std::string& nameOrPath) {
    namespace fs = std::filesystem;
    const bool looksLikeFile = nameOrPath.find('/') != std::string::npos || nameOrPath.ends_with(".json");
    // "Levels/One" is tried first as a file as it stands, then as Scenes/Levels/One.json under the
    // roots; "Main" goes straight to the roots.
    if (looksLikeFile) {
        std::error_code ec;
        if (fs::is_regular_file(nameOrPath, ec)) return nameOrPath;
    }
    if (!Resources::IsSafePath(nameOrPath)) return "";
    return Resources::Resolve("Scenes/" + nameOrPath, ".json");
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& nameOrPath) {
    auto op = std::make_shared<AsyncOperation>();
    op->name_ = nameOrPath;
    op->path_ = ResolveScenePath(nameOrPath);
    S().pending.push_back(op);
    return op;
}

void SceneManager::LoadScene(const std::string& nameOrPath) { LoadSceneAsync(nameOrPath); }

bool SceneManager::LoadSceneNow(const std::string& nameOrPath) {
    const std::string path = ResolveScenePath(nameOrPath);
    if (path.empty()) {
        LogError("SceneManager: no scene \"" + nameOrPath + "\"");
        return false;
    }
    std::string error;
    auto scene = ReadScene(path, error);
    if (!scene) {
        LogError(error);
        return false;
    }
    // The current scene is torn down only after the new one has been read in full, so a failed
    // load leaves it in place.
    Activate(std::move(scene));
    return true;
}

void SceneManager::ProcessLoads() {
    State& s = S();
    if (s.pending.empty()) return;
    // Activation runs wake handlers that may queue further loads; looping over a copy stays valid,
    // and those loads wait for the next call.
    auto pending = s.pending;
    for (auto& op : pending) {
        if (!op->loaded_) {
            // Marks the read as done, so an operation held back from activation keeps its staged
            // scene and is not read again.
            op->loaded_ = true;
            std::string error;
            if (op->path_.empty()) error = "SceneManager: no scene \"" + op->name_ + "\"";
            else op->staged_ = ReadScene(op->path_, error);
            if (!op->staged_) {
                LogError(error);
                op->failed_ = true;
                op->done_ = true;
                op->progress_ = 1.0f;
                continue;
            }
            op->progress_ = 0.9f;
        }
        if (op->staged_ && op->allowSceneActivation) {
            Activate(std::move(op->staged_));
            op->progress_ = 1.0f;
            op->done_ = true;
        }
    }
    s.pending.erase(std::remove_if(s.pending.begin(), s.pending.end(), [](const auto& op) { return op->done_; }), s.pending.end());
}

void SceneManager::ResetAll() {
    State& s = S();
    s.pending.clear();
    // The scene of kept objects is emptied but stays the same Scene, whereas the active scene is
    // replaced by a new empty one.
    for (GameObject* root : s.keep->GetRootGameObjects()) World::DestroyNow(root);
    Activate(std::make_unique<Scene>("Untitled"));
    World::ProcessDestroys();
}

}  // namespace engine
