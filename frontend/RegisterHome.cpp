/*
 * Describes HomeManager to the engine's registry in a single chain of name and member pairs. The
 * chain covers the home screen's panels, hero carousels, buttons, labels, avatars and level
 * transition, which the manager receives from the scene rather than looking up here.
 */
#include "frontend/RegisterHome.h"

#include "engine/scene/Registry.h"
#include "frontend/LoadingLevel.h"
#include "frontend/home/HeroPreview.h"
#include "frontend/home/HomeManager.h"
#include "frontend/home/LevelPanel.h"
#include "frontend/home/SwipeMenu.h"
#include "frontend/panels/SettingPanel.h"

// Runs once per start-up sequence, before a scene that names HomeManager is loaded; it touches
// only the type's description, not a live manager.
void RegisterHomeComponents() {
    using Manager::HomeManager;
    // Each string repeats its member's spelling exactly. The second hero's level panel is
    // voltLevelPanel, not voltclad like the neighbouring names, so a scene entry has to use the
    // shorter form. A field added to HomeManager is not settable by name until it gets a line
    // here.
    engine::Reflect<HomeManager>("HomeManager")
        .Field("homePanel", &HomeManager::homePanel)
        .Field("duskhandSwipeMenu", &HomeManager::duskhandSwipeMenu)
        .Field("voltcladSwipeMenu", &HomeManager::voltcladSwipeMenu)
        .Field("duskhandSwipeMenuSceneObject", &HomeManager::duskhandSwipeMenuSceneObject)
        .Field("voltcladSwipeMenuSceneObject", &HomeManager::voltcladSwipeMenuSceneObject)
        .Field("duskhandLevelPanel", &HomeManager::duskhandLevelPanel)
        .Field("voltLevelPanel", &HomeManager::voltLevelPanel)
        .Field("playButton", &HomeManager::playButton)
        .Field("levelButton", &HomeManager::levelButton)
        .Field("unlockByCoinButton", &HomeManager::unlockByCoinButton)
        .Field("unlockByAdsButton", &HomeManager::unlockByAdsButton)
        .Field("addSniperRifleSlotByAdsButton", &HomeManager::addSniperRifleSlotByAdsButton)
        .Field("prevHeroPreviewButton", &HomeManager::prevHeroPreviewButton)
        .Field("nextHeroPreviewButton", &HomeManager::nextHeroPreviewButton)
        .Field("textComingSoon", &HomeManager::textComingSoon)
        .Field("textUnlockVoltclad", &HomeManager::textUnlockVoltclad)
        .Field("textLevelProgress", &HomeManager::textLevelProgress)
        .Field("loadingLevel", &HomeManager::loadingLevel)
        .Field("avatarPreviews", &HomeManager::avatarPreviews)
        .Field("avatarPrev", &HomeManager::avatarPrev)
        .Field("avatarNext", &HomeManager::avatarNext)
        .Field("settingButton", &HomeManager::settingButton)
        .Field("settingPanel", &HomeManager::settingPanel);
}
