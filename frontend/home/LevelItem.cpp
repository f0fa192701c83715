/*
 * Drives one cell of a hero's level list: it shows the level's number and state, and a click
 * starts the level if progress allows. PlayLevel takes the hero from the owning panel and hands
 * the start to the home manager.
 */
#include "frontend/home/LevelItem.h"

#include <string>

#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "frontend/home/HomeManager.h"
#include "frontend/home/LevelPanel.h"

namespace Ui {

namespace {
template <class G> void Show(const engine::Ref<G>& graphic, bool on) {
    if (G* g = graphic.Get()) g->gameObject->SetActive(on);
}
}  // namespace

void LevelItem::Awake() {
    _button = GetComponent<engine::Button>();
    if (engine::Text* t = text.Get()) t->SetText(std::to_string(levelId));
    // The button lives on this object, so the listener never outlives `this`.
    if (engine::Button* b = _button.Get())
        b->onClick.AddListener([this] { PlayLevel(); });
    else
        engine::LogError(name() + ": LevelItem needs a button on its object");
}

void LevelItem::PlayLevel() {
    Panel::LevelPanel* panel = levelPanel.Get();
    if (!panel) {
        engine::LogWarning(name() + ": LevelItem belongs to no level list; level " + std::to_string(levelId) + " not played");
        return;
    }
    const HeroGameData* record = Utils::Util::GetHeroGameData(panel->hero);
    if (!record) return;
    // One level past the highest unlocked may be played: if that is 4, level 5 starts and level 6
    // does nothing.
    if (levelId > Utils::Util::GetMaxLevelUnlocked(record) + 1) return;
    Manager::HomeManager* home = Manager::HomeManager::Instance.Get();
    if (!home) {
        // Closing the list with nothing to come back to would leave an empty screen.
        engine::LogError(name() + ": no home manager to play level " + std::to_string(levelId) + " through");
        return;
    }
    panel->Hide();
    // Opening the list switched the home screen off, so it is brought back before the transition,
    // whose callback hides it again.
    home->OpenPanel();
    home->PlayGameFromLevelPanel(levelId);
}

void LevelItem::SetIsCurrent() {
    Show(LockedImage, false);
    Show(PlayedImage, false);
    Show(text, true);
    Show(InProgressImage, true);
}

void LevelItem::SetStar(int32_t star) {
    // Zero is valid and means played without stars; values outside 0 to 3 leave the cell
    // unchanged.
    if (star < 0 || star > 3) return;
    Show(LockedImage, false);
    Show(InProgressImage, false);
    Show(text, true);
    Show(PlayedImage, true);
    // Stars fill in order, so 2 shows Star1 and Star2 and hides Star3.
    Show(Star1, star >= 1);
    Show(Star2, star >= 2);
    Show(Star3, star == 3);
}

}  // namespace Ui
