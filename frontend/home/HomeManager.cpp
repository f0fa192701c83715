/*
 * Runs the home screen: which hero is previewed, which skin its carousel has settled on, and which
 * buttons that combination allows. Awake gathers the previews and skin cells and binds the
 * buttons. Start then shows the saved hero, snaps its carousel to the saved skin and lowers the
 * loading cover. After that, control comes from clicks, from carousel reports through ChooseSkin,
 * and from advertisement and transition callbacks. The methods share currentHeroPreview and
 * _currentSkinIds, one chosen skin per hero, and they write lasting choices to
 * GlobalVariable::GameData. currentHeroPreview has to be set before the buttons, progress text,
 * arrows or backdrop are refreshed, because those steps read it.
 */
#include "frontend/home/HomeManager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/GlobalEvent.h"
#include "core/GlobalVariable.h"
#include "core/SoundManager.h"
#include "core/Util.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "frontend/LoadingLevel.h"
#include "frontend/LoadingManager.h"
#include "frontend/home/DuskhandPreview.h"
#include "frontend/home/HeroPreview.h"
#include "frontend/home/LevelPanel.h"
#include "frontend/home/LoomstriderPreview.h"
#include "frontend/home/SkinItem.h"
#include "frontend/home/SwipeMenu.h"
#include "frontend/home/VoltcladPreview.h"
#include "frontend/panels/SettingPanel.h"
#include "frontend/widgets/HighLightButton.h"
#include "level/BgManager.h"
#include "level/CharacterManager.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "services/AdsUtility.h"
#include "services/RemoteConfigController.h"

namespace Manager {

namespace {

// Highest hero index accepted here. It bounds both the arrows and the index into _currentSkinIds,
// so a hero added after Loomstrider needs this constant moved along with the switches below.
constexpr int32_t kMaxHero = static_cast<int32_t>(::Hero::Loomstrider);

bool ValidHeroIndex(int32_t h) { return h >= 0 && h <= kMaxHero; }

// A reference that is unset or already destroyed is skipped, so a scene may leave out parts of the
// screen.
void Show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (engine::GameObject* g = object.Get()) g->SetActive(on);
}
// Switches the whole game object that carries the component, not just the component, so everything
// placed under a button or label goes with it.
template <class C> void ShowObjectOf(const engine::Ref<C>& component, bool on) {
    if (C* c = component.Get()) c->gameObject->SetActive(on);
}

// An absent list counts as an empty one: nothing is contained in it.
bool Contains(const std::optional<std::vector<int32_t>>& list, int32_t id) {
    return list && std::find(list->begin(), list->end(), id) != list->end();
}

// An empty optional and an id of -1 are different requests. Start passes the empty one because no
// carousel has reported a skin yet, while browsing passes the hero's slot value, which may be -1.
void SetBackground(std::optional<int32_t> skinId) {
    if (BgManager* bg = BgManager::Instance.Get())
        bg->SetBackground(skinId);
    else
        engine::LogWarning("HomeManager: no background manager in this scene");
}

// Runs fn on a click of the button, for as long as the manager lives.
template <class F> void OnClick(engine::Button* button, HomeManager* manager, F fn) {
    if (!button) return;
    // The listener holds a Ref instead of the raw pointer, so a click that arrives after the
    // manager is destroyed finds null and does nothing.
    engine::Ref<HomeManager> self(manager);
    button->onClick.AddListener([self, fn] {
        if (HomeManager* m = self.Get()) (m->*fn)();
    });
}

}  // namespace

