/*
 * Describes the small interface widgets to the engine's registry, each in its own chain with no
 * shared base, so their order does not matter.
 */
#include "frontend/RegisterWidgets.h"

#include "engine/scene/Registry.h"
#include "frontend/widgets/AspectRatio.h"
#include "frontend/widgets/Button.h"
#include "frontend/widgets/ButtonAppearLater.h"
#include "frontend/widgets/CoinText.h"
#include "frontend/widgets/HighLightButton.h"
#include "frontend/widgets/SafeArea.h"

void RegisterWidgetComponents() {
    using engine::Reflect;
    Reflect<Ui::AspectRatio>("AspectRatio")
        .Field("homeMenuContainer", &Ui::AspectRatio::homeMenuContainer)
        .Field("homeButtonGroups", &Ui::AspectRatio::homeButtonGroups);
    // "Button" is the toolkit's clickable control; this one only swaps sprites.
    Reflect<Ui::Button>("Ui.Button").Field("on", &Ui::Button::on).Field("off", &Ui::Button::off);
    // This widget and the next two are registered by name alone, with no editor-set fields.
    Reflect<Ui::ButtonAppearLater>("ButtonAppearLater");
    Reflect<Ui::CoinText>("CoinText");
    Reflect<Ui::HighLightButton>("HighLightButton");
    // Lives in namespace Utils, but is registered under its plain name without a prefix.
    Reflect<Utils::SafeArea>("SafeArea")
        .Field("ConformX", &Utils::SafeArea::ConformX)
        .Field("ConformY", &Utils::SafeArea::ConformY)
        .Field("Logging", &Utils::SafeArea::Logging);
}
