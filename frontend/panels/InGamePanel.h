#pragma once
// The head-up display of a level being played: shots left, level number, sniper-rifle shots owned, the
// projectile icon of the level's hero, the rifle buttons (use, or get three through a rewarded
// advertisement) and the rewarded offers of five more shots and of skipping the level.
#include "engine/base/Object.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "frontend/panels/Panel.h"

namespace Panel {

class InGamePanel : public Panel {
public:
    engine::Ref<engine::Text> weaponSlotText;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> sniperRifleSlotText;
    engine::Ref<engine::Button> useSniperRifleButton;
    engine::Ref<engine::Button> addSniperRifleSlotByAdsButton;
    engine::Ref<engine::Button> addWeaponSlotsByAdsButton;
    engine::Ref<engine::Button> skipLevelByAdsButton;
    engine::Ref<engine::GameObject> hookdiscIcon;
    engine::Ref<engine::GameObject> rocketIcon;

    // Shots the add-shots reward gives the level.
    static constexpr int kAddedShots = 5;
    // Rifle shots the add-rifle-shots reward gives.
    static constexpr int kAddedRifleShots = 3;

    void Awake() override;

    // Expects a loaded level (the callers test that).
    void UpdateTexts();
    void UpdateWeaponSlotText(int slot);
    // Starts or stops the pulse of both rifle buttons; stopping puts them back at scale 1.
    void HighlightSniperRifleButtons(bool value);

private:
    void OnSniperRifleSlotChange();
    void SetSniperRifleButtonsStatus();
    void AddSniperRifleSlotByAds();
    void AddWeaponSlotsByAds();
    void SkipLevelByAds();
};

}  // namespace Panel
