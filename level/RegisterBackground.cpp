/*
 * Makes the background manager available to templates by name, with one background field for each
 * of the three heroes.
 */
#include "level/RegisterBackground.h"

#include "engine/scene/Registry.h"
#include "level/BgManager.h"

void RegisterBackgroundComponents() {
    engine::Reflect<Manager::BgManager>("BgManager")
        .Field("duskhandBG", &Manager::BgManager::duskhandBG)
        .Field("voltcladBG", &Manager::BgManager::voltcladBG)
        .Field("loomstriderBG", &Manager::BgManager::loomstriderBG);
}
