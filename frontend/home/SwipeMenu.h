#pragma once
// The skin carousel of one hero: its children are the skin cells (child i is skin i). The player drags
// the scroll view; on release the bar glides a tenth of the way per frame to the cell whose band holds
// the last dragged value, that cell grows while the others shrink, and every cell the bar comes within
// 0.01 of is reported to the home manager as the hero's chosen skin.
#include <cstdint>
#include <vector>

#include "core/Enums.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/Scrollbar.h"

namespace Ui {

class SkinItem;

class SwipeMenu : public engine::Component {
public:
    // Editor-set.
    engine::Ref<engine::Scrollbar> scrollBar;  // 0 = first cell, 1 = last cell
    ::Hero hero = ::Hero::Duskhand;

    // Run time.
    int32_t currentIndex = 0;  // the cell last reported as chosen
    float _scrollPos = 0;      // where the carousel rests toward
    std::vector<float> _positions;
    float _distance = 0;  // spacing of the snap positions; 0 for a single cell

    // Lays out the snap positions (the first time the carousel is shown).
    void Start() override;
    // Follows the drag, glides, scales the cells, reports the cell the bar is on.
    void Update() override;

    // Rests the carousel on a cell and reports it at once; the bar glides there in the next frames.
    // An index beyond the cells (a damaged saved skin) is logged and the first cell taken instead.
    void SetActiveItem(int32_t index);
    // Puts the bar on a cell and lights its frame; where the carousel rests is not changed.
    void SetActiveItemByIndex(int32_t index);
    // The snap positions are laid out and there is at least one.
    bool IsReady() const;

private:
    // Whether the band of cell i holds pos. A single cell's band is the whole bar.
    bool InBand(size_t i, float pos) const;
    SkinItem* ItemAt(size_t i) const;
    bool ValidIndex(int32_t index) const;
    bool started_ = false;
};

}  // namespace Ui
