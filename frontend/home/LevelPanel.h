#pragma once
// A hero's level list: numbered cells showing the levels played with their best stars, the current
// level, and the progress "{0}/{1}". It fills its cells once when it first wakes; after that only a
// required refresh (after a win or a skip) changes them. Cells are never reset.
#include <cstdint>
#include <vector>

#include "core/Enums.h"
#include "engine/base/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "frontend/home/LevelItem.h"
#include "frontend/panels/Panel.h"

namespace Panel {

class LevelPanel : public Panel {
public:
    // Editor-set.
    engine::Ref<engine::Text> levelProgressText;
    ::Hero hero = ::Hero::Duskhand;
    // Closes the list and shows the home screen again.
    engine::Ref<engine::Button> backButton;

    // Run time.
    std::vector<engine::Ref<Ui::LevelItem>> _levelItems;  // the cells active when the panel woke
    bool _isSetLevelItemStatus = false;

    void Awake() override;
    // Played levels with their stars, the current level, the progress text. Without `require` it runs
    // only once; before the panel has woken it does nothing.
    void SetLevelItemsStatus(bool require);
    // "{0}/{1}": recorded levels over the hero's total (50 Duskhand, 30 Voltclad, 0 otherwise).
    void SetLevelProgress();

private:
    void Back();
    bool woken_ = false;
};

}  // namespace Panel