void HomeManager::Awake() {
    // Set before the source below is installed. That function captures nothing and reads Instance
    // at each call, so it follows whichever manager woke last and reports no home screen once that
    // one is gone.
    Instance = this;
    // The background manager reads the previewed hero through this (it sits below the front end).
    BgManager::HomeScreenSource = []() -> std::optional<BgManager::HomeScreen> {
        HomeManager* home = Instance.Get();
        if (!home) return std::nullopt;
        BgManager::HomeScreen screen;
        if (Characters::HeroPreview* preview = home->currentHeroPreview.Get()) screen.previewedHero = preview->hero;
        return screen;
    };

    _heroesPreview.clear();
    // Inactive previews are collected too, since browsing has to switch on heroes that are hidden
    // when the scene wakes.
    for (Characters::HeroPreview* preview : GetComponentsInChildren<Characters::HeroPreview>(true))
        _heroesPreview.emplace_back(preview);

    // Only the cells active now: a carousel switched off in the scene is expected to have none.
    _duskhandSkinItems.clear();
    _voltcladSkinItems.clear();
    if (Ui::SwipeMenu* menu = duskhandSwipeMenu.Get())
        for (Ui::SkinItem* item : menu->GetComponentsInChildren<Ui::SkinItem>()) _duskhandSkinItems.emplace_back(item);
    if (Ui::SwipeMenu* menu = voltcladSwipeMenu.Get())
        for (Ui::SkinItem* item : menu->GetComponentsInChildren<Ui::SkinItem>()) _voltcladSkinItems.emplace_back(item);

    OnClick(addSniperRifleSlotByAdsButton.Get(), this, &HomeManager::AddSniperRifleSlotByAds);
    BindButtons();

    // Set once by hand for the starting slot count; the subscription below keeps it right from
    // then on.
    SetAddSniperRifleByAdsButtonStatus();
    engine::Ref<HomeManager> self(this);
    GlobalEvent::OnSniperRifleSlotChange.Subscribe(this, [self] {
        if (HomeManager* m = self.Get()) m->SetAddSniperRifleByAdsButtonStatus();
    });
}

// The two arrows are held as game objects because they are also shown and hidden as a whole, so
// their Button is looked up here. OnClick ignores a null button, which covers an arrow without
// one.
void HomeManager::BindButtons() {
    OnClick(playButton.Get(), this, &HomeManager::PlayGame);
    OnClick(levelButton.Get(), this, &HomeManager::OpenLevelPanel);
    OnClick(unlockByCoinButton.Get(), this, &HomeManager::UnlockSkinByCoin);
    OnClick(unlockByAdsButton.Get(), this, &HomeManager::UnlockSkinByAds);
    OnClick(settingButton.Get(), this, &HomeManager::OpenSettingPanel);
    if (engine::GameObject* prev = prevHeroPreviewButton.Get())
        OnClick(prev->GetComponent<engine::Button>(), this, &HomeManager::PrevHeroPreview);
    if (engine::GameObject* next = nextHeroPreviewButton.Get())
        OnClick(next->GetComponent<engine::Button>(), this, &HomeManager::NextHeroPreview);
}

// The routine is detached: Start returns at its first wait and the rest of the opening runs over
// later frames.
void HomeManager::Start() { StartRoutine().Forget(); }

// Opens the screen under the loading cover, so the player does not see the carousel jump to the
// saved skin. SetCurrentHeroPreview comes first because SetAvatarsPreview reads the preview it
// stores.
engine::Task<> HomeManager::StartRoutine() {
    const ::Hero selected = GlobalVariable::GameData.SelectedHero;
    SetCurrentHeroPreview(selected);
    SetBackground(std::nullopt);
    SetAvatarsPreview();

    // Only these two heroes have a skin carousel. With Loomstrider selected there is nothing to
    // wait for, and the routine goes straight to the hold.
    if (selected == ::Hero::Duskhand || selected == ::Hero::Voltclad) {
        const engine::Ref<Ui::SwipeMenu> menu = selected == ::Hero::Duskhand ? duskhandSwipeMenu : voltcladSwipeMenu;
        if (!menu) {
            engine::LogError("HomeManager: no skin carousel for " + ToString(selected) + "; the loading screen stays up");
            co_return;
        }
        // Tested at the head of each frame's update stage: the carousel, started when the scene woke,
        // is snapped before its own first per-frame pass can report cell 0 over the saved skin.
        engine::WaitUntil ready([menu] { return menu && menu->IsReady(); });
        co_await ready;
        // Without a record there is no saved skin, and the carousel stays on the cell where it
        // started.
        if (const HeroGameData* record = Utils::Util::GetHeroGameData(selected))
            menu->SetActiveItem(record->CurrentSkinId);
    }

    co_await engine::Delay(kStartHoldSeconds);
    if (LoadingManager* loading = LoadingManager::Registered())
        loading->ShowPanel(false);
    else
        engine::Log("HomeManager: no loading screen to close");
    AdsUtility::SetBannerVisibility(true);
    // Set last, so it stays unset while the carousel is awaited and also when the routine ends
    // early for want of one.
    startFinished_ = true;
}

