#pragma once
// The main scene's home screen: the three hero previews browsed with the previous and next arrows (the
// third hero shown as coming soon), the two skin carousels and what the shown skin allows (play and
// level list, or unlock for coins or by a rewarded advertisement), rifle shots by advertisement, and
// the start-up that ends the loading screen once the selected hero's carousel stands on its saved skin.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Enums.h"
#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/base/Object.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSprite.h"

struct HeroGameData;

namespace Characters {
class HeroPreview;
}
namespace Ui {
class SwipeMenu;
class SkinItem;
class LoadingLevel;
}  // namespace Ui
namespace Panel {
class LevelPanel;
class SettingPanel;
}  // namespace Panel

namespace Manager {

class HomeManager : public engine::Behaviour {
public:
    // Set by every manager when it wakes (the last one to wake wins).
    static inline engine::Ref<HomeManager> Instance;

    static constexpr int32_t kSkinPrice = 2000;
    static constexpr int32_t kRifleShotsByAds = 3;
    // The add-rifle-shots offer shows below this many shots.
    static constexpr int32_t kRifleOfferBelow = 2;
    static constexpr double kStartHoldSeconds = 1.0;
    static constexpr float kPlayIdleSeconds = 1.0f;

    // ---- set in the editor ----
    engine::Ref<engine::GameObject> homePanel;
    engine::Ref<Ui::SwipeMenu> duskhandSwipeMenu;
    engine::Ref<Ui::SwipeMenu> voltcladSwipeMenu;
    engine::Ref<engine::GameObject> duskhandSwipeMenuSceneObject;
    engine::Ref<engine::GameObject> voltcladSwipeMenuSceneObject;
    engine::Ref<Panel::LevelPanel> duskhandLevelPanel;
    engine::Ref<Panel::LevelPanel> voltLevelPanel;
    engine::Ref<engine::Button> playButton;
    engine::Ref<engine::Button> levelButton;
    engine::Ref<engine::Button> unlockByCoinButton;
    engine::Ref<engine::Button> unlockByAdsButton;
    engine::Ref<engine::Button> addSniperRifleSlotByAdsButton;
    engine::Ref<engine::GameObject> prevHeroPreviewButton;  // its button runs PrevHeroPreview
    engine::Ref<engine::GameObject> nextHeroPreviewButton;  // its button runs NextHeroPreview; its animator pulses
    engine::Ref<engine::Text> textComingSoon;
    engine::Ref<engine::Text> textUnlockVoltclad;
    engine::Ref<engine::Text> textLevelProgress;
    engine::Ref<Ui::LoadingLevel> loadingLevel;
    std::vector<std::shared_ptr<engine::UiSprite>> avatarPreviews;  // by Hero value
    engine::Ref<engine::Image> avatarPrev;
    engine::Ref<engine::Image> avatarNext;
    // The home screen's settings button and the panel it opens (with the home set of buttons).
    engine::Ref<engine::Button> settingButton;
    engine::Ref<Panel::SettingPanel> settingPanel;

    // ---- set at run time ----
    engine::Ref<Characters::HeroPreview> currentHeroPreview;
    std::vector<engine::Ref<Characters::HeroPreview>> _heroesPreview;
    std::vector<engine::Ref<Ui::SkinItem>> _duskhandSkinItems;
    std::vector<engine::Ref<Ui::SkinItem>> _voltcladSkinItems;
    // By Hero value: the cell each hero's carousel last chose; -1 until it chooses one.
    std::array<int32_t, 3> _currentSkinIds{-1, -1, -1};

    void Awake() override;
    void Start() override;

    // ---- start, browsing, panel ----
    void SetAddSniperRifleByAdsButtonStatus();
    // std::out_of_range for a value outside the three heroes (after the previews were switched).
    void SetCurrentHeroPreview(::Hero hero);
    void SetAvatarsPreview();
    void NextHeroPreview();
    void PrevHeroPreview();
    void SetAndShowDuskhandPreview();
    void SetAndShowVoltcladPreview();
    void ShowComingSoon();
    void HideComingSoon();
    void CheckAndSetSelectedHero(::Hero hero);
    void OpenPanel();
    void HidePanel();
    void UpdateLevelProgressText();
    void HighlightNextHeroPreview();

    // ---- skins, unlocks, play, level list ----
    void ChooseSkin(int32_t id, ::Hero hero);
    void UpdateButtonsStatus(int32_t id, ::Hero hero);
    void ShowMainButtons(bool value);
    void SetSkinItemStatus(::Hero hero);
    void UnlockSkinByCoin();
    void UnlockSkinByAds();
    void UnlockSkin(int32_t id);
    void AddSniperRifleSlotByAds();
    void PlayGame();
    void PlayGameFromLevelPanel(int32_t levelId);
    // std::out_of_range for a value outside the three heroes.
    void OpenLevelPanel();
    // The home screen's settings button: the panel's home set of buttons (close only), then the panel.
    void OpenSettingPanel();

    // The start-up task has run to its end (the loading screen's remains are gone).
    bool startFinished() const { return startFinished_; }

private:
    engine::Task<> StartRoutine();
    // The skin the hero's carousel last chose; -1 when none is chosen (or for a value beyond the heroes).
    int32_t ChosenSkinOf(::Hero hero) const;
    // The same for the previewed hero; -1 when nothing is previewed.
    int32_t ChosenSkinOfPreviewedHero() const;
    // Browsing to the third hero: shown as coming soon, without selecting it or touching the carousels.
    void ComingSoonStep();
    // What every arrow press ends with: other previews hidden, the backdrop and the arrows refreshed.
    void BrowseTail();
    // The skin counts as the player's for the buttons (Duskhand's skin 0 always does).
    static bool IsOwned(const HeroGameData* record, ::Hero hero, int32_t id);
    void FinishUnlock();
    void BindButtons();
    Characters::HeroPreview* PreviewAt(size_t i) const;

    bool startFinished_ = false;
};

}  // namespace Manager
