/*
 * Places the home screen's menu container and button group from a small table keyed by the
 * screen's shape. Awake asks for the shape once and Apply writes the matching row, so a later
 * change of shape is not followed.
 */
#include "frontend/widgets/AspectRatio.h"

#include <optional>

#include "core/Util.h"
#include "engine/base/Log.h"

namespace Ui {

namespace {
struct Layout {
    engine::Vector2 menuPosition;
    engine::Vector2 buttonsPosition;
    float buttonsScale;
};

// From 16:10 through 16:9 to 18:9 the menu's y rises (440, 517, 626), the buttons' y falls (368,
// 325, 274) and their scale grows (0.75, 0.8, 0.9).
std::optional<Layout> LayoutFor(ScreenAspectRatio shape) {
    switch (shape) {
        case ScreenAspectRatio::AR16By9: return Layout{{0, 517}, {0, 325}, 0.8f};
        case ScreenAspectRatio::AR18By9: return Layout{{0, 626}, {0, 274}, 0.9f};
        case ScreenAspectRatio::AR16By10: return Layout{{0, 440}, {0, 368}, 0.75f};
        default: return std::nullopt;  // the layout authored in the scene fits the other shapes
    }
}
}  // namespace

void AspectRatio::Awake() { Apply(Utils::Util::GetScreenAspectRatio()); }

void AspectRatio::Apply(ScreenAspectRatio shape) {
    const std::optional<Layout> layout = LayoutFor(shape);
    if (!layout) return;
    if (engine::RectTransform* menu = homeMenuContainer.Get())
        menu->anchoredPosition = layout->menuPosition;
    else
        engine::LogWarning(name() + ": AspectRatio has no homeMenuContainer to place");
    // Handled apart from the menu, so one missing reference does not stop the other being placed.
    if (engine::RectTransform* buttons = homeButtonGroups.Get()) {
        buttons->anchoredPosition = layout->buttonsPosition;
        buttons->SetLocalScale({layout->buttonsScale, layout->buttonsScale, 1.0f});
    } else {
        engine::LogWarning(name() + ": AspectRatio has no homeButtonGroups to place");
    }
}

}  // namespace Ui
