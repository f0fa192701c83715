/*
 * Describes LoadingManager and its screen parts to the engine's registry.
 */
#include "frontend/RegisterLoading.h"

#include "engine/scene/Registry.h"
#include "frontend/LoadingManager.h"

void RegisterLoadingComponents() {
    // dontDestroyOnLoad is inherited, not declared in LoadingManager; with no Base call in this
    // chain, it is listed by hand beside the manager's own fields.
    engine::Reflect<Manager::LoadingManager>("LoadingManager")
        .Field("dontDestroyOnLoad", &Manager::LoadingManager::dontDestroyOnLoad)
        .Field("panel", &Manager::LoadingManager::panel)
        .Field("loadingContainer", &Manager::LoadingManager::loadingContainer)
        .Field("loadingBar", &Manager::LoadingManager::loadingBar)
        .Field("loadingText", &Manager::LoadingManager::loadingText);
}
