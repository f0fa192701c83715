#pragma once
// Templates: the JSON shape every level, prefab and scene is written in.
//   { "name", "tag", "active", "id", "transform": {"position", "rotation" (Euler degrees), "scale"},
//     "components": [ {"type": "...", field: value, ...} ], "children": [ ... ],
//     "prefab": "Prefabs/...", "overrides": { "Child/Path": { same shape } } }
// "#id" names an object so that a field elsewhere in the file can point at it ("#id", "#id/Child",
// "#id:TypeName"). A file that does not build gives one error line (file, JSON path, fault) and nothing
// is created.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/MathEx.h"
#include "engine/scene/GameObject.h"

namespace engine {

class TemplateBuilder;
struct BuildPlan;

class Template {
public:
    Template(std::string path, std::string file, nlohmann::json root);
    // Resource-path loader (fields of type std::shared_ptr<Template> are prefab references).
    static std::shared_ptr<Template> LoadAsset(const std::string& path, std::string& error);

    const std::string& path() const { return path_; }
    const std::string& file() const { return file_; }
    const nlohmann::json& root() const { return root_; }
    std::string assetPath;

private:
    friend class TemplateBuilder;
    std::string path_, file_;
    nlohmann::json root_;
    // What building this template did, step by step, recorded on its first sound build and replayed
    // from the second on (a level is built once an attempt, each prefab in it once a copy): the same
    // objects, components and field values in the same order, without looking up again what the first
    // build looked up and checked.
    mutable std::shared_ptr<const BuildPlan> plan_;
};
using Prefab = std::shared_ptr<Template>;

// Builds a template under parent (or at the root of the active scene) and wakes it when active.
// Null, with one error line, when the template does not build.
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& t, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& t, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);
// Builds from a JSON node; `file` names it in error lines.
GameObject* InstantiateJson(const nlohmann::json& node, const std::string& file, Transform* parent = nullptr);
// Clones a live subtree; references into it are remapped onto the clone, others stay as they were.
// worldPositionStays keeps the original's world placement under the new parent.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr);
template <class T> T* Instantiate(T* original, Transform* parent = nullptr) {
    if (!original) return nullptr;
    GameObject* clone = Instantiate(original->gameObject, parent);
    if (!clone) return nullptr;
    // The clone's component at the same place as the original's.
    auto& src = original->gameObject->components();
    for (size_t i = 0; i < src.size(); ++i)
        if (src[i].get() == original && i < clone->components().size()) return dynamic_cast<T*>(clone->components()[i].get());
    return clone->GetComponent<T>();
}

// The builder behind templates and scenes; exposed for the scene loader and tests.
class TemplateBuilder {
public:
    // Builds a whole file's list of root nodes detached (nothing wakes); empty with `error` set on failure.
    static std::vector<std::unique_ptr<GameObject>> BuildRoots(const nlohmann::json& nodes, const std::string& file,
                                                               const std::string& jsonPath, std::string& error);
    static std::unique_ptr<GameObject> BuildOne(const nlohmann::json& node, const std::string& file, std::string& error);
    // A template's root, detached, as BuildOne(t.root(), t.file(), ...) builds it (from its plan once
    // it has one).
    static std::unique_ptr<GameObject> BuildOne(const Template& t, std::string& error);

private:
    struct Impl;
    friend struct Impl;
    // Builds t's root in a builder of its own and resolves its references; on failure null, with the
    // failing file and what went wrong.
    static std::unique_ptr<GameObject> BuildTemplateRoot(const Template& t, std::string& errorFile, std::string& error);
    friend GameObject* Instantiate(GameObject*, Transform*, bool);
};

}  // namespace engine