// The offer is up only while the slot count is strictly below kRifleOfferBelow; reaching that
// number hides it.
void HomeManager::SetAddSniperRifleByAdsButtonStatus() {
    ShowObjectOf(addSniperRifleSlotByAdsButton, GlobalVariable::GameData.SniperRifleSlot < kRifleOfferBelow);
}

// Null stands for both an index past the end and a preview destroyed since Awake, so callers need
// a single test.
Characters::HeroPreview* HomeManager::PreviewAt(size_t i) const {
    return i < _heroesPreview.size() ? _heroesPreview[i].Get() : nullptr;
}

// Shows the previews of one hero, hides the others and refreshes the skin locks of each hero met
// on the way. If no preview matches, currentHeroPreview keeps its former value. It neither changes
// the saved hero nor touches the buttons; the SetAndShow methods do that afterwards.
void HomeManager::SetCurrentHeroPreview(::Hero hero) {
    for (size_t i = 0; i < _heroesPreview.size(); ++i) {
        Characters::HeroPreview* preview = PreviewAt(i);
        if (!preview) continue;
        if (preview->hero == hero) {
            currentHeroPreview = preview;
            preview->gameObject->SetActive(true);
        } else {
            preview->gameObject->SetActive(false);
        }
        SetSkinItemStatus(preview->hero);
    }
    switch (hero) {
        case ::Hero::Duskhand:
            // These scene objects are separate fields from the carousels that the SetAndShow
            // methods and ShowComingSoon switch, so a change of hero sets both.
            Show(duskhandSwipeMenuSceneObject, true);
            Show(voltcladSwipeMenuSceneObject, false);
            break;
        case ::Hero::Voltclad:
            Show(duskhandSwipeMenuSceneObject, false);
            Show(voltcladSwipeMenuSceneObject, true);
            break;
        // No carousel belongs to this hero, so both scene objects stay as they were.
        case ::Hero::Loomstrider:
            break;
        default:
            throw std::out_of_range("HomeManager.SetCurrentHeroPreview: no hero " + ToString(hero));
    }
}

// Fills the two neighbour avatars and shows the arrows that lead somewhere. If kMaxHero is 2, hero
// 1 gets avatars 0 and 2 with both arrows up, while hero 0 gets avatars 2 and 1 with only the next
// arrow.
void HomeManager::SetAvatarsPreview() {
    Characters::HeroPreview* current = currentHeroPreview.Get();
    if (!current) {
        engine::LogWarning("HomeManager.SetAvatarsPreview: no hero is previewed");
        return;
    }
    const int32_t h = static_cast<int32_t>(current->hero);
    if (!ValidHeroIndex(h)) {
        engine::LogError("HomeManager.SetAvatarsPreview: no hero " + std::to_string(h));
        return;
    }
    // The arrows never wrap: the first hero has no previous arrow, the last no next arrow.
    const int32_t prev = h == 0 ? kMaxHero : h - 1;
    // Wrapping keeps the index between 0 and kMaxHero at the end of the row, where the arrow
    // itself is switched off below.
    const int32_t next = h == kMaxHero ? 0 : h + 1;
    // A hero beyond the avatar list yields a null sprite, which is still handed to the image, so
    // an avatar from the previous hero does not linger.
    auto sprite = [this](int32_t i) -> std::shared_ptr<engine::UiSprite> {
        if (static_cast<size_t>(i) < avatarPreviews.size()) return avatarPreviews[static_cast<size_t>(i)];
        engine::LogWarning("HomeManager: no avatar for hero " + std::to_string(i));
        return nullptr;
    };
    if (engine::Image* image = avatarPrev.Get()) image->SetSprite(sprite(prev));
    if (engine::Image* image = avatarNext.Get()) image->SetSprite(sprite(next));
    Show(prevHeroPreviewButton, h != 0);
    Show(nextHeroPreviewButton, h != kMaxHero);
}

