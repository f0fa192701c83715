#pragma once
// Private to engine/scene: the few raw operations the template builder, cloning and the scene loader
// need on objects that are not yet (or no longer) part of a scene.
#include <memory>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace engine {

struct SceneAccess {
    static std::unique_ptr<GameObject> MakeDetached(std::string name) { return GameObject::MakeDetached(std::move(name)); }
    static void Adopt(std::unique_ptr<GameObject> g, Transform* parent, Scene* scene) { Transform::Adopt(std::move(g), parent, scene, false); }
    static std::unique_ptr<GameObject> Release(GameObject* g) { return Transform::Release(g); }
    // Placement of a detached object, without notifying anyone.
    static void SetLocalRaw(Transform* t, const Vector3& p, const Quaternion& r) {
        t->localPosition_ = p;
        t->localRotation_ = r;
        t->Invalidate(false);
    }
    static void SetActiveFlag(GameObject* g, bool active) { g->activeSelf_ = active; }
    static void ActivateScene(Scene* s);
    static Scene* RootScene(GameObject* root) { return root->scene_; }
    static void MoveRootToScene(GameObject* root, Scene* scene) { Transform::MoveRootToScene(root, scene); }
    static std::vector<std::unique_ptr<GameObject>>& Roots(Scene* s) { return s->roots_; }
};

}  // namespace engine
