/*
 * Registers four components with the engine under fixed names and binds dontDestroyOnLoad for
 * three of them. Scene files refer to these strings, so changing one breaks the match with scenes
 * that use the old name.
 */
#include "services/ServiceRegistry.h"

#include "engine/scene/Registry.h"
#include "services/AppsFlyerObjectScript.h"
#include "services/FirebaseController.h"
#include "services/MAXAdsManager.h"
#include "services/RemoteConfigController.h"

void RegisterServiceComponents() {
    engine::Reflect<MAXAdsManager>("MAXAdsManager").Field("dontDestroyOnLoad", &MAXAdsManager::dontDestroyOnLoad);
    engine::Reflect<FirebaseController>("FirebaseController").Field("dontDestroyOnLoad", &FirebaseController::dontDestroyOnLoad);
    engine::Reflect<RemoteConfigController>("RemoteConfigController")
        .Field("dontDestroyOnLoad", &RemoteConfigController::dontDestroyOnLoad);
    engine::Reflect<AppsFlyerObjectScript>("AppsFlyerObjectScript");
}