// Steps Duskhand, Voltclad, Loomstrider. The branch is picked by the preview's class, not its hero
// field, so the two must agree in the template. BrowseTail runs last because it needs the new
// currentHeroPreview.
void HomeManager::NextHeroPreview() {
    Characters::HeroPreview* current = currentHeroPreview.Get();
    if (!current) {
        engine::LogWarning("HomeManager.NextHeroPreview: no hero is previewed");
        return;
    }
    if (dynamic_cast<Characters::DuskhandPreview*>(current)) {
        SetAndShowVoltcladPreview();
    } else if (dynamic_cast<Characters::VoltcladPreview*>(current)) {
        ComingSoonStep();
    } else if (dynamic_cast<Characters::LoomstriderPreview*>(current)) {
        SetAndShowDuskhandPreview();
        HideComingSoon();
    }
    BrowseTail();
}

// The same steps backwards, again chosen by class.
void HomeManager::PrevHeroPreview() {
    Characters::HeroPreview* current = currentHeroPreview.Get();
    if (!current) {
        engine::LogWarning("HomeManager.PrevHeroPreview: no hero is previewed");
        return;
    }
    if (dynamic_cast<Characters::DuskhandPreview*>(current)) {
        ComingSoonStep();
    } else if (dynamic_cast<Characters::VoltcladPreview*>(current)) {
        SetAndShowDuskhandPreview();
        // UpdateButtonsStatus raises this text for a Voltclad without a record, and
        // ShowMainButtons does not lower it. Leaving Voltclad therefore has to: here when going
        // back, in ShowComingSoon when going on.
        ShowObjectOf(textUnlockVoltclad, false);
    } else if (dynamic_cast<Characters::LoomstriderPreview*>(current)) {
        SetAndShowVoltcladPreview();
        HideComingSoon();
    }
    BrowseTail();
}

// Moves to the hero that can be looked at but not played. It sets currentHeroPreview itself and
// leaves SelectedHero alone, so the saved hero is still the last unlocked one browsed. Without
// such a preview in the scene nothing changes.
void HomeManager::ComingSoonStep() {
    Characters::HeroPreview* soon = nullptr;
    for (size_t i = 0; i < _heroesPreview.size() && !soon; ++i)
        if (auto* p = dynamic_cast<Characters::LoomstriderPreview*>(PreviewAt(i))) soon = p;
    if (!soon) {
        engine::LogWarning("HomeManager: no coming-soon preview in the scene");
        return;
    }
    currentHeroPreview = soon;
    for (size_t i = 0; i < _heroesPreview.size(); ++i)
        if (Characters::HeroPreview* p = PreviewAt(i)) p->gameObject->SetActive(p->hero == soon->hero);
    ShowComingSoon();
}

// Common end of both arrow steps. This pass compares the preview itself, not its hero, so if two
// previews carry the same hero only the current one stays up.
void HomeManager::BrowseTail() {
    Characters::HeroPreview* current = currentHeroPreview.Get();
    if (!current) return;
    for (size_t i = 0; i < _heroesPreview.size(); ++i)
        if (Characters::HeroPreview* p = PreviewAt(i); p && p != current) p->gameObject->SetActive(false);
    // -1 (this hero's carousel has not chosen yet) leaves a playable hero without a backdrop until it does.
    SetBackground(ChosenSkinOf(current->hero));
    SetAvatarsPreview();
}

// Returns the first preview of the given class in the order Awake collected them. A destroyed
// entry reads as null, which the cast passes on as null, so it is skipped.
template <class PreviewClass>
static Characters::HeroPreview* FirstPreviewOf(const std::vector<engine::Ref<Characters::HeroPreview>>& previews) {
    for (const auto& ref : previews)
        if (auto* p = dynamic_cast<PreviewClass*>(ref.Get())) return p;
    return nullptr;
}

// The order matters: UpdateButtonsStatus ends up refreshing the level progress, which is read for
// currentHeroPreview, so the preview has to be switched first.
void HomeManager::SetAndShowDuskhandPreview() {
    Characters::HeroPreview* preview = FirstPreviewOf<Characters::DuskhandPreview>(_heroesPreview);
    if (!preview) {
        engine::LogWarning("HomeManager: no Duskhand preview in the scene");
        return;
    }
    ShowObjectOf(duskhandSwipeMenu, true);
    ShowObjectOf(voltcladSwipeMenu, false);
    SetCurrentHeroPreview(preview->hero);
    const Ui::SwipeMenu* menu = duskhandSwipeMenu.Get();
    // The carousel's cell index is used as the skin id; with no carousel, skin 0 stands in.
    UpdateButtonsStatus(menu ? menu->currentIndex : 0, ::Hero::Duskhand);
    CheckAndSetSelectedHero(::Hero::Duskhand);
}

