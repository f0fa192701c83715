/*
 * Gives the registry the names and field keys under which the level rules' components appear in
 * files. Only the members listed here are registered; run-time state, such as the level references
 * and figure lists that LevelManager fills during a load or restart, is left out.
 */
#include "level/RegisterRules.h"

#include "frontend/home/LevelPanel.h"

#include "engine/scene/Registry.h"
#include "frontend/LoadingLevel.h"
#include "frontend/panels/FinishGamePanel.h"
#include "frontend/panels/InGamePanel.h"
#include "frontend/panels/Panel.h"
#include "frontend/panels/SettingPanel.h"
#include "level/DynamicObjects.h"
#include "level/GameManager.h"
#include "level/Level.h"
#include "level/LevelManager.h"
#include "level/weapons/SniperRifle.h"

void RegisterRulesComponents() {
    // Has no fields: Level and LevelManager find the container by its type alone.
    engine::Reflect<DynamicObjects>("DynamicObjects");
    // A file may hold all five keys, but LoadLevel overwrites id and Level::Awake replaces
    // dynamicObjects, so only hero and the two shot counts carry authored values into play.
    engine::Reflect<Level>("Level")
        .Field("hero", &Level::hero)
        .Field("id", &Level::id)
        .Field("maxShoot", &Level::maxShoot)
        .Field("minShoot3Stars", &Level::minShoot3Stars)
        .Field("dynamicObjects", &Level::dynamicObjects);
    // When this is left empty, a level still loads and its hostages get no sign.
    engine::Reflect<Manager::LevelManager>("LevelManager").Field("hostageHelpMeSprite", &Manager::LevelManager::hostageHelpMeSprite);
    using Manager::GameManager;
    engine::Reflect<GameManager>("GameManager")
        .Field("finishGamePanel", &GameManager::finishGamePanel)
        .Field("inGamePanel", &GameManager::inGamePanel)
        .Field("settingPanel", &GameManager::settingPanel)
        .Field("duskhandLevelPanel", &GameManager::duskhandLevelPanel)
        .Field("voltLevelPanel", &GameManager::voltLevelPanel)
        .Field("endPanel", &GameManager::endPanel)
        .Field("doNotKillHostagePanel", &GameManager::doNotKillHostagePanel)
        .Field("newHeroUnlocked", &GameManager::newHeroUnlocked)
        .Field("continueOldHero", &GameManager::continueOldHero)
        .Field("sniperRifle", &GameManager::sniperRifle)
        .Field("sniperRiflePanel", &GameManager::sniperRiflePanel)
        .Field("loadingLevel", &GameManager::loadingLevel);
}
