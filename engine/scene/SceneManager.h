#pragma once
// Scenes by name ("Main" → assets/Scenes/Main.json, or a path to a file), loaded asynchronously with
// held activation. A single-mode activation destroys every object of the old scene that is not kept
// across loads.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

class AsyncOperation {
public:
    // Held at 0.9 while activation is not allowed, 1 once activated.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;
    // False when the scene file could not be loaded (an error line has been written).
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    std::string path_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool loaded_ = false;
    std::unique_ptr<Scene> staged_;
};

class SceneManager {
public:
    static Scene* GetActiveScene();
    // The scene that holds objects kept across loads.
    static Scene* DontDestroyScene();
    static std::vector<Scene*> LoadedScenes();

    // Starts loading; the scene is read at the end of this frame and activated at the end of the first
    // frame in which allowSceneActivation is true.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath);
    // Loads and activates at the end of this frame.
    static void LoadScene(const std::string& nameOrPath);
    // Reads the scene file and activates it at once (start-up, tests). False with an error line when
    // the file does not load.
    static bool LoadSceneNow(const std::string& nameOrPath);
    // Resolves a scene name or path to a file, or "" when there is none.
    static std::string ResolveScenePath(const std::string& nameOrPath);

    // The end-of-frame step: pending loads are read and allowed activations happen.
    static void ProcessLoads();
    // Destroys every scene and object without callbacks' side effects on the next run (tests).
    static void ResetAll();
};

// The first component of type T on an object active in the hierarchy, across loaded scenes.
template <class T> T* FindObjectOfType() {
    for (Scene* s : SceneManager::LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects())
            if (T* t = root->GetComponentInChildren<T>(false)) return t;
    return nullptr;
}
template <class T> std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    for (Scene* s : SceneManager::LoadedScenes())
        for (GameObject* root : s->GetRootGameObjects())
            for (T* t : root->GetComponentsInChildren<T>(false)) out.push_back(t);
    return out;
}

}  // namespace engine