// Mirror of the Duskhand step. A player without a Voltclad record can still look: the buttons give
// way to the unlock text, and CheckAndSetSelectedHero leaves the saved hero unchanged.
void HomeManager::SetAndShowVoltcladPreview() {
    Characters::HeroPreview* preview = FirstPreviewOf<Characters::VoltcladPreview>(_heroesPreview);
    if (!preview) {
        engine::LogWarning("HomeManager: no Voltclad preview in the scene");
        return;
    }
    ShowObjectOf(voltcladSwipeMenu, true);
    ShowObjectOf(duskhandSwipeMenu, false);
    SetCurrentHeroPreview(preview->hero);
    const Ui::SwipeMenu* menu = voltcladSwipeMenu.Get();
    UpdateButtonsStatus(menu ? menu->currentIndex : 0, ::Hero::Voltclad);
    CheckAndSetSelectedHero(::Hero::Voltclad);
}

// Clears everything that acts on a hero. Nothing is remembered for the way back: the SetAndShow
// methods bring back the carousel and work out the buttons anew, and HideComingSoon only removes
// the label.
void HomeManager::ShowComingSoon() {
    ShowObjectOf(playButton, false);
    ShowObjectOf(levelButton, false);
    ShowObjectOf(unlockByAdsButton, false);
    ShowObjectOf(unlockByCoinButton, false);
    ShowObjectOf(duskhandSwipeMenu, false);
    ShowObjectOf(voltcladSwipeMenu, false);
    ShowObjectOf(textComingSoon, true);
    ShowObjectOf(textUnlockVoltclad, false);
}

void HomeManager::HideComingSoon() { ShowObjectOf(textComingSoon, false); }

// Browsing to a hero makes it the saved selection, and so the one shown at the next start, only
// when its record exists and is unlocked.
void HomeManager::CheckAndSetSelectedHero(::Hero hero) {
    const HeroGameData* record = Utils::Util::GetHeroGameData(hero);
    if (!record || !record->IsUnlock) return;
    GlobalVariable::GameData.SelectedHero = hero;
    Utils::Util::SaveGameData();
}

void HomeManager::OpenPanel() {
    Show(homePanel, true);
    gameObject->SetActive(true);
}

// This also deactivates the manager's own object. The manager is not destroyed by that, and
// PlayGame's callback goes on using it afterwards.
void HomeManager::HidePanel() {
    Show(homePanel, false);
    gameObject->SetActive(false);
}

// Writes, for example, "3/40" for 3 entries in the hero's level list and a total of 40. A hero
// without a record keeps whatever the label last showed.
void HomeManager::UpdateLevelProgressText() {
    Characters::HeroPreview* current = currentHeroPreview.Get();
    if (!current) return;
    const HeroGameData* record = Utils::Util::GetHeroGameData(current->hero);
    if (!record) return;
    LevelManager* levels = LevelManager::Instance.Get();
    if (!levels) {
        engine::LogWarning("HomeManager.UpdateLevelProgressText: no level manager in this scene");
        return;
    }
    const size_t played = record->ListLevelData ? record->ListLevelData->size() : 0;
    const int32_t total = levels->GetCurrentTotalLevels(current->hero);
    if (engine::Text* text = textLevelProgress.Get()) text->SetText(std::to_string(played) + "/" + std::to_string(total));
}

// Pulses the next arrow once per player: only in the first session, and only until the saved flag
// is set.
void HomeManager::HighlightNextHeroPreview() {
    if (!GlobalVariable::IsFirstSession || GlobalVariable::GameData.HighlightNextHeroPreviewButton) return;
    if (engine::GameObject* next = nextHeroPreviewButton.Get()) {
        next->AddComponent<Ui::HighLightButton>();
        if (auto* animator = next->GetComponent<engine::Animator>())
            animator->SetEnabled(true);
        else
            engine::LogWarning("HomeManager: the next-hero arrow has no animator to pulse");
    } else {
        engine::LogWarning("HomeManager: no next-hero arrow to highlight");
    }
    // Set even when the arrow or its animator was missing, so the attempt is not repeated.
    GlobalVariable::GameData.HighlightNextHeroPreviewButton = true;
    Utils::Util::SaveGameData();
}

