/*
 * Runs the end-of-level panel: one entry point opens the win view and reveals its stars over time,
 * the other opens the lose view. Both swap the banner for the medium rectangle, and Hide swaps
 * them back. The two offer buttons lead to rewarded advertisements whose callbacks may run after
 * the panel is gone, so these test a reference to it and do the lasting work through the shared
 * helpers and the game manager.
 */
#include "frontend/panels/FinishGamePanel.h"

#include <string>

#include "core/SoundManager.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "frontend/panels/PanelUtil.h"
#include "level/GameManager.h"
#include "services/AdsUtility.h"

namespace Panel {

namespace {
// The range test keeps a bad count from reading past the four entries: a count of 4 gives 0.
int32_t ByStars(int star, const int32_t (&table)[4]) { return star >= 0 && star <= 3 ? table[star] : 0; }

std::string PlusCoins(int32_t coins) { return "+" + std::to_string(coins); }
}  // namespace

int32_t FinishGamePanel::CoinsShown(int star) { return ByStars(star, {10, 20, 30, 50}); }
int32_t FinishGamePanel::CoinsOfX3Reward(int star) { return ByStars(star, {20, 40, 60, 100}); }
// The three tables must stay in step: for each star count the first two add up to this one, as 50
// + 100 = 150 for three stars.
int32_t FinishGamePanel::CoinsShownAfterX3(int star) { return ByStars(star, {30, 60, 90, 150}); }

void FinishGamePanel::Awake() {
    engine::Ref<FinishGamePanel> self(this);
    if (detail::Wired(watchAdsButton.Get(), this, "watchAdsButton"))
        watchAdsButton->onClick.AddListener([self] {
            if (self) self->WatchAdsToX3Reward();
        });
    if (detail::Wired(skipButton.Get(), this, "skipButton"))
        skipButton->onClick.AddListener([self] {
            if (self) self->WatchAdsToSkipLevel();
        });
}

void FinishGamePanel::Hide() {
    Panel::Hide();
    AdsUtility::SetBannerVisibility(true);
    AdsUtility::SetMrecVisibility(false);
}

engine::Task<> FinishGamePanel::SetRewardByStars(int star) {
    Show();
    AdsUtility::SetBannerVisibility(false);
    AdsUtility::SetMrecVisibility(true);
    _star = star;
    detail::SetObjectActive(winObject, true, this, "winObject");
    // Kept hidden until the reveal is over, so the player cannot leave by these buttons while
    // stars are still appearing.
    detail::SetObjectActive(winButtonGroups, false, this, "winButtonGroups");
    detail::SetObjectActive(loseObject, false, this, "loseObject");
    detail::SetObjectActive(reward, star != 0, this, "reward");
    if (detail::Wired(text.Get(), this, "text")) text->SetText(PlusCoins(CoinsShown(star)));
    if (detail::Wired(watchAdsButton.Get(), this, "watchAdsButton")) {
        // Needed on each win, because a triple reward already paid leaves the button disabled and
        // its pulse stopped.
        watchAdsButton->SetInteractable(true);
        detail::SetButtonPulse(watchAdsButton, true, false);
    }
    // An active slot stands for a star not earned. All three start active and the loop below hides
    // the first `star` of them, so two stars leave only starSlot3 up.
    engine::Image* slots[] = {starSlot1, starSlot2, starSlot3};
    for (engine::Image* slot : slots)
        if (detail::Wired(slot, this, "starSlot")) slot->gameObject->SetActive(true);

    // The slots are re-read after each wait: a slot destroyed meanwhile is skipped, never touched.
    if (star >= 1 && star <= 3) {
        engine::Ref<engine::Image> refs[] = {starSlot1, starSlot2, starSlot3};
        for (int k = 0; k < star; ++k) {
            co_await engine::Delay(kRevealStep);
            if (engine::Image* slot = refs[k].Get()) slot->gameObject->SetActive(false);
            if (auto* sound = Manager::SoundManager::Instance.Get()) sound->PlaySfx(Sfx::Pop, 1);
        }
    }
    // Three stars pop at 0.3, 0.6 and 0.9 seconds and the buttons follow at 1.2; with no stars the
    // buttons come at 0.3.
    co_await engine::Delay(kRevealStep);
    detail::SetObjectActive(winButtonGroups, true, this, "winButtonGroups");
}

void FinishGamePanel::ShowLoseMenu(bool showSkip) {
    Show();
    detail::SetObjectActive(loseObject, true, this, "loseObject");
    detail::SetObjectActive(winObject, false, this, "winObject");
    if (detail::Wired(skipButton.Get(), this, "skipButton")) skipButton->gameObject->SetActive(showSkip);
    AdsUtility::SetBannerVisibility(false);
    AdsUtility::SetMrecVisibility(true);
}

void FinishGamePanel::WatchAdsToX3Reward() {
    engine::Ref<FinishGamePanel> self(this);
    AdsUtility::ShowRewardedAds("x3_coin", [self] {
        // The reward follows the stars of the attempt at payout time; while the win view stays up the
        // shot count does not change, so these are the stars shown.
        auto* gm = Manager::GameManager::Instance.Get();
        const int stars = gm ? gm->CalculateStar() : (self ? self->_star : 0);
        if (!gm) engine::LogError("FinishGamePanel: no game manager for the triple-coins reward; the stars shown are used");
        // Adds only the difference to what the win already gave. It is paid and saved before the
        // panel is checked, so the coins arrive even if the panel has been destroyed.
        Utils::Util::UpdateCoinsValue(CoinsOfX3Reward(stars));
        Utils::Util::SaveGameData();
        if (!self) return;
        if (engine::Button* button = self->watchAdsButton.Get()) {
            button->SetInteractable(false);
            detail::SetButtonPulse(button, false, true);
        }
        if (engine::Text* label = self->text.Get()) label->SetText(PlusCoins(CoinsShownAfterX3(self->_star)));
    });
}

void FinishGamePanel::WatchAdsToSkipLevel() {
    engine::Ref<FinishGamePanel> self(this);
    AdsUtility::ShowRewardedAds("skip_level", [self] {
        // Hiding first puts the banner back before the game manager moves on; the skip itself goes
        // ahead without the panel.
        if (self) self->Hide();
        if (auto* gm = Manager::GameManager::Instance.Get()) gm->SkipCurrentLevelAndGoToNextLevel();
        else engine::LogError("FinishGamePanel: no game manager to skip the level");
    });
}

}  // namespace Panel
