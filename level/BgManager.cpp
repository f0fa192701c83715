/*
 * Shows the background that fits the hero being previewed or played. SetBackground reads the home
 * screen through HomeScreenSource, switches everything off and then turns on at most one object,
 * chosen by hero and, for Duskhand and Voltclad, by skin id. ShowSkin relies on that earlier
 * switch-off and only ever turns something on. Missing objects and skin ids outside a list end in
 * a warning, not a failure.
 */
#include "level/BgManager.h"

#include <string>

#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/scene/Registry.h"
#include "level/LevelManager.h"
#include "level/characters/Duskhand.h"
#include "level/characters/Hero.h"

namespace Manager {

namespace {
// Whether the loaded level's hero is of this hero class. Duskhand by its class; Voltclad by its
// registered name, so the test holds for any Voltclad type registered under it.
bool LevelHeroIs(const Characters::Hero* hero, ::Hero which) {
    if (!hero) return false;
    if (which == ::Hero::Duskhand) return dynamic_cast<const Characters::Duskhand*>(hero) != nullptr;
    const engine::TypeInfo* type = engine::ComponentRegistry::Of(*hero);
    return type && type->IsA(ToString(which));
}

void SwitchOff(const engine::Ref<engine::GameObject>& background, const std::string& what) {
    if (engine::GameObject* g = background.Get())
        g->SetActive(false);
    else
        engine::LogWarning("BgManager: " + what + " is missing");
}
}  // namespace

std::optional<BgManager::HomeScreen> BgManager::ReadHomeScreen() {
    // Until a home screen sets the source there is none to read.
    if (!HomeScreenSource) return std::nullopt;
    return HomeScreenSource();
}

void BgManager::Awake() { Instance = this; }

void BgManager::SetBackground(std::optional<int32_t> skinId) {
    const std::optional<HomeScreen> home = ReadHomeScreen();
    LevelManager* levelManager = LevelManager::Instance.Get();
    // Returns before AllOff, so the present background stays. A missing record further down
    // returns after it and leaves all backgrounds off.
    if (!home || !levelManager) return;

    AllOff();

    const HeroGameData* record = Utils::Util::GetCurrentHeroGameData();
    if (!record) return;
    // A skin id passed in wins over the recorded one: 2 shows skin 2, while nullopt shows
    // CurrentSkinId.
    const int32_t id = skinId.value_or(record->CurrentSkinId);

    const Characters::Hero* levelHero = levelManager->currentHero.Get();
    const std::optional<::Hero> previewed = home->previewedHero;
    // Either match is enough, and Duskhand is tested before Voltclad. The last branches take
    // everything else, including a call with no hero at all.
    if (previewed == ::Hero::Duskhand || LevelHeroIs(levelHero, ::Hero::Duskhand)) {
        // An id of -1 leaves all backgrounds off without a warning; other negative ids reach
        // ShowSkin, which reports them.
        if (id != -1) ShowSkin(duskhandBG, id, "duskhandBG");
    } else if (previewed == ::Hero::Voltclad || LevelHeroIs(levelHero, ::Hero::Voltclad)) {
        if (id != -1) ShowSkin(voltcladBG, id, "voltcladBG");
    } else if (engine::GameObject* g = loomstriderBG.Get()) {
        g->SetActive(true);
    } else {
        engine::LogWarning("BgManager: loomstriderBG is missing");
    }
}

void BgManager::AllOff() {
    // The index goes into the name so that a warning points to the exact entry; one missing entry
    // does not stop the others from being switched off.
    for (size_t i = 0; i < duskhandBG.size(); ++i) SwitchOff(duskhandBG[i], "duskhandBG[" + std::to_string(i) + "]");
    for (size_t i = 0; i < voltcladBG.size(); ++i) SwitchOff(voltcladBG[i], "voltcladBG[" + std::to_string(i) + "]");
    SwitchOff(loomstriderBG, "loomstriderBG");
}

void BgManager::ShowSkin(const std::vector<engine::Ref<engine::GameObject>>& list, int32_t skinId, const char* listName) {
    const std::string where = std::string(listName) + "[" + std::to_string(skinId) + "]";
    // The sign is tested before the cast, which would turn a negative id into a huge index. With 4
    // backgrounds, ids 0 to 3 pass and 4 is reported.
    if (skinId < 0 || static_cast<size_t>(skinId) >= list.size()) {
        engine::LogWarning("BgManager: no background " + where + " (" + std::to_string(list.size()) +
                           " backgrounds); all backgrounds off");
        return;
    }
    if (engine::GameObject* g = list[static_cast<size_t>(skinId)].Get())
        g->SetActive(true);
    else
        engine::LogWarning("BgManager: " + where + " is missing; all backgrounds off");
}

}  // namespace Manager
