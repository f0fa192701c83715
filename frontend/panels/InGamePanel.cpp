/*
 * Wires the in-level display's buttons and keeps its texts, icons and rifle buttons in step with
 * GlobalVariable::GameData and the loaded level. The reward buttons hand
 * AdsUtility::ShowRewardedAds a callback, and the game changes only inside it; level, game manager
 * and aim controller are looked up when it runs, not at the click. Callbacks that need the panel
 * hold it by engine::Ref and test it first, so the reward itself does not depend on the panel
 * still being there. A missing level or game manager is logged and ends that action.
 */
#include "frontend/panels/InGamePanel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/GlobalEvent.h"
#include "core/GlobalVariable.h"
#include "core/SoundManager.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/scene/Registry.h"
#include "frontend/panels/PanelUtil.h"
#include "level/AimController.h"
#include "level/GameManager.h"
#include "level/Level.h"
#include "level/LevelManager.h"
#include "level/characters/Hero.h"
#include "services/AdsUtility.h"

namespace Panel {

namespace {
// Null after logging, so callers test the result before use. `what` finishes the log sentence, as
// in "no game manager to skip the level".
Manager::GameManager* Rules(const char* what) {
    auto* gm = Manager::GameManager::Instance.Get();
    if (!gm) engine::LogError(std::string("InGamePanel: no game manager to ") + what);
    return gm;
}

// Null both when there is no level manager and when it holds no level; the log line is the same
// for the two cases.
Level* LoadedLevel(const char* what) {
    auto* lm = Manager::LevelManager::Instance.Get();
    Level* level = lm ? lm->currentLevel.Get() : nullptr;
    if (!level) engine::LogError(std::string("InGamePanel: no level loaded to ") + what);
    return level;
}

// The hero's kind by its registered class, so a hero class that lands later needs nothing here.
bool HeroIs(const Characters::Hero* hero, const char* typeName) {
    // A null hero gives a null info and so counts as no kind at all, which lets UpdateTexts pass
    // currentHero unchecked.
    const engine::TypeInfo* info = hero ? engine::ComponentRegistry::Of(*hero) : nullptr;
    return info && info->IsA(typeName);
}
}  // namespace

void InGamePanel::Awake() {
    engine::Ref<InGamePanel> self(this);
    // Tied to this panel: a rifle-shot change after the panel is gone reaches nobody.
    GlobalEvent::OnSniperRifleSlotChange.Subscribe(this, [self] {
        if (self) self->OnSniperRifleSlotChange();
    });
    if (detail::Wired(addSniperRifleSlotByAdsButton.Get(), this, "addSniperRifleSlotByAdsButton"))
        addSniperRifleSlotByAdsButton->onClick.AddListener([self] {
            if (self) self->AddSniperRifleSlotByAds();
        });
    if (detail::Wired(useSniperRifleButton.Get(), this, "useSniperRifleButton"))
        useSniperRifleButton->onClick.AddListener([] {
            if (auto* gm = Rules("open the sniper-rifle panel")) gm->ShowSniperRiflePanel();
            if (auto* sound = Manager::SoundManager::Instance.Get()) sound->PlayClickSound();
        });
    if (detail::Wired(addWeaponSlotsByAdsButton.Get(), this, "addWeaponSlotsByAdsButton"))
        addWeaponSlotsByAdsButton->onClick.AddListener([self] {
            if (self) self->AddWeaponSlotsByAds();
        });
    if (detail::Wired(skipLevelByAdsButton.Get(), this, "skipLevelByAdsButton"))
        skipLevelByAdsButton->onClick.AddListener([self] {
            if (self) self->SkipLevelByAds();
        });
    // Sets the starting look without waiting for an event: pulses off, then the rifle button that
    // fits the shots already owned.
    HighlightSniperRifleButtons(false);
    SetSniperRifleButtonsStatus();
}

void InGamePanel::UpdateTexts() {
    Level* level = LoadedLevel("show its texts");
    if (!level) return;
    if (detail::Wired(weaponSlotText.Get(), this, "weaponSlotText")) weaponSlotText->SetText("x" + std::to_string(level->maxShoot));
    if (detail::Wired(levelText.Get(), this, "levelText")) levelText->SetText("LEVEL " + std::to_string(level->id));
    if (detail::Wired(sniperRifleSlotText.Get(), this, "sniperRifleSlotText"))
        sniperRifleSlotText->SetText(std::to_string(GlobalVariable::GameData.SniperRifleSlot));
    // LoadedLevel found the level through this same Instance, so it needs no second null test; the
    // hero may still be null.
    const Characters::Hero* hero = Manager::LevelManager::Instance->currentHero.Get();
    // For another hero, or none, neither branch runs and both icons stay as they were.
    if (HeroIs(hero, "Duskhand")) {
        detail::SetObjectActive(hookdiscIcon, true, this, "hookdiscIcon");
        detail::SetObjectActive(rocketIcon, false, this, "rocketIcon");
    } else if (HeroIs(hero, "Voltclad")) {
        detail::SetObjectActive(hookdiscIcon, false, this, "hookdiscIcon");
        detail::SetObjectActive(rocketIcon, true, this, "rocketIcon");
    }
}

// Takes the number to show from the caller, unlike UpdateTexts, which shows the level's full
// maxShoot. Writing one does not change the other's source.
void InGamePanel::UpdateWeaponSlotText(int slot) {
    if (detail::Wired(weaponSlotText.Get(), this, "weaponSlotText")) weaponSlotText->SetText("x" + std::to_string(slot));
}

void InGamePanel::HighlightSniperRifleButtons(bool value) {
    // Stopping puts a button caught in mid-pulse back at its normal size.
    detail::SetButtonPulse(useSniperRifleButton, value, !value);
    detail::SetButtonPulse(addSniperRifleSlotByAdsButton, value, !value);
}

// The event carries no number here: the text and the buttons both read GameData, so the count has
// to be stored before the event is raised.
void InGamePanel::OnSniperRifleSlotChange() {
    if (detail::Wired(sniperRifleSlotText.Get(), this, "sniperRifleSlotText"))
        sniperRifleSlotText->SetText(std::to_string(GlobalVariable::GameData.SniperRifleSlot));
    SetSniperRifleButtonsStatus();
}

// One of the two rifle buttons shows at a time: with 0 shots the advertisement offer, with 1 or
// more the use button.
void InGamePanel::SetSniperRifleButtonsStatus() {
    const bool owned = GlobalVariable::GameData.SniperRifleSlot > 0;
    if (detail::Wired(addSniperRifleSlotByAdsButton.Get(), this, "addSniperRifleSlotByAdsButton"))
        addSniperRifleSlotByAdsButton->gameObject->SetActive(!owned);
    if (detail::Wired(useSniperRifleButton.Get(), this, "useSniperRifleButton")) useSniperRifleButton->gameObject->SetActive(owned);
}

void InGamePanel::AddSniperRifleSlotByAds() {
    engine::Ref<InGamePanel> self(this);
    AdsUtility::ShowRewardedAds("add_sniper_rifle_in_game", [self] {
        // Outside the test of self, because the shots belong to the player's data and not to this
        // panel.
        Utils::Util::UpdateSniperRifleSlotValue(kAddedRifleShots);
        // Has to follow the grant, since it reads the new count to swap the offer for the use
        // button.
        if (self) self->SetSniperRifleButtonsStatus();
        if (auto* gm = Rules("open the sniper-rifle panel")) gm->ShowSniperRiflePanel();
    });
}

void InGamePanel::AddWeaponSlotsByAds() {
    engine::Ref<InGamePanel> self(this);
    AdsUtility::ShowRewardedAds("add_weapon_slots", [self] {
        Level* level = LoadedLevel("add shots to");
        auto* gm = Rules("count the shots left");
        // Both are fetched before anything is changed, so if either is missing the level keeps its
        // old maxShoot.
        if (!level || !gm) return;
        // Saturating: reward after reward must not wrap the count of shots around.
        const int added = std::min<int>(kAddedShots, std::numeric_limits<int32_t>::max() - level->maxShoot);
        level->maxShoot += added;
        // Widened to 64 bits so the subtraction cannot overflow; the clamp below brings it back
        // into int range. With maxShoot 10 and 4 shots fired, the reward makes maxShoot 15 and the
        // text "x11".
        const int64_t left = static_cast<int64_t>(level->maxShoot) - static_cast<int64_t>(gm->shootCount);
        if (self) self->UpdateWeaponSlotText(static_cast<int>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)));
        // Passes `added` and not kAddedShots, so the projectiles grow by just what maxShoot grew,
        // also near the limit: 2 below the maximum, both grow by 2.
        if (auto* aim = AimController::Instance.Get()) aim->AddWeapons(added);
        else engine::LogError("InGamePanel: no aim controller to add the projectiles to");
    });
}

void InGamePanel::SkipLevelByAds() {
    // Captures nothing: the skip needs only the game manager, so it works whether or not this
    // panel still exists.
    AdsUtility::ShowRewardedAds("skip_level_in_game", [] {
        if (auto* gm = Rules("skip the level")) gm->SkipCurrentLevelAndGoToNextLevel();
    });
}

}  // namespace Panel
