#pragma once
// The rules of the running level: starts a level for the selected hero, counts shots, misses and enemy
// deaths, receives every death and miss, decides two seconds after the deciding event whether the
// attempt is won, lost or goes into the sniper-rifle grace, and leaves an attempt (next level, retry,
// home, skip) with its panels and interstitials.
#include <cstdint>
#include <functional>

#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/base/Event.h"
#include "engine/base/Object.h"

namespace Characters {
class Character;
}
namespace Panel {
class LevelPanel;
class Panel;
class FinishGamePanel;
class InGamePanel;
class SettingPanel;
}  // namespace Panel
namespace Ui {
class LoadingLevel;
}
namespace Weapons {
class SniperRifle;
}

namespace Manager {

class GameManager : public engine::Behaviour {
public:
    // The first manager that woke; a later one does not replace it.
    static inline engine::Ref<GameManager> Instance;

    engine::Ref<Panel::FinishGamePanel> finishGamePanel;
    engine::Ref<Panel::InGamePanel> inGamePanel;
    engine::Ref<Panel::SettingPanel> settingPanel;
    engine::Ref<Panel::LevelPanel> duskhandLevelPanel;
    engine::Ref<Panel::LevelPanel> voltLevelPanel;
    engine::Ref<Panel::Panel> endPanel;
    engine::Ref<Panel::Panel> doNotKillHostagePanel;
    engine::Ref<Panel::Panel> newHeroUnlocked;
    engine::Ref<Panel::Panel> continueOldHero;
    engine::Ref<Weapons::SniperRifle> sniperRifle;
    engine::Ref<Panel::Panel> sniperRiflePanel;
    engine::Ref<Ui::LoadingLevel> loadingLevel;

    uint32_t shootCount = 0;
    uint32_t missingShootCount = 0;
    uint32_t enemyDieCount = 0;
    // The current attempt has been won or lost (or skipped).
    bool finishLevel = false;

    // Raised by the home action when the scene has no home screen to go back to (a level played on its
    // own, from the command line): whoever started the level decides what comes next.
    engine::Event<> OnHomeWithoutHomeScreen;

    void Awake() override;

    // ---- level state, shots and deaths ----
    void SelectLevel(int32_t level);
    void AddShootCount();
    void OnKillCharacter(Characters::Character* character);
    void OnMissingShoot();
    void ShowDoNotKillHostagePanel();
    void HideNotKillHostagePanel();

    // ---- win and loss ----
    int32_t CalculateStar() const;

    // ---- leaving an attempt and the in-level panels ----
    void NextLevel();
    void Retry();
    void GoHome(bool highlight);
    void SkipCurrentLevelAndGoToNextLevel();
    void ShowSniperRiflePanel();
    void HideSniperRiflePanel();
    void UseSniperRifle();
    // The rifle fired: when the shot killed no enemy and every shot of the level has been fired, the
    // outcome is checked as after the last miss (the rifle counts no miss).
    void OnSniperRifleShoot(bool killedEnemy);
    // The rifle put itself away after its shot: the panel opened after the shots ran out no longer
    // holds the grace off.
    void OnSniperRiflePutAway();
    void ShowSettingPanel();
    void ShowInGamePanel(bool updateTexts);
    // The level manager could not build the selected level: back to the home screen (with none in the
    // scene, the panels are only put away), the record left as it is.
    void ReturnHomeAfterFailedLoad();

    // Read by the state dump and tests.
    int32_t loseCount() const { return _loseCount; }
    bool usingSniperRifleAfterOutOfShoot() const { return _usingSniperRifleAfterOutOfShoot; }
    // "win", "lose" or "" for the attempt that is running (or none yet).
    const char* outcome() const { return outcome_; }
    // The stars of the latest win of this attempt; -1 until a win.
    int32_t stars() const { return stars_; }

private:
    void RefreshLevelList();
    void ResetCount();
    engine::Task<> CheckWinOrLose(bool disableAim);
    engine::Task<> WaitUseSniperRifleOrLose();
    engine::Task<> AngryLater();
    void Win();
    void Lose();
    void NextLevelAction();
    void LoadNextLevelAction(int32_t id);
    void RetryAction();
    void HomeAction(bool highlight);
    void PutRifleAway();
    void ClearOutcome();

    bool _usingSniperRifleAfterOutOfShoot = false;
    int32_t _loseCount = 0;
    const char* outcome_ = "";
    int32_t stars_ = -1;
};

}  // namespace Manager
