/*
 * Runs the inherited call-for-help loop with the shock state in place of the cry, and uses the
 * loop's hook to add an electric effect at the figure on each call.
 */
#include "level/characters/LensheadHostage.h"

#include "engine/base/Log.h"
#include "level/VfxManager.h"

namespace Characters {

void LensheadHostage::OnStart() {
    GenerateCivilianData();
    Shock().Forget();
    ShowHelpMe(true);
}

engine::Task<> LensheadHostage::Shock() { return CallForHelp(CharacterAnimation::IsShock); }

void LensheadHostage::OnCallForHelp() {
    if (Manager::VfxManager* vfx = Manager::VfxManager::Instance.Get()) vfx->AddElectricEffect(transform).Forget();
    else engine::LogWarning("LensheadHostage " + gameObject->PathName() + ": no effects manager for the shock");
}

}  // namespace Characters
