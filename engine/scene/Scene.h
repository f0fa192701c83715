#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A scene owns its root objects. Objects of a scene wake when the scene is activated.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    const std::string& name() const { return name_; }
    bool isLoaded() const { return activated_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(roots_.size()); }

private:
    friend class GameObject;
    friend class Transform;
    friend class World;
    friend class SceneManager;
    friend struct SceneAccess;
    std::string name_;
    bool activated_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
