/*
 * Runs one attempt at a level from selection to exit. Shots, misses and deaths raise counters, and
 * a deciding event starts a delayed check that compares them with the loaded level's limits and
 * its enemy list. The check ends in a win, a loss, a grace period for the sniper rifle, or play
 * going on. Win and loss both set finishLevel, which turns later verdicts on the same attempt
 * away, so overlapping checks settle it once. Leaving goes through the finish panel's routes,
 * where ad and transition callbacks look the manager and level up again before acting.
 */
#include "level/GameManager.h"

#include <algorithm>
#include <string>

#include "core/Constants.h"
#include "core/GlobalVariable.h"
#include "core/SoundManager.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "frontend/LoadingLevel.h"
#include "frontend/home/HomeManager.h"
#include "frontend/home/LevelPanel.h"
#include "frontend/panels/FinishGamePanel.h"
#include "frontend/panels/InGamePanel.h"
#include "frontend/panels/Panel.h"
#include "frontend/panels/SettingPanel.h"
#include "level/AimController.h"
#include "level/LevelManager.h"
#include "level/VfxManager.h"
#include "level/characters/Duskhand.h"
#include "level/characters/Voltclad.h"
#include "level/characters/Enemy.h"
#include "level/characters/Hero.h"
#include "level/characters/Hostage.h"
#include "level/weapons/SniperRifle.h"
#include "services/AdsUtility.h"
#include "services/FirebaseController.h"
#include "services/RemoteConfigController.h"

