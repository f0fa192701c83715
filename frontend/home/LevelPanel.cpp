/*
 * Gathers the level cells below the panel on waking and paints them from the hero's saved record:
 * stars on the recorded levels, the current look on the one after them, then the progress label.
 * Awake has to run first, since it fills the list that later passes search by level id. The back
 * button hides this panel before it asks the home manager to open its own.
 */
#include "frontend/home/LevelPanel.h"

#include <string>

#include "core/SoundManager.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "frontend/home/HomeManager.h"
#include "frontend/home/LevelItem.h"

namespace Panel {

namespace {
int32_t TotalLevels(::Hero hero) {
    switch (hero) {
        case ::Hero::Duskhand: return 50;
        case ::Hero::Voltclad: return 30;
        default: return 0;
    }
}
}  // namespace

void LevelPanel::Awake() {
    woken_ = true;
    _levelItems.clear();
    for (Ui::LevelItem* item : GetComponentsInChildren<Ui::LevelItem>()) {
        item->levelPanel = this;
        _levelItems.emplace_back(item);
    }
    // The button is a child of this panel, so the listener never outlives `this`.
    if (engine::Button* b = backButton.Get()) b->onClick.AddListener([this] { Back(); });
    SetLevelItemsStatus(false);
}

void LevelPanel::SetLevelItemsStatus(bool require) {
    if (!require && _isSetLevelItemStatus) return;
    if (!woken_) return;
    _isSetLevelItemStatus = true;

    const HeroGameData* record = Utils::Util::GetHeroGameData(hero);
    if (!record) return;

    // Cells destroyed since the panel woke read as null and are passed over; if two cells share an
    // id, only the first is painted.
    auto firstWithId = [this](int32_t id) -> Ui::LevelItem* {
        for (const auto& ref : _levelItems)
            if (Ui::LevelItem* item = ref.Get(); item && item->levelId == id) return item;
        return nullptr;
    };

    // Without a level list there are no stars to paint, so only the cell of level 1 is marked.
    if (!record->ListLevelData) {
        if (Ui::LevelItem* first = firstWithId(1)) first->SetIsCurrent();
        return;
    }
    for (const LevelData& level : *record->ListLevelData)
        if (Ui::LevelItem* item = firstWithId(level.Id)) item->SetStar(level.Stars);
    // If the highest recorded level is 12, cell 13 becomes current; when no cell carries the next
    // id, none is marked.
    if (Ui::LevelItem* current = firstWithId(Utils::Util::GetMaxLevelUnlocked(record) + 1)) current->SetIsCurrent();
    SetLevelProgress();
}

void LevelPanel::SetLevelProgress() {
    const HeroGameData* record = Utils::Util::GetHeroGameData(hero);
    if (!record) return;
    engine::Text* label = levelProgressText.Get();
    if (!label) return;
    label->SetText(std::to_string(Utils::Util::GetMaxLevelUnlocked(record)) + "/" + std::to_string(TotalLevels(hero)));
}

void LevelPanel::Back() {
    if (Manager::SoundManager* sound = Manager::SoundManager::Instance.Get()) sound->PlayClickSound();
    Hide();
    if (Manager::HomeManager* home = Manager::HomeManager::Instance.Get())
        home->OpenPanel();
    else
        engine::LogWarning(name() + ": LevelPanel back: no home screen to return to");
}

}  // namespace Panel