// ---- skins, unlocks, play, level list ----

int32_t HomeManager::ChosenSkinOf(::Hero hero) const {
    // A negative result means no skin, either because the hero is out of range or because its
    // carousel has not reported yet. Callers must test for it before using the value as an id.
    const int32_t h = static_cast<int32_t>(hero);
    return ValidHeroIndex(h) ? _currentSkinIds[static_cast<size_t>(h)] : -1;
}

int32_t HomeManager::ChosenSkinOfPreviewedHero() const {
    const Characters::HeroPreview* current = currentHeroPreview.Get();
    return current ? ChosenSkinOf(current->hero) : -1;
}

// Skin 0 of Duskhand is owned without being listed, but the record must still exist and be
// unlocked. With a list of {2}, Duskhand owns 0 and 2, while Voltclad owns only 2.
bool HomeManager::IsOwned(const HeroGameData* record, ::Hero hero, int32_t id) {
    if (!record || !record->IsUnlock) return false;
    return (hero == ::Hero::Duskhand && id == 0) || Contains(record->UnlockedSkins, id);
}

// Entry point for a carousel's choice. It remembers the skin, saves it if unlocked, then refreshes
// the buttons, the model and the backdrop.
void HomeManager::ChooseSkin(int32_t id, ::Hero hero) {
    const int32_t h = static_cast<int32_t>(hero);
    if (!ValidHeroIndex(h)) {
        engine::LogError("HomeManager.ChooseSkin: no hero " + std::to_string(h));
        return;
    }
    // A reference into the array, so the assignment below updates the slot that ChosenSkinOf
    // reads.
    int32_t& chosen = _currentSkinIds[static_cast<size_t>(h)];
    // A carousel resting on a cell reports it every frame.
    if (chosen == id) return;
    // Stored before anything else runs, so the next frame's repeat of the same id stops at the
    // test above instead of saving and redressing the model again.
    chosen = id;

    // Looking at a skin that is not in the list leaves CurrentSkinId alone, so the saved skin
    // survives browsing past locked ones.
    if (HeroGameData* record = Utils::Util::GetHeroGameData(hero); record && Contains(record->UnlockedSkins, id)) {
        record->CurrentSkinId = id;
        Utils::Util::SaveGameData();
    }
    UpdateButtonsStatus(id, hero);

    Characters::HeroPreview* preview = nullptr;
    for (size_t i = 0; i < _heroesPreview.size() && !preview; ++i)
        if (Characters::HeroPreview* p = PreviewAt(i); p && p->hero == hero) preview = p;
    // The preview and the backdrop follow the carousel, owned skin or not.
    if (preview && CharacterManager::Instance) {
        preview->UseSkin(id);
        SetBackground(id);
    }
}

// Three outcomes: a hero with a record gets play or unlock buttons according to ownership;
// Voltclad without a record gets no buttons, only the text; any other hero without a record gets
// the unlock buttons.
void HomeManager::UpdateButtonsStatus(int32_t id, ::Hero hero) {
    if (const HeroGameData* record = Utils::Util::GetHeroGameData(hero)) {
        ShowMainButtons(IsOwned(record, hero, id));
    } else if (hero == ::Hero::Voltclad) {
        ShowObjectOf(playButton, false);
        ShowObjectOf(levelButton, false);
        ShowObjectOf(unlockByAdsButton, false);
        ShowObjectOf(unlockByCoinButton, false);
        if (engine::Text* text = textUnlockVoltclad.Get()) {
            text->gameObject->SetActive(true);
            // The level comes from remote configuration and is read at each refresh; a value of 10
            // gives "UNLOCK AFTER LEVEL 10".
            text->SetText("UNLOCK AFTER LEVEL " + std::to_string(RemoteConfigController::unlockVoltcladLevel));
        }
    } else {
        ShowMainButtons(false);
    }
}

// The two pairs are exact opposites: play and level list for an owned skin, the two ways to unlock
// for any other.
void HomeManager::ShowMainButtons(bool value) {
    ShowObjectOf(playButton, value);
    ShowObjectOf(levelButton, value);
    ShowObjectOf(unlockByAdsButton, !value);
    ShowObjectOf(unlockByCoinButton, !value);
    UpdateLevelProgressText();
}

