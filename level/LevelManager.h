#pragma once
// Turns "level N of hero H" into a live level under this object, restarts it from the kept copy of its
// dynamic objects without reading the template store again, and removes it when the player leaves.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Enums.h"
#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/base/Object.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "level/DynamicObjects.h"
#include "level/Level.h"

namespace Clipper {
class DestructibleCube;
}
namespace Characters {
class Hero;
class Enemy;
class Hostage;
}  // namespace Characters

namespace Manager {

class LevelManager : public engine::Behaviour {
public:
    static inline engine::Ref<LevelManager> Instance;

    // The help-me sign placed on every hostage of the live copy.
    engine::Prefab hostageHelpMeSprite;

    engine::Ref<Level> currentLevel;
    engine::Ref<Characters::Hero> currentHero;
    int32_t currentTotalLevels = 50;
    engine::Ref<DynamicObjects> currentDynamicObjects;
    std::vector<engine::Ref<Characters::Hostage>> currentHostages;
    std::vector<engine::Ref<Characters::Enemy>> currentEnemies;
    // The destructible cubes of the live copy, collected for a Voltclad level; absent until the first
    // one, and kept as they are by a level of another hero (only the rocket reads them).
    std::optional<std::vector<engine::Ref<Clipper::DestructibleCube>>> destructibleCubes;

    void Awake() override;

    // Restarts the loaded level when it is this hero's same level, else replaces it by that level.
    void SetUp(::Hero hero, int32_t level);
    // Restarts the loaded level from its kept copy, in this frame.
    void Retry();
    // Removes the loaded level, its signs and the projectile pool.
    void DestroyLevel();
    // 50, 30, 50 by hero; std::out_of_range for a value outside the enumeration.
    int32_t GetCurrentTotalLevels(::Hero hero) const;
    void ClearHostageHelpMeText(Characters::Hostage* hostage);

    // A level is loaded and not on its way out.
    bool HasLevel() const;
    // A load has been asked for and has not yet finished or failed.
    bool IsLoading() const { return loading_.IsRunning(); }
    // The figure lists have been collected for a level and not cleared by DestroyLevel since: before
    // the first load and after leaving, the outcome check has no enemies or hostages to count.
    bool HasCharacterLists() const { return listsCollected_; }

    // The resource path of a level template: "Levels/Duskhand/Level7".
    static std::string LevelPath(::Hero hero, int32_t level);
    // Checks a built (not yet woken) level against what the rules need of it; "" when it passes,
    // else what is wrong.
    static std::string ValidateLevel(engine::GameObject* root);

private:
    engine::Routine LoadLevel(::Hero hero, int32_t level);
    // The failed-load path: the line, then the player is taken back to the home screen.
    void LoadFailed();
    // DestroyLevel without touching the load routine (the failed load calls it from inside).
    void ClearLevel();
    void SetCurrentCharacters();
    void SetupHostageHelpMeText();

    std::vector<engine::Ref<engine::GameObject>> _helpMeSprites;
    engine::Coroutine loading_;
    bool listsCollected_ = false;
};

}  // namespace Manager
