/*
 * Describes the panels, their controls and the level transition to the engine's registry, then
 * lets two sprite classes register themselves. Panel comes first because the finish, in-game and
 * setting panels name it as their base. The rest are independent chains that pair field names with
 * member pointers.
 */
#include "frontend/RegisterPanels.h"

#include "engine/scene/Registry.h"
#include "engine/ui/Image.h"
#include "frontend/InvertedMaskImage.h"
#include "frontend/LoadingLevel.h"
#include "frontend/panels/FinishGamePanel.h"
#include "frontend/panels/GameManagerButton.h"
#include "frontend/panels/InGamePanel.h"
#include "frontend/panels/Panel.h"
#include "frontend/panels/SettingPanel.h"
#include "frontend/panels/Switch.h"
#include "frontend/panels/SwitchSprites.h"
#include "frontend/panels/TransitionLogos.h"

// Expects the engine's UI types to be registered already, since InvertedMaskImage names
// engine::Image as its base and nothing here registers that type.
void RegisterPanelComponents() {
    using engine::Reflect;
    // Has no fields of its own to set, but must stay ahead of the chains below that call Base with
    // it.
    Reflect<Panel::Panel>("Panel");
    // The three star slots are separate fields rather than a list, so each one is assigned by its
    // own name.
    Reflect<Panel::FinishGamePanel>("FinishGamePanel")
        .Base<Panel::Panel>()
        .Field("winObject", &Panel::FinishGamePanel::winObject)
        .Field("loseObject", &Panel::FinishGamePanel::loseObject)
        .Field("reward", &Panel::FinishGamePanel::reward)
        .Field("text", &Panel::FinishGamePanel::text)
        .Field("starSlot1", &Panel::FinishGamePanel::starSlot1)
        .Field("starSlot2", &Panel::FinishGamePanel::starSlot2)
        .Field("starSlot3", &Panel::FinishGamePanel::starSlot3)
        .Field("watchAdsButton", &Panel::FinishGamePanel::watchAdsButton)
        .Field("skipButton", &Panel::FinishGamePanel::skipButton)
        .Field("winButtonGroups", &Panel::FinishGamePanel::winButtonGroups);
    Reflect<Panel::InGamePanel>("InGamePanel")
        .Base<Panel::Panel>()
        .Field("weaponSlotText", &Panel::InGamePanel::weaponSlotText)
        .Field("levelText", &Panel::InGamePanel::levelText)
        .Field("sniperRifleSlotText", &Panel::InGamePanel::sniperRifleSlotText)
        .Field("useSniperRifleButton", &Panel::InGamePanel::useSniperRifleButton)
        .Field("addSniperRifleSlotByAdsButton", &Panel::InGamePanel::addSniperRifleSlotByAdsButton)
        .Field("addWeaponSlotsByAdsButton", &Panel::InGamePanel::addWeaponSlotsByAdsButton)
        .Field("skipLevelByAdsButton", &Panel::InGamePanel::skipLevelByAdsButton)
        .Field("hookdiscIcon", &Panel::InGamePanel::hookdiscIcon)
        .Field("rocketIcon", &Panel::InGamePanel::rocketIcon);
    // Holds the two images of one switch; SettingPanel below has four switch fields, each filled
    // separately.
    Reflect<Ui::Switch>("Switch").Field("onImage", &Ui::Switch::onImage).Field("offImage", &Ui::Switch::offImage);
    Reflect<Panel::SettingPanel>("SettingPanel")
        .Base<Panel::Panel>()
        .Field("closeButton", &Panel::SettingPanel::closeButton)
        .Field("resumeButton", &Panel::SettingPanel::resumeButton)
        .Field("homeButton", &Panel::SettingPanel::homeButton)
        .Field("retryButton", &Panel::SettingPanel::retryButton)
        .Field("musicSwitch", &Panel::SettingPanel::musicSwitch)
        .Field("soundSwitch", &Panel::SettingPanel::soundSwitch)
        .Field("vibrateSwitch", &Panel::SettingPanel::vibrateSwitch)
        .Field("bloodEffectSwitch", &Panel::SettingPanel::bloodEffectSwitch);
    // Has no Base call: this is a component placed beside the panels, not a panel itself.
    Reflect<Panel::GameManagerButton>("GameManagerButton")
        .Field("action", &Panel::GameManagerButton::action)
        .Field("highlight", &Panel::GameManagerButton::highlight)
        .Field("hidePanel", &Panel::GameManagerButton::hidePanel);
    // isShowing is left out on purpose of this list's role: Show and Close set it while running.
    // The durations are exposed, so a scene value for showDuration also moves the moment the load
    // action runs, because PlayRoutine waits showDuration plus idleTime.
    Reflect<Ui::LoadingLevel>("LoadingLevel")
        .Field("duskhandSprites", &Ui::LoadingLevel::duskhandSprites)
        .Field("voltcladSprites", &Ui::LoadingLevel::voltcladSprites)
        .Field("logo", &Ui::LoadingLevel::logo)
        .Field("scaleCurve", &Ui::LoadingLevel::scaleCurve)
        .Field("fadeCurve", &Ui::LoadingLevel::fadeCurve)
        .Field("maskRectTransform", &Ui::LoadingLevel::maskRectTransform)
        .Field("logoRectTransform", &Ui::LoadingLevel::logoRectTransform)
        .Field("showDuration", &Ui::LoadingLevel::showDuration)
        .Field("closeDuration", &Ui::LoadingLevel::closeDuration);
    // Adds no fields, because the class differs from its base only in the material it returns for
    // rendering.
    Reflect<Ui::InvertedMaskImage>("InvertedMaskImage").Base<engine::Image>();
    // These two classes do their own registration through static functions, unlike the Reflect
    // chains above.
    Ui::TransitionLogos::Register();
    Ui::SwitchSprites::Register();
}