// Repaints the lock on each cell collected in Awake. With no unlocked record, or no list in it,
// the cells keep the state they have. For Voltclad with a list of {0, 2}, cells 0 and 2 open and
// cell 1 is locked.
void HomeManager::SetSkinItemStatus(::Hero hero) {
    const HeroGameData* record = Utils::Util::GetHeroGameData(hero);
    if (!record || !record->IsUnlock || !record->UnlockedSkins) return;
    const std::vector<engine::Ref<Ui::SkinItem>>* items = nullptr;
    if (hero == ::Hero::Duskhand)
        items = &_duskhandSkinItems;
    else if (hero == ::Hero::Voltclad)
        items = &_voltcladSkinItems;
    else
        return;
    for (const auto& ref : *items) {
        Ui::SkinItem* item = ref.Get();
        if (!item) continue;
        // The same exception as in IsOwned; if the two differ, a cell's lock and the buttons below
        // it contradict each other.
        const bool alwaysOwned = hero == ::Hero::Duskhand && item->id == 0;
        item->SetLockStatus(!alwaysOwned && !Contains(record->UnlockedSkins, item->id));
    }
}

// Exactly kSkinPrice coins are enough. All checks come before the payment: an id of 0 or more is
// only returned while a hero is previewed, so UnlockSkin does not turn back once the coins are
// taken.
void HomeManager::UnlockSkinByCoin() {
    if (GlobalVariable::GameData.Coins < kSkinPrice) return;
    // Without a chosen skin nothing would be unlocked: the coins stay with the player.
    const int32_t id = ChosenSkinOfPreviewedHero();
    if (id < 0) {
        engine::LogWarning("HomeManager.UnlockSkinByCoin: no skin is chosen; nothing bought");
        return;
    }
    Utils::Util::UpdateCoinsValue(-kSkinPrice);
    UnlockSkin(id);
    FinishUnlock();
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlaySfx(Sfx::Buy, 1.0f);
}

void HomeManager::UnlockSkinByAds() {
    engine::Ref<HomeManager> self(this);
    AdsUtility::ShowRewardedAds("unlock_skin", [self] {
        HomeManager* m = self.Get();
        if (!m) return;
        // The previewed hero and its chosen skin when the reward comes, not when it was asked for.
        m->UnlockSkin(m->ChosenSkinOfPreviewedHero());
        m->FinishUnlock();
    });
}

// The play buttons are switched on directly, without asking IsOwned again, so this belongs only
// after UnlockSkin.
void HomeManager::FinishUnlock() {
    // After an unlock the selected hero is the previewed one.
    SetSkinItemStatus(GlobalVariable::GameData.SelectedHero);
    ShowMainButtons(true);
}

// Gives the previewed hero the skin, makes both the current choice and saves. A negative id, or no
// previewed hero, changes nothing.
void HomeManager::UnlockSkin(int32_t id) {
    if (id < 0) return;
    Characters::HeroPreview* current = currentHeroPreview.Get();
    if (!current) {
        engine::LogWarning("HomeManager.UnlockSkin: no hero is previewed");
        return;
    }
    const ::Hero hero = current->hero;
    HeroGameData* record = Utils::Util::GetHeroGameData(hero);
    if (!record) {
        HeroGameData made;
        made.Hero = hero;
        made.IsUnlock = true;
        auto& list = GlobalVariable::GameData.ListHeroGameData;
        if (!list) list.emplace();
        list->push_back(made);
        // The pointer is taken from the list after the push, so the edits below land in the stored
        // record and not in the local copy. Growing the list can move its records, so record
        // pointers obtained earlier must not be used after this.
        record = &list->back();
    }
    GlobalVariable::GameData.SelectedHero = hero;
    // A skin already in the list is not added twice; it only becomes the current one.
    if (!record->UnlockedSkins)
        record->UnlockedSkins = std::vector<int32_t>{id};
    else if (!Contains(record->UnlockedSkins, id))
        record->UnlockedSkins->push_back(id);
    record->CurrentSkinId = id;
    Utils::Util::SaveGameData();
}

