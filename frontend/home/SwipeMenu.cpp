#include "frontend/home/SwipeMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "frontend/home/HomeManager.h"
#include "frontend/home/SkinItem.h"

namespace Ui {

namespace {
constexpr float kGlide = 0.1f;          // share of the remaining distance moved per frame
constexpr float kActiveScale = 1.143f;  // the resting cell's size
constexpr float kReportWithin = 0.01f;  // bar distance at which a cell counts as reached
}  // namespace

void SwipeMenu::Start() {
    started_ = true;
    const int n = transform->childCount();
    _positions.assign(static_cast<size_t>(std::max(n, 0)), 0.0f);
    if (n == 0) {
        // The home screen waits for this carousel; say why it never ends.
        engine::LogWarning(name() + ": SwipeMenu has no skin cells and never becomes ready");
        _distance = 0;
        return;
    }
    if (n == 1) {
        // Spacing 1 / (n - 1) would divide by zero: the single cell rests at 0 and owns the whole bar.
        engine::Log(name() + ": SwipeMenu has a single skin cell");
        _distance = 0;
        return;
    }
    _distance = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i) _positions[static_cast<size_t>(i)] = _distance * static_cast<float>(i);
    if (!scrollBar) engine::LogError(name() + ": SwipeMenu has no scroll bar; it stays still");
}

bool SwipeMenu::InBand(size_t i, float pos) const {
    if (_positions.size() == 1) return true;
    const float half = _distance / 2;
    return pos > _positions[i] - half && pos < _positions[i] + half;
}

SkinItem* SwipeMenu::ItemAt(size_t i) const {
    engine::Transform* child = transform->GetChild(static_cast<int>(i));
    return child ? child->gameObject->GetComponent<SkinItem>() : nullptr;
}

bool SwipeMenu::ValidIndex(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < _positions.size();
}

void SwipeMenu::Update() {
    engine::Scrollbar* bar = scrollBar.Get();
    if (!bar || _positions.empty()) return;
    // Cells added after the layout have no snap position; only the laid-out ones take part.
    const size_t n = std::min(_positions.size(), static_cast<size_t>(transform->childCount()));

    // 1. Drag or glide.
    if (engine::Input::GetMouseButton(0)) {
        _scrollPos = bar->value();
    } else {
        for (size_t i = 0; i < n; ++i) {
            if (!InBand(i, _scrollPos)) continue;
            const float v = bar->value();
            bar->SetValue(v + (_positions[i] - v) * kGlide);
            if (SkinItem* item = ItemAt(i)) item->SetActive(true);
        }
    }

    // 2. Scale and report.
    for (size_t i = 0; i < n; ++i) {
        if (InBand(i, _scrollPos)) {
            for (size_t j = 0; j < n; ++j) {
                engine::Transform* child = transform->GetChild(static_cast<int>(j));
                const engine::Vector3 s = child->localScale();
                const float target = j == i ? kActiveScale : 1.0f;
                child->SetLocalScale({s.x + (target - s.x) * kGlide, s.y + (target - s.y) * kGlide, 0});
                if (j != i)
                    if (SkinItem* item = ItemAt(j)) item->SetActive(false);
            }
        }
        if (std::abs(bar->value() - _positions[i]) < kReportWithin) {
            if (Manager::HomeManager* home = Manager::HomeManager::Instance.Get()) {
                home->ChooseSkin(static_cast<int32_t>(i), hero);
                currentIndex = static_cast<int32_t>(i);
            }
        }
    }
}

void SwipeMenu::SetActiveItem(int32_t index) {
    if (_positions.empty()) {
        engine::LogError(name() + ": SwipeMenu.SetActiveItem(" + std::to_string(index) + ") before the cells are laid out");
        return;
    }
    if (!ValidIndex(index)) {
        // A saved skin this carousel has no cell for: rest on the first cell rather than read past the end.
        engine::LogError(name() + ": SwipeMenu.SetActiveItem: skin " + std::to_string(index) + " is beyond its " +
                         std::to_string(_positions.size()) + " cells; showing skin 0");
        index = 0;
    }
    currentIndex = index;
    _scrollPos = _positions[static_cast<size_t>(index)];
    if (Manager::HomeManager* home = Manager::HomeManager::Instance.Get())
        home->ChooseSkin(index, hero);
    else
        engine::LogWarning(name() + ": SwipeMenu.SetActiveItem: no home manager to report skin " + std::to_string(index) + " to");
}

void SwipeMenu::SetActiveItemByIndex(int32_t index) {
    if (!ValidIndex(index)) {
        engine::LogError(name() + ": SwipeMenu.SetActiveItemByIndex: no cell " + std::to_string(index));
        return;
    }
    if (engine::Scrollbar* bar = scrollBar.Get()) bar->SetValue(_positions[static_cast<size_t>(index)]);
    if (SkinItem* item = ItemAt(static_cast<size_t>(index))) item->SetActive(true);
}

bool SwipeMenu::IsReady() const { return started_ && !_positions.empty(); }

}  // namespace Ui