namespace Manager {

namespace {
using Utils::Util;

// Looked up on every call and possibly null, so callers test the result instead of keeping it
// across a wait.
LevelManager* Levels() { return LevelManager::Instance.Get(); }
// The loaded level, or null (none yet, left, or on its way out).
Level* LoadedLevel() {
    // A non-null result also proves that the level manager exists. Win, NextLevelAction and the
    // skip rely on this when they use lm after testing the level alone.
    LevelManager* lm = Levels();
    return lm && lm->HasLevel() ? lm->currentLevel.Get() : nullptr;
}
// The counters are unsigned and the level's values signed: compare them as wide signed numbers.
bool Equals(uint32_t counter, int32_t value) { return static_cast<int64_t>(counter) == static_cast<int64_t>(value); }
// Both sides are widened to unsigned 64 bits, so a 32-bit counter and a list size compare without
// narrowing: 2 deaths against 3 enemies gives true, 3 against 3 gives false.
bool Less(uint32_t counter, size_t value) { return static_cast<uint64_t>(counter) < static_cast<uint64_t>(value); }

// A scene without a sound manager simply stays silent; the helpers for aiming below tolerate a
// missing controller in the same way.
void PlaySfx(Sfx sfx) {
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlaySfx(sfx, 1.0f);
}
void DisableAim() {
    if (AimController* aim = AimController::Instance.Get()) aim->DisableAim();
}
// Writes the controller's active flag directly in both directions, whereas DisableAim goes through
// the controller's own method.
void SetAimActive(bool on) {
    if (AimController* aim = AimController::Instance.Get()) aim->active = on;
}
// A missing panel is logged here because the player would be left waiting for it; HidePanel stays
// quiet, since a panel that is not there needs no hiding.
void ShowPanel(Panel::Panel* panel, const char* what) {
    if (panel) panel->Show();
    else engine::Log(std::string("GameManager: no ") + what + " to show");
}
void HidePanel(Panel::Panel* panel) {
    if (panel) panel->Hide();
}
// Level events are sent in the first session only, and are tagged with the hero selected at the
// time of the call.
void LogLevelEvent(const char* type, int32_t level) {
    if (!GlobalVariable::IsFirstSession) return;
    if (FirebaseController* firebase = FirebaseController::Instance())
        firebase->LogEvent(Util::GetLevelLogInfo(type, GlobalVariable::GameData.SelectedHero, level));
}
}  // namespace

void GameManager::Awake() {
    if (!Instance) Instance = this;
}

// ---------------------------------------------------------------- level state, shots and deaths

void GameManager::SelectLevel(int32_t level) {
    // The order matters: the counters and the loss count go back to zero before SetUp builds the
    // level, so nothing from the previous level is left in them while the new one is set up.
    engine::Log("Select level " + std::to_string(level));
    ResetCount();
    _loseCount = 0;
    if (LevelManager* lm = Levels()) lm->SetUp(GlobalVariable::GameData.SelectedHero, level);
    else engine::Log("GameManager.SelectLevel: no level manager in this scene");
    PlaySfx(Sfx::HookdiscEquip);
    // The chosen level becomes the hero's current one even when it is an old one. Replaying level
    // 3 sets 3 here, and winning it then moves the record on to 4.
    if (HeroGameData* record = Util::GetCurrentHeroGameData()) record->CurrentLevelId = level;
    LogLevelEvent("Start", level);
}

// Shared by a new level, a retry and the way home. It leaves _loseCount alone, because the lose
// menu needs to know about losses before a retry; SelectLevel and the skip clear that count
// themselves.
void GameManager::ResetCount() {
    shootCount = 0;
    missingShootCount = 0;
    enemyDieCount = 0;
    _usingSniperRifleAfterOutOfShoot = false;
    ClearOutcome();
}

// Back to the values that mean no result yet: an empty outcome, and -1 stars, which differs from a
// win with 0 stars.
void GameManager::ClearOutcome() {
    outcome_ = "";
    stars_ = -1;
}

// The count goes up even with no level or panel; only the text depends on them. With maxShoot 5,
// the second shot shows 5 - 2 = 3 left. The cast keeps the subtraction signed.
void GameManager::AddShootCount() {
    ++shootCount;
    if (Level* level = LoadedLevel())
        if (Panel::InGamePanel* panel = inGamePanel.Get())
            panel->UpdateWeaponSlotText(level->maxShoot - static_cast<int32_t>(shootCount));
}

// Sorts a death by the figure's type. An enemy's death may start delayed checks, while a hero's or
// hostage's loses at once. The dead effect is added for any figure that is not null.
void GameManager::OnKillCharacter(Characters::Character* character) {
    if (!character) {
        engine::Log("GameManager.OnKillCharacter: the character is gone");
        return;
    }
    LevelManager* lm = Levels();
    if (dynamic_cast<Characters::Enemy*>(character)) {
        engine::Log("OnKillEnemy");
        character->PlayCharacterSfx(Sfx::CharacterDie, 1.0f);
        ++enemyDieCount;
        // The test compares deaths so far with the size of the whole list, so currentEnemies must
        // keep the entries of dead enemies. With 3 enemies, the third death gives 3 == 3; if dead
        // ones were removed, the second death would meet a list of 1 and the match would be
        // missed.
        if (lm && lm->HasCharacterLists() && static_cast<size_t>(enemyDieCount) == lm->currentEnemies.size())
            CheckWinOrLose(false).Forget();
        // The last shot can also be the last kill, and then two checks run side by side. Whichever
        // wakes first reaches Win, and the second is stopped there by finishLevel.
        if (Level* level = LoadedLevel(); level && Equals(shootCount, level->maxShoot)) CheckWinOrLose(true).Forget();
    } else if (dynamic_cast<Characters::Hero*>(character)) {
        engine::Log("OnKillHero");
        PlaySfx(Sfx::CharacterDie);
        Lose();
    } else if (auto* hostage = dynamic_cast<Characters::Hostage*>(character)) {
        engine::Log("OnKillHostage");
        character->PlayCharacterSfx(Sfx::CharacterDie, 1.0f);
        Lose();
        if (lm) lm->ClearHostageHelpMeText(hostage);
    }
    if (VfxManager* vfx = VfxManager::Instance.Get()) vfx->AddDeadEffect(character->transform);
}

// Two cases lead to the same check: every shot missed, or the shots ran out after some hits. With
// maxShoot 4, a fourth shot that is only the second miss fails the first test and passes the
// second.
void GameManager::OnMissingShoot() {
    ++missingShootCount;
    engine::Log("missingShootCount = " + std::to_string(missingShootCount));
    Level* level = LoadedLevel();
    if (!level) return;
    if (Equals(missingShootCount, level->maxShoot)) CheckWinOrLose(true).Forget();
    else if (Equals(shootCount, level->maxShoot)) CheckWinOrLose(true).Forget();
}

// Decides the attempt after a two-second wait. With disableAim the player cannot aim meanwhile,
// and aiming comes back only if the check finds nothing to decide.
engine::Task<> GameManager::CheckWinOrLose(bool disableAim) {
    engine::Log("Check Win Or Lose");
    if (disableAim && LoadedLevel()) SetAimActive(false);
    co_await engine::Delay(2.0);

    // The manager, level and lists are fetched after the wait, not before it, because the level
    // may have been left or restarted in those two seconds.
    LevelManager* lm = Levels();
    if (!lm) co_return;
    const bool lists = lm->HasCharacterLists();
    Level* level = LoadedLevel();
    // Losses are tested before the win: when a hostage and the last enemy have both died, the
    // attempt is lost, whatever the enemy count says.
    if (Characters::Hero* hero = lm->currentHero.Get(); hero && hero->isDead) {
        Lose();
    } else if (lists && std::any_of(lm->currentHostages.begin(), lm->currentHostages.end(),
                                    [](const auto& h) { return h && h->isDead; })) {
        Lose();
    } else if (lists && static_cast<size_t>(enemyDieCount) == lm->currentEnemies.size()) {
        // Tested before the shot limits, so killing the last enemy with the last shot is a win and
        // does not fall into the rifle grace.
        Win();
    } else if (level && Equals(missingShootCount, level->maxShoot)) {
        WaitUseSniperRifleOrLose().Forget();
    } else if (lists && level && Equals(shootCount, level->maxShoot) && Less(enemyDieCount, lm->currentEnemies.size())) {
        // Shots are spent and enemies remain, for example 4 of 4 fired with 2 of 3 enemies dead.
        // This is not a loss yet, since a rifle shot can still turn it.
        WaitUseSniperRifleOrLose().Forget();
    } else if (disableAim && level) {
        // Undoes the switch-off from the start of the check. It is reached, for instance, when a
        // retry during the wait has put the counters back to zero.
        SetAimActive(true);
    }
}

// The grace after the last shot: the rifle buttons are highlighted and the living references among
// the enemies look around while the player has three seconds to open the rifle panel.
engine::Task<> GameManager::WaitUseSniperRifleOrLose() {
    engine::Log("WaitUseSniperRifleAndLose");
    if (Panel::InGamePanel* panel = inGamePanel.Get()) panel->HighlightSniperRifleButtons(true);
    if (LevelManager* lm = Levels(); lm && lm->HasCharacterLists())
        for (auto& ref : lm->currentEnemies)
            if (Characters::Enemy* enemy = ref.Get()) enemy->LookAroundDelay(0, 1).Forget();
    co_await engine::Delay(3.0);

    // The rifle panel was opened with no shots left, so this wait gives no verdict. A rifle shot
    // that kills no enemy starts a new check through OnSniperRifleShoot.
    if (_usingSniperRifleAfterOutOfShoot) co_return;
    LevelManager* lm = Levels();
    Level* level = LoadedLevel();
    // The conditions that led here are tested afresh, because three more seconds have passed.
    // After a retry the counters are zero and neither condition holds, so the new attempt is not
    // lost by an old wait.
    const bool missedAll = level && Equals(missingShootCount, level->maxShoot);
    const bool outOfShots = lm && lm->HasCharacterLists() && level && Equals(shootCount, level->maxShoot) &&
                            Less(enemyDieCount, lm->currentEnemies.size());
    if (missedAll || outOfShots) {
        engine::Log(" WaitUseSniperRifleAndLose: Set Lose");
        Lose();
    }
}

void GameManager::ShowDoNotKillHostagePanel() {
    Level* level = LoadedLevel();
    LevelManager* lm = Levels();
    // The warning belongs to one tutorial level, and to Duskhand alone; the other hero passes the
    // same level id without seeing it. Aiming stays off until HideNotKillHostagePanel turns it on
    // again.
    if (!level || level->id != Constants::DuskhandLevelShowHostageTut) return;
    if (!lm || !dynamic_cast<Characters::Duskhand*>(lm->currentHero.Get())) return;
    ShowPanel(doNotKillHostagePanel.Get(), "do-not-kill-hostages panel");
    DisableAim();
}

void GameManager::HideNotKillHostagePanel() {
    HidePanel(doNotKillHostagePanel.Get());
    SetAimActive(true);
}

// ---------------------------------------------------------------- win and loss

int32_t GameManager::CalculateStar() const {
    Level* level = LoadedLevel();
    if (!level) {
        engine::Log("GameManager.CalculateStar: no level is loaded");
        return 0;
    }
    // Widened and signed, so that adding 1 to the limit cannot overflow and the comparisons with
    // signed level values hold.
    const int64_t s = shootCount;
    // The order of the tests decides overlaps. With minShoot3Stars 2 and maxShoot 5, up to 2 shots
    // give 3 stars, 3 give 2, 4 give 1 and 5 give 0. With maxShoot 3, the third shot still earns 2
    // stars, because that test comes before the one for the last shot.
    if (s <= level->minShoot3Stars) return 3;
    if (s == static_cast<int64_t>(level->minShoot3Stars) + 1) return 2;
    if (s == level->maxShoot) return 0;
    return 1;
}

void GameManager::Win() {
    // Several checks can be waiting at once. Without this guard each of them would pay the coins
    // and move the record on again.
    if (finishLevel) return;
    LevelManager* lm = Levels();
    Level* level = LoadedLevel();
    if (!level) {
        // Nothing to record against: the level was left while the check waited.
        engine::Log("GameManager.Win: no level is loaded");
        return;
    }
    engine::Log("Win");
    PlaySfx(Sfx::Win);
    // Set before anything is recorded or shown, so no later call to Win or Lose gets past its
    // guard.
    finishLevel = true;
    outcome_ = "win";
    DisableAim();
    if (Characters::Hero* hero = lm->currentHero.Get()) hero->Happy();
    for (auto& ref : lm->currentHostages)
        if (Characters::Hostage* hostage = ref.Get()) hostage->Happy();

    const int32_t id = level->id;
    const int32_t stars = CalculateStar();
    stars_ = stars;
    // The hero may have no record, or a record with no level list yet; the list is created on
    // first use.
    if (HeroGameData* record = Util::GetCurrentHeroGameData()) {
        if (!record->ListLevelData) record->ListLevelData.emplace();
        auto& list = *record->ListLevelData;
        auto it = std::find_if(list.begin(), list.end(), [id](const LevelData& d) { return d.Id == id; });
        // A replay can raise the stored stars but not lower them: 3 stored and 1 now stays 3. The
        // coins below are still worked out from the stars of this attempt.
        if (it != list.end()) it->Stars = std::max(it->Stars, stars);
        else list.push_back(LevelData{id, stars});
        // Stops at the last level. With 10 levels, 9 becomes 10 and 10 stays 10, so the record
        // does not point past the end.
        if (record->CurrentLevelId < lm->currentTotalLevels) ++record->CurrentLevelId;
    } else {
        engine::Log("GameManager.Win: the selected hero has no record");
    }
    Util::UpdateCoinsValue(Util::GetCoinByStars(stars));
    // Saved before the level list is refreshed and the panels change, so the result and the coins
    // are stored by the time the player can leave.
    Util::SaveGameData();
    RefreshLevelList();

    if (Panel::InGamePanel* panel = inGamePanel.Get()) {
        panel->HighlightSniperRifleButtons(false);
        panel->Hide();
    }
    PutRifleAway();
    if (Panel::FinishGamePanel* panel = finishGamePanel.Get()) panel->SetRewardByStars(stars).Forget();
    else engine::Log("GameManager.Win: no finish panel to show");

    // Uses at least, not equal: if the unlock level were 5, winning level 7 without a Voltclad
    // record would still grant the hero. Once the record exists, this is skipped.
    if (id >= RemoteConfigController::unlockVoltcladLevel && !Util::GetHeroGameData(::Hero::Voltclad)) {
        HeroGameData voltclad;
        voltclad.Hero = ::Hero::Voltclad;
        voltclad.IsUnlock = true;
        voltclad.CurrentSkinId = 0;
        voltclad.CurrentLevelId = 1;
        voltclad.UnlockedSkins = std::vector<int32_t>{0};
        auto& heroes = GlobalVariable::GameData.ListHeroGameData;
        if (!heroes) heroes.emplace();
        heroes->push_back(voltclad);
        // Arms the announcement: the next call to NextLevel finds the flag false and shows the
        // new-hero panel.
        GlobalVariable::GameData.ShowNewHeroUnlocked = false;
        // A second save is needed because the first one ran before this record was added.
        Util::SaveGameData();
    }
    LogLevelEvent("Win", id);
}

void GameManager::Lose() {
    if (finishLevel) return;
    engine::Log("Lose");
    finishLevel = true;
    outcome_ = "lose";
    DisableAim();
    // Only the hero's anger is delayed; the hostages and enemies below react at once.
    AngryLater().Forget();
    if (LevelManager* lm = Levels(); lm && lm->HasCharacterLists()) {
        for (auto& ref : lm->currentHostages)
            if (Characters::Hostage* hostage = ref.Get()) hostage->Hopeless();
        for (auto& ref : lm->currentEnemies)
            if (Characters::Enemy* enemy = ref.Get()) enemy->Dance();
    }
    if (Panel::InGamePanel* panel = inGamePanel.Get()) {
        panel->HighlightSniperRifleButtons(false);
        panel->Hide();
    }
    PutRifleAway();
    // Counts losses on the same level across retries. The first loss passes false to the lose
    // menu; after a retry, a second loss makes the count 2 and passes true.
    ++_loseCount;
    if (Panel::FinishGamePanel* panel = finishGamePanel.Get()) panel->ShowLoseMenu(_loseCount > 1);
    else engine::Log("GameManager.Lose: no finish panel to show");
    if (Level* level = LoadedLevel()) LogLevelEvent("Lose", level->id);
}

engine::Task<> GameManager::AngryLater() {
    co_await engine::Delay(1.5);
    LevelManager* lm = Levels();
    // The attempt may have been restarted in the meantime. If it is no longer marked finished, the
    // hero is left as he is.
    if (!finishLevel || !lm) co_return;
    if (Characters::Hero* hero = lm->currentHero.Get()) hero->Angry();
}

// Ends rifle use when the attempt is decided. If the rifle is not out, it returns early and
// touches neither the camera nor the grace flag; otherwise it restores the camera size that
// UseSniperRifle changed.
void GameManager::PutRifleAway() {
    Weapons::SniperRifle* rifle = sniperRifle.Get();
    if (!rifle || !rifle->gameObject->activeSelf()) return;
    rifle->active = false;
    rifle->gameObject->SetActive(false);
    HidePanel(sniperRiflePanel.Get());
    if (engine::Camera* camera = engine::Camera::main()) camera->orthographicSize = Weapons::SniperRifle::kRestCameraSize;
    _usingSniperRifleAfterOutOfShoot = false;
}

// ---------------------------------------------------------------- leaving an attempt

void GameManager::NextLevel() {
    // Tries the one-time panels first and moves on only if none is due. A panel that is shown ends
    // the call, so the player has to ask for the next level again.
    LevelManager* lm = Levels();
    Level* level = LoadedLevel();
    if (!lm || !level || !lm->currentHero) {
        engine::Log("GameManager.NextLevel: no level or hero is loaded");
        return;
    }
    const int32_t id = level->id;
    GameData& data = GlobalVariable::GameData;
    if (id >= RemoteConfigController::unlockVoltcladLevel && !data.ShowNewHeroUnlocked) {
        // The flag is set and saved before the panel appears, so the next call goes past this
        // branch and the announcement is not repeated.
        data.ShowNewHeroUnlocked = true;
        Util::SaveGameData();
        HidePanel(finishGamePanel.Get());
        ShowPanel(newHeroUnlocked.Get(), "new-hero panel");
        return;
    }
    // Offered once, in the first session, to a player who finishes the last level as Voltclad.
    if (id == lm->currentTotalLevels && dynamic_cast<Characters::Voltclad*>(lm->currentHero.Get()) &&
        GlobalVariable::IsFirstSession && !data.ShowContinueHero) {
        data.ShowContinueHero = true;
        Util::SaveGameData();
        HidePanel(finishGamePanel.Get());
        ShowPanel(continueOldHero.Get(), "continue-with-old-hero panel");
        return;
    }
    engine::Ref<GameManager> self = this;
    // Early levels go on without an ad. If the limit were 3, levels 1 and 2 would move on directly
    // and level 3 would be the first with an interstitial.
    if (id < RemoteConfigController::minLevelShowAd) {
        NextLevelAction();
    } else {
        AdsUtility::ShowInterstitialAds("next_level", [self] {
            // The callback can run after the scene has changed, so it goes through the Ref and
            // does nothing when the manager is gone.
            if (GameManager* gm = self.Get()) gm->NextLevelAction();
        });
    }
}

void GameManager::NextLevelAction() {
    HidePanel(finishGamePanel.Get());
    LevelManager* lm = Levels();
    // Fetched again rather than passed from NextLevel, because the level may have been left while
    // the ad was showing.
    Level* level = LoadedLevel();
    if (!level) {
        engine::Log("GameManager.NextLevel: the level was left before the next one could start");
        return;
    }
    // After the last level there is no id to add 1 to, so the end panel takes the place of a
    // transition.
    if (level->id == lm->currentTotalLevels) {
        ShowPanel(endPanel.Get(), "end panel");
        return;
    }
    // The id is copied now, so the transition's callback does not depend on the old level still
    // being loaded when it runs.
    const int32_t id = level->id;
    engine::Ref<GameManager> self = this;
    if (Ui::LoadingLevel* transition = loadingLevel.Get()) {
        transition->Play(1.0f, [self, id] {
            if (GameManager* gm = self.Get()) gm->LoadNextLevelAction(id);
        });
    } else {
        engine::Log("GameManager.NextLevel: no level transition; the next level starts at once");
        LoadNextLevelAction(id);
    }
}

void GameManager::LoadNextLevelAction(int32_t id) {
    SelectLevel(id + 1);
    ShowPanel(inGamePanel.Get(), "in-game panel");
}

// Unlike NextLevel and GoHome, a retry asks for an interstitial whatever the level id is.
void GameManager::Retry() {
    engine::Ref<GameManager> self = this;
    AdsUtility::ShowInterstitialAds("retry", [self] {
        if (GameManager* gm = self.Get()) gm->RetryAction();
    });
}

// Restarts the same level without going through SelectLevel, so the loss count is kept and no new
// Start event is logged.
void GameManager::RetryAction() {
    ResetCount();
    ShowInGamePanel(true);
    if (Panel::InGamePanel* panel = inGamePanel.Get()) panel->HighlightSniperRifleButtons(false);
    HidePanel(finishGamePanel.Get());
    LevelManager* lm = Levels();
    if (!lm) {
        engine::Log("GameManager.Retry: no level manager in this scene");
        return;
    }
    lm->Retry();
    if (Characters::Hero* hero = lm->currentHero.Get()) hero->SetDefaultAnimation();
    PlaySfx(Sfx::HookdiscEquip);
}

void GameManager::GoHome(bool highlight) {
    Level* level = LoadedLevel();
    // With no level loaded there is no id to compare, so the player goes home without an ad.
    if (!level || level->id < RemoteConfigController::minLevelShowAd) {
        HomeAction(highlight);
        return;
    }
    engine::Ref<GameManager> self = this;
    AdsUtility::ShowInterstitialAds("go_home", [self, highlight] {
        if (GameManager* gm = self.Get()) gm->HomeAction(highlight);
    });
}

void GameManager::RefreshLevelList() {
    // The selected hero's level list shows the new record; no list for a hero without one.
    Panel::LevelPanel* list = nullptr;
    if (GlobalVariable::GameData.SelectedHero == ::Hero::Voltclad) list = voltLevelPanel.Get();
    else if (GlobalVariable::GameData.SelectedHero == ::Hero::Duskhand) list = duskhandLevelPanel.Get();
    if (list) list->SetLevelItemsStatus(true);
}

void GameManager::HomeAction(bool highlight) {
    HidePanel(finishGamePanel.Get());
    HidePanel(inGamePanel.Get());
    HomeManager* home = HomeManager::Instance.Get();
    if (home) {
        home->OpenPanel();
        home->UpdateLevelProgressText();
    }
    // The level is destroyed before the counters are reset and before the event is raised, so
    // whoever handles the event finds the old attempt already put away.
    if (LevelManager* lm = Levels()) lm->DestroyLevel();
    ResetCount();
    if (home) {
        if (highlight) home->HighlightNextHeroPreview();
        return;
    }
    // No home screen in this scene: whoever started the level is told instead.
    engine::Log("GameManager.GoHome: no home screen in this scene");
    OnHomeWithoutHomeScreen.Invoke();
}

// Differs from HomeAction in that it destroys no level and raises no event when the home screen is
// missing.
void GameManager::ReturnHomeAfterFailedLoad() {
    // The record stays as it is: nothing was played, nothing is saved.
    HidePanel(finishGamePanel.Get());
    HidePanel(inGamePanel.Get());
    DisableAim();
    ResetCount();
    HomeManager* home = HomeManager::Instance.Get();
    if (!home) {
        // A level played on its own (from the command line): there is nowhere to go back to.
        engine::Log("GameManager: the level did not load and there is no home screen in this scene");
        return;
    }
    engine::Log("GameManager: the level did not load; back to the home screen");
    home->OpenPanel();
    home->UpdateLevelProgressText();
}

void GameManager::SkipCurrentLevelAndGoToNextLevel() {
    _loseCount = 0;
    LevelManager* lm = Levels();
    Level* level = LoadedLevel();
    if (!level) {
        engine::Log("GameManager.SkipCurrentLevelAndGoToNextLevel: no level is loaded");
        return;
    }
    // The skip ends the attempt as a win or loss would: a check still waiting must not win (and
    // record, and pay for) the skipped level a second time.
    finishLevel = true;
    DisableAim();

    const int32_t id = level->id;
    if (HeroGameData* record = Util::GetCurrentHeroGameData()) {
        if (!record->ListLevelData) record->ListLevelData.emplace();
        auto& list = *record->ListLevelData;
        // A skipped level is entered with 0 stars only if it has no entry; stars from an earlier
        // win stay as they are.
        if (std::none_of(list.begin(), list.end(), [id](const LevelData& d) { return d.Id == id; }))
            list.push_back(LevelData{id, 0});
        if (record->CurrentLevelId < lm->currentTotalLevels) ++record->CurrentLevelId;
    } else {
        engine::Log("GameManager.SkipCurrentLevelAndGoToNextLevel: the selected hero has no record");
    }
    Util::SaveGameData();
    RefreshLevelList();
    if (Panel::InGamePanel* panel = inGamePanel.Get()) {
        panel->HighlightSniperRifleButtons(false);
        panel->Hide();
    }
    // Goes the same way as after a win, so a one-time panel or an ad can still come before the
    // next level.
    NextLevel();
}

// ---------------------------------------------------------------- in-level panels

void GameManager::ShowSniperRiflePanel() {
    ShowPanel(sniperRiflePanel.Get(), "sniper-rifle panel");
    // The flag means that the panel was opened after the last shot, which keeps the running grace
    // from ending in a loss. Opened while shots remain, the panel leaves the flag alone.
    if (Level* level = LoadedLevel(); level && Equals(shootCount, level->maxShoot)) _usingSniperRifleAfterOutOfShoot = true;
}

void GameManager::HideSniperRiflePanel() {
    HidePanel(sniperRiflePanel.Get());
    if (Level* level = LoadedLevel(); level && Equals(shootCount, level->maxShoot)) _usingSniperRifleAfterOutOfShoot = false;
}

void GameManager::UseSniperRifle() {
    // All refusals come before the slot is reduced, so a rifle use is paid for only when the rifle
    // is really taken out.
    if (GlobalVariable::GameData.SniperRifleSlot <= 0) return;
    Weapons::SniperRifle* rifle = sniperRifle.Get();
    if (!rifle) {
        // Without the rifle in the scene a rifle shot would be spent for nothing.
        engine::Log("GameManager.UseSniperRifle: no sniper rifle in this scene");
        return;
    }
    if (finishLevel || !LoadedLevel()) {
        // Taken up now, its shot would decide nothing and it would put itself away into a level with
        // no panel to go on from.
        engine::Log("GameManager.UseSniperRifle: the attempt is over; the rifle stays away");
        return;
    }
    Util::UpdateSniperRifleSlotValue(-1);
    if (engine::Camera* camera = engine::Camera::main()) camera->orthographicSize = Weapons::SniperRifle::kScopeCameraSize;
    else engine::Log("GameManager.UseSniperRifle: no main camera to zoom");
    rifle->active = true;
    // The rifle's active flag and its game object are switched on together; PutRifleAway switches
    // both off, and uses the object's state to tell whether the rifle is out.
    rifle->gameObject->SetActive(true);
    rifle->transform->SetPosition(engine::Vector3(0, 0, Weapons::SniperRifle::kScopeZ));
    HidePanel(inGamePanel.Get());
    HidePanel(finishGamePanel.Get());
    DisableAim();
    PlaySfx(Sfx::SniperLoad);
}

void GameManager::OnSniperRifleShoot(bool killedEnemy) {
    // An enemy's death already starts its checks; a hero's or hostage's has lost.
    if (killedEnemy || finishLevel) return;
    if (Level* level = LoadedLevel(); level && Equals(shootCount, level->maxShoot)) CheckWinOrLose(true).Forget();
}

void GameManager::OnSniperRiflePutAway() { _usingSniperRifleAfterOutOfShoot = false; }

void GameManager::ShowSettingPanel() {
    if (Panel::InGamePanel* panel = inGamePanel.Get()) panel->gameObject->SetActive(false);
    if (Panel::SettingPanel* panel = settingPanel.Get()) {
        panel->Show();
        panel->SetButtonsStatus(false);
    } else {
        engine::Log("GameManager: no settings panel to show");
    }
}

void GameManager::ShowInGamePanel(bool updateTexts) {
    Panel::InGamePanel* panel = inGamePanel.Get();
    if (!panel) {
        engine::Log("GameManager: no in-game panel to show");
        return;
    }
    panel->Show();
    // The texts depend on the loaded level, so without one the panel is shown but its texts are
    // not touched.
    if (updateTexts) {
        if (LoadedLevel()) panel->UpdateTexts();
        else engine::Log("GameManager.ShowInGamePanel: no level is loaded; texts left as they are");
    }
}

}  // namespace Manager