// The shots are credited before the manager is looked up, so the reward counts even if the home
// screen is gone by then. The button goes down after one reward, whatever the new count.
void HomeManager::AddSniperRifleSlotByAds() {
    engine::Ref<HomeManager> self(this);
    AdsUtility::ShowRewardedAds("add_sniper_rifle_home", [self] {
        Utils::Util::UpdateSniperRifleSlotValue(kRifleShotsByAds);
        if (HomeManager* m = self.Get()) ShowObjectOf(m->addSniperRifleSlotByAdsButton, false);
    });
}

// Starts the previewed hero at its saved current level. A hero without an unlocked record is
// refused here as well, independently of the hidden play button.
void HomeManager::PlayGame() {
    Characters::HeroPreview* current = currentHeroPreview.Get();
    if (!current) return;
    const ::Hero hero = current->hero;
    const HeroGameData* record = Utils::Util::GetHeroGameData(hero);
    if (!record || !record->IsUnlock) return;
    Ui::LoadingLevel* transition = loadingLevel.Get();
    if (!transition) {
        engine::LogError("HomeManager.PlayGame: no level transition in this scene");
        return;
    }
    // Set before the transition starts, because the transition shows the logo of the selected
    // hero's skin.
    GlobalVariable::GameData.SelectedHero = hero;
    engine::Ref<HomeManager> self(this);
    // Runs later, while the transition covers the screen, so the home panel vanishes and the level
    // appears out of sight. The hero is captured by value and stays the one that was pressed.
    transition->Play(kPlayIdleSeconds, [self, hero] {
        HomeManager* m = self.Get();
        if (!m) return;
        m->HidePanel();
        // Looked up again: the record list may have grown since the press.
        HeroGameData* played = Utils::Util::GetHeroGameData(hero);
        if (!played) return;
        // A carousel that never chose keeps the saved skin (-1 is no skin at all).
        if (const int32_t chosen = m->ChosenSkinOf(hero); chosen >= 0) played->CurrentSkinId = chosen;
        if (GameManager* gm = GameManager::Instance.Get())
            gm->SelectLevel(played->CurrentLevelId);
        else
            engine::LogError("HomeManager.PlayGame: no game manager in this scene");
    });
}

// Takes the level from the list instead of the record, and leaves the selected hero and skin as
// they are.
void HomeManager::PlayGameFromLevelPanel(int32_t levelId) {
    Ui::LoadingLevel* transition = loadingLevel.Get();
    if (!transition) {
        engine::LogError("HomeManager.PlayGameFromLevelPanel: no level transition in this scene");
        return;
    }
    engine::Ref<HomeManager> self(this);
    transition->Play(kPlayIdleSeconds, [self, levelId] {
        if (GameManager* gm = GameManager::Instance.Get())
            gm->SelectLevel(levelId);
        else
            engine::LogError("HomeManager.PlayGameFromLevelPanel: no game manager in this scene");
        // Only hiding the panel needs the manager, so the level is selected above whether or not
        // it still exists.
        if (HomeManager* m = self.Get()) m->HidePanel();
    });
}

// Swaps the home panel for the previewed hero's level list and hides the other hero's list, so the
// two are not up together. Loomstrider has no list, and the home screen stays.
void HomeManager::OpenLevelPanel() {
    Characters::HeroPreview* current = currentHeroPreview.Get();
    if (!current) return;
    auto show = [](const engine::Ref<Panel::LevelPanel>& panel, bool on) {
        if (Panel::LevelPanel* p = panel.Get()) on ? p->Show() : p->Hide();
    };
    switch (current->hero) {
        case ::Hero::Duskhand:
        case ::Hero::Voltclad: {
            const bool duskhand = current->hero == ::Hero::Duskhand;
            HidePanel();
            if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlayClickSound();
            show(duskhandLevelPanel, duskhand);
            show(voltLevelPanel, !duskhand);
            break;
        }
        case ::Hero::Loomstrider:
            break;
        default:
            throw std::out_of_range("HomeManager.OpenLevelPanel: no hero " + ToString(current->hero));
    }
}

// The click sounds only when there is a panel to open. The button set is chosen before Show, so
// the panel appears with the right one.
void HomeManager::OpenSettingPanel() {
    Panel::SettingPanel* panel = settingPanel.Get();
    if (!panel) {
        engine::LogWarning("HomeManager: no settings panel in this scene");
        return;
    }
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlayClickSound();
    // A level may have left the in-level set (resume, home, retry) on the panel.
    panel->SetButtonsStatus(true);
    panel->Show();
}

}  // namespace Manager
