/*
 * Describes the carousel and level-list components to the engine's registry, pairing a type name
 * and field names with pointers to the members they stand for.
 */
#include "frontend/RegisterCarousel.h"

#include "engine/scene/Registry.h"
#include "frontend/home/LevelItem.h"
#include "frontend/home/LevelPanel.h"
#include "frontend/home/SkinItem.h"
#include "frontend/home/SwipeMenu.h"
#include "frontend/home/UnlockSkinByCoins.h"
#include "frontend/panels/Panel.h"

// Member pointers need no instance, so this creates no component. Renaming a member stops the
// compile here, whereas a changed string still compiles and has to be matched in the scene data.
void RegisterCarouselComponents() {
    using engine::Reflect;
    Reflect<Ui::SwipeMenu>("SwipeMenu").Field("scrollBar", &Ui::SwipeMenu::scrollBar).Field("hero", &Ui::SwipeMenu::hero);
    Reflect<Ui::SkinItem>("SkinItem")
        .Field("id", &Ui::SkinItem::id)
        .Field("lockImage", &Ui::SkinItem::lockImage)
        .Field("activeContainerImage", &Ui::SkinItem::activeContainerImage)
        .Field("containerImage", &Ui::SkinItem::containerImage);
    // Registered by name alone: it offers no editor-set fields.
    Reflect<Ui::UnlockSkinByCoins>("UnlockSkinByCoins");
    Reflect<Panel::LevelPanel>("LevelPanel")
        .Base<Panel::Panel>()
        .Field("levelProgressText", &Panel::LevelPanel::levelProgressText)
        .Field("hero", &Panel::LevelPanel::hero)
        .Field("backButton", &Panel::LevelPanel::backButton);
    // The first six names are capitalised like their members; keep that spelling in the scene
    // data.
    Reflect<Ui::LevelItem>("LevelItem")
        .Field("LockedImage", &Ui::LevelItem::LockedImage)
        .Field("InProgressImage", &Ui::LevelItem::InProgressImage)
        .Field("PlayedImage", &Ui::LevelItem::PlayedImage)
        .Field("Star1", &Ui::LevelItem::Star1)
        .Field("Star2", &Ui::LevelItem::Star2)
        .Field("Star3", &Ui::LevelItem::Star3)
        .Field("text", &Ui::LevelItem::text)
        .Field("levelId", &Ui::LevelItem::levelId);
}
