/*
 * Builds a level from its template, checks it while still detached, and then plays on a clone of
 * its dynamic objects while the original stays switched off for restarts. SetUp either hands over
 * to Retry or starts the LoadLevel coroutine, which runs over several frames. Both routes put in a
 * new live container, collect the figure lists from it and hang the hostage signs. Those lists and
 * signs point into the live container, so they must be rebuilt whenever it is replaced. ClearLevel
 * takes the level and the projectile pool away, both on leaving and after a failed load.
 */
#include "level/LevelManager.h"

#include <stdexcept>

#include "core/Constants.h"
#include "engine/base/Log.h"
#include "engine/scene/Resources.h"
#include "level/AimController.h"
#include "level/BgManager.h"
#include "level/GameManager.h"
#include "level/characters/Duskhand.h"
#include "level/characters/Voltclad.h"
#include "level/cubes/DestructibleCube.h"
#include "level/characters/Enemy.h"
#include "level/characters/Hero.h"
#include "level/characters/Hostage.h"

namespace Manager {

namespace {
constexpr const char* kLoadFail = "LevelManager.SetUp: Load level fail";

// Pre-order walk of a subtree, descending only through objects switched on (so it also works on a
// detached, never-woken tree, where nothing is active in the hierarchy yet).
template <class F> void VisitActive(engine::GameObject* g, F&& f) {
    if (!g->activeSelf()) return;
    f(g);
    for (engine::Transform* child : g->transform->children()) VisitActive(child->gameObject, f);
}
}  // namespace

// While Instance is set, a later manager leaves it alone. The total starts at the Duskhand count
// until LoadLevel puts in the count of the loaded hero.
void LevelManager::Awake() {
    if (!Instance) Instance = this;
    currentTotalLevels = Constants::DuskhandTotalLevels;
}

// SetUp destroys the old level without resetting currentLevel, so the reference alone does not
// prove that a level is playable; one already marked for destruction counts as gone.
bool LevelManager::HasLevel() const {
    Level* level = currentLevel.Get();
    return level && !level->gameObject->destroyRequested();
}

std::string LevelManager::LevelPath(::Hero hero, int32_t level) {
    return "Levels/" + ToString(hero) + "/Level" + std::to_string(level);
}

void LevelManager::SetUp(::Hero hero, int32_t level) {
    // The loading test matters during the last wait of LoadLevel, when currentLevel is already set
    // but aiming has not started: asking for the same level then goes through a full load instead
    // of Retry.
    if (HasLevel() && !IsLoading() && currentLevel->hero == hero && currentLevel->id == level) {
        Retry();
        return;
    }
    // Only the latest request may build a level: an earlier one still waiting for its frame would
    // otherwise add a second level beside it.
    if (IsLoading()) {
        // The routine can be stopped at whichever wait it has reached. If the level was already
        // placed, currentLevel points to it, and the Destroy below removes it as well.
        StopCoroutine(loading_);
        engine::Log("LevelManager.SetUp: an earlier load was still waiting and is replaced");
    }
    // Only the level object goes here. The lists and the container reference keep their old
    // entries until the new load refills them or a failure runs ClearLevel.
    if (Level* old = currentLevel.Get()) engine::Destroy(old->gameObject);
    loading_ = StartCoroutine(LoadLevel(hero, level));
}

// Stops at the first fault, and later tests lean on earlier ones: the hero must be a defined value
// before figures are matched against it, and the container count must be 1 before containers[0] is
// read.
std::string LevelManager::ValidateLevel(engine::GameObject* root) {
    Level* level = root->GetComponent<Level>();
    if (!level) return "no Level component on the root object";
    if (!IsDefined(level->hero)) return "Level.hero " + std::to_string(static_cast<int>(level->hero)) + " is not a hero";
    if (level->maxShoot < 1) return "Level.maxShoot is " + std::to_string(level->maxShoot) + " (at least 1 is needed)";

    std::vector<DynamicObjects*> containers;
    VisitActive(root, [&](engine::GameObject* g) {
        for (DynamicObjects* d : g->GetComponents<DynamicObjects>()) containers.push_back(d);
    });
    // Components are counted, not objects: two containers on one object give 2 and are refused,
    // and one below a switched-off object is not found, which gives 0.
    if (containers.size() != 1)
        return std::to_string(containers.size()) + " active DynamicObjects containers (exactly one is needed)";

    int heroes = 0, ofLevelHero = 0;
    VisitActive(containers[0]->gameObject, [&](engine::GameObject* g) {
        for (Characters::Hero* h : g->GetComponents<Characters::Hero>()) {
            ++heroes;
            // The figure's class decides, not a stored value. A Duskhand level with a single
            // Voltclad figure ends with heroes 1 and ofLevelHero 0, so it is refused.
            if ((level->hero == ::Hero::Duskhand && dynamic_cast<Characters::Duskhand*>(h)) ||
                (level->hero == ::Hero::Voltclad && dynamic_cast<Characters::Voltclad*>(h)))
                ++ofLevelHero;
        }
    });
    if (heroes != 1 || ofLevelHero != 1)
        return std::to_string(heroes) + " hero figures, " + std::to_string(ofLevelHero) + " of them a " + ToString(level->hero) +
               " (exactly one " + ToString(level->hero) + " is needed)";
    return "";
}

// A coroutine that can be stopped at each NextFrame. Nothing is read or built before the first
// wait is over, so a second request in the same frame replaces this one before it has cost
// anything. The parameters are taken by value, so they stay valid across the waits.
engine::Routine LevelManager::LoadLevel(::Hero hero, int32_t level) {
    co_await engine::NextFrame();

    const std::string path = LevelPath(hero, level);
    std::shared_ptr<engine::Template> levelTemplate = engine::Resources::LoadTemplate(path);  // writes its own error line when it fails
    // Checked on a detached build first, so a faulty file wakes nothing and leaves nothing behind; a
    // sound build is the level itself (building it again would cost as much as the first time).
    std::unique_ptr<engine::GameObject> probe;
    // An empty levelTemplate is the common mark of failure: each fault below logs its own line and
    // resets the pointer, and the block after this one handles them all.
    if (levelTemplate) {
        std::string error;
        probe = engine::TemplateBuilder::BuildOne(*levelTemplate, error);
        if (!probe) {
            engine::LogError(error);
            levelTemplate.reset();
        } else if (std::string fault = ValidateLevel(probe.get()); !fault.empty()) {
            engine::LogError(levelTemplate->file() + ": " + fault);
            levelTemplate.reset();
        } else if (const ::Hero built = probe->GetComponent<Level>()->hero; built != hero) {
            // The aim follows the selected hero and the pool the level's: a mismatch could not be played.
            engine::LogError(levelTemplate->file() + ": Level.hero is " + ToString(built) + " (a " + ToString(hero) + " level is needed)");
            levelTemplate.reset();
        }
    }
    if (!levelTemplate) {
        // Frees the refused build now; as a local of the coroutine it would otherwise stay alive
        // through the wait.
        probe.reset();
        co_await engine::NextFrame();
        LoadFailed();
        co_return;
    }

    // Ownership of the build passes to Place, so probe is empty from here on. The container is
    // tested only after placing, because Level::Awake replaces that field when the level wakes.
    engine::GameObject* levelObject = engine::GameObject::Place(std::move(probe), transform);
    Level* loaded = levelObject ? levelObject->GetComponent<Level>() : nullptr;
    if (!loaded || !loaded->dynamicObjects) {
        if (levelObject) engine::Destroy(levelObject);
        co_await engine::NextFrame();
        LoadFailed();
        co_return;
    }
    currentLevel = loaded;
    // SetUp compares this id with the next request to choose between a restart and a load, so it
    // has to be the number asked for.
    loaded->id = level;
    currentTotalLevels = GetCurrentTotalLevels(hero);

    engine::GameObject* source = loaded->dynamicObjects->gameObject;
    // Cloned while the source is still switched on, so the live copy starts out active. Switching
    // the source off first would leave the figures of the copy out of the searches in
    // SetCurrentCharacters.
    engine::GameObject* live = engine::Instantiate(source, loaded->transform);
    source->SetActive(false);  // kept, never started, as the copy every restart clones
    currentDynamicObjects = live ? live->GetComponent<DynamicObjects>() : nullptr;

    // Has to run before UseSkin and the hostage signs, which work on the hero and the hostages it
    // collects.
    SetCurrentCharacters();
    if (Characters::Hero* h = currentHero.Get()) h->UseSkin();
    if (AimController* aim = AimController::Instance.Get()) aim->GenerateWeapons();
    else engine::Log("LevelManager.LoadLevel: no aim controller; no projectiles");
    GameManager* game = GameManager::Instance.Get();
    if (game) {
        game->finishLevel = false;
        game->ShowInGamePanel(true);
    }
    if (BgManager* background = BgManager::Instance.Get()) background->SetBackground();
    else engine::Log("LevelManager.LoadLevel: no background manager; the background stays as it is");
    SetupHostageHelpMeText();

    co_await engine::NextFrame();
    if (!HasLevel()) {
        engine::Log("LevelManager.LoadLevel: the level was removed before aiming could start");
        co_return;
    }
    // Both managers are looked up again, since either may have been destroyed during the wait and
    // the earlier raw pointers would then dangle.
    if (AimController* aim = AimController::Instance.Get()) aim->active = true;
    if ((game = GameManager::Instance.Get())) game->ShowDoNotKillHostagePanel();
}

void LevelManager::LoadFailed() {
    engine::Log(kLoadFail);
    // Nothing is left on screen to play: without this the player would stay on an empty level with
    // no panel and no button. What the previous level left (its pool, its lists) goes as on leaving.
    ClearLevel();
    if (GameManager* game = GameManager::Instance.Get()) game->ReturnHomeAfterFailedLoad();
}

// Searches only below the live container and skips inactive objects, so neither the kept copy nor
// a container on its way out adds figures. listsCollected_ is set even when there is no container:
// the lists then count as collected and empty.
void LevelManager::SetCurrentCharacters() {
    currentHero = nullptr;
    currentHostages.clear();
    currentEnemies.clear();
    listsCollected_ = true;
    DynamicObjects* live = currentDynamicObjects.Get();
    if (!live) return;
    currentHero = live->GetComponentInChildren<Characters::Hero>(false);
    for (Characters::Hostage* h : live->GetComponentsInChildren<Characters::Hostage>(false)) currentHostages.emplace_back(h);
    for (Characters::Enemy* e : live->GetComponentsInChildren<Characters::Enemy>(false)) currentEnemies.emplace_back(e);
    // A null hero fails this cast too, and the cubes then stay as they were. On an optional that
    // already holds a list, emplace replaces it with an empty one, so a restart does not add to
    // the earlier cubes.
    if (dynamic_cast<Characters::Voltclad*>(currentHero.Get())) {
        destructibleCubes.emplace();
        for (Clipper::DestructibleCube* cube : live->GetComponentsInChildren<Clipper::DestructibleCube>(false))
            destructibleCubes->emplace_back(cube);
    }
}

// Each sign starts hidden and is remembered twice: on its hostage, for ClearHostageHelpMeText, and
// in _helpMeSprites, for ClearLevel. Clearing the list first drops references only; earlier signs
// are children of the earlier hostages and go with them.
void LevelManager::SetupHostageHelpMeText() {
    _helpMeSprites.clear();
    if (currentHostages.empty()) return;
    if (!hostageHelpMeSprite) {
        engine::Log("LevelManager.SetupHostageHelpMeText: no help-me sign template; hostages get no sign");
        return;
    }
    for (auto& ref : currentHostages) {
        Characters::Hostage* hostage = ref.Get();
        if (!hostage) continue;
        engine::GameObject* sign = engine::Instantiate(hostageHelpMeSprite, hostage->transform);
        if (!sign) continue;
        const float yaw = hostage->transform->eulerAngles().y;
        // Only a yaw of exactly 0 or 180 sets the placement; at 90 the sign keeps the pose it was
        // created with. A hostage turned by 180 has its x axis reversed, so 0.03 here and -0.03
        // below lie on the same side in the world, and the extra half turn makes 360, so the sign
        // faces the same way in both cases.
        if (yaw == 180.0f) {
            sign->transform->SetLocalPosition({0.03f, 0.3f, 0.5f});
            sign->transform->SetLocalRotation(engine::Euler({0, 180, 0}));
        } else if (yaw == 0.0f) {
            sign->transform->SetLocalPosition({-0.03f, 0.3f, 0.5f});
            sign->transform->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        }
        sign->SetActive(false);
        hostage->helpMeSprite = sign;
        _helpMeSprites.emplace_back(sign);
    }
}

// The clone is made before the running container is destroyed, so when no kept copy is found or
// cloning fails, the level in play is left as it was.
void LevelManager::Retry() {
    if (!HasLevel()) {
        engine::Log("LevelManager.Retry: no level is loaded");
        return;
    }
    Level* level = currentLevel.Get();
    DynamicObjects* kept = nullptr;
    // Passing true includes inactive objects, without which the kept copy could not be found. Its
    // own switched-off flag is what tells it from the live container.
    for (DynamicObjects* d : level->GetComponentsInChildren<DynamicObjects>(true))
        if (!d->gameObject->activeSelf()) {
            kept = d;
            break;
        }
    if (!kept) {
        engine::LogError("LevelManager.Retry: " + level->gameObject->name + " has no kept copy of its dynamic objects");
        return;
    }
    engine::GameObject* clone = engine::Instantiate(kept->gameObject, level->transform);
    if (!clone) return;
    // The clone takes over the switched-off state of the kept copy, and it must be on before
    // SetCurrentCharacters searches it for active figures.
    clone->SetActive(true);
    if (DynamicObjects* old = currentDynamicObjects.Get()) engine::Destroy(old->gameObject);
    currentDynamicObjects = clone->GetComponent<DynamicObjects>();

    if (AimController* aim = AimController::Instance.Get()) {
        aim->GenerateWeapons();
        aim->active = true;
    }
    if (GameManager* game = GameManager::Instance.Get()) game->finishLevel = false;
    SetCurrentCharacters();
    SetupHostageHelpMeText();
}

void LevelManager::DestroyLevel() {
    // A load still waiting for its frame would bring a level back after the player has left.
    if (IsLoading()) StopCoroutine(loading_);
    ClearLevel();
}

// Can be called with no level loaded, since each reference is resolved before use.
// destructibleCubes is left alone, so its entries can outlast the cubes they refer to.
void LevelManager::ClearLevel() {
    if (Level* level = currentLevel.Get()) engine::Destroy(level->gameObject);
    currentLevel = nullptr;
    currentHero = nullptr;
    currentEnemies.clear();
    currentHostages.clear();
    currentDynamicObjects = nullptr;
    listsCollected_ = false;
    for (auto& sign : _helpMeSprites)
        if (engine::GameObject* g = sign.Get()) engine::Destroy(g);
    _helpMeSprites.clear();
    if (AimController* aim = AimController::Instance.Get()) aim->DestroyWeapons();
}

// There is no default label, so a compiler can warn when a hero is added to the enumeration
// without a case here. LoadLevel calls this only with a hero that ValidateLevel has found to be
// defined.
int32_t LevelManager::GetCurrentTotalLevels(::Hero hero) const {
    switch (hero) {
        case ::Hero::Duskhand: return Constants::DuskhandTotalLevels;
        case ::Hero::Voltclad: return Constants::VoltcladTotalLevels;
        case ::Hero::Loomstrider: return Constants::LoomstriderTotalLevels;
    }
    throw std::out_of_range("hero");
}

// The sign is only hidden; it stays in _helpMeSprites for ClearLevel to destroy. A null hostage or
// one without a sign is ignored.
void LevelManager::ClearHostageHelpMeText(Characters::Hostage* hostage) {
    if (!hostage) return;
    if (engine::GameObject* sign = hostage->helpMeSprite.Get()) sign->SetActive(false);
}

}  // namespace Manager
