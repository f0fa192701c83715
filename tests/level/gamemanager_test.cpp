// The game manager's rules stepped frame by frame: the outcome check two seconds after the deciding
// event and its branches, the three-second sniper-rifle grace, deaths of the hero and hostages, stars,
// the win record, next level, retry, home and the skip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "core/Constants.h"
#include "core/GameDataJson.h"
#include "core/CoreRegistry.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Ui.h"
#include "frontend/RegisterPanels.h"
#include "frontend/panels/FinishGamePanel.h"
#include "frontend/panels/InGamePanel.h"
#include "frontend/panels/SettingPanel.h"
#include "services/ServiceRegistry.h"
#include "frontend/LoadingLevel.h"
#include "frontend/home/HomeManager.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "level/fixtures/rules/RulesWorld.h"
#include "engine/storage/SaveStore.h"
#include "level/characters/Voltclad.h"
#include "level/cubes/DestructibleCube.h"
#include "level/weapons/Rocket.h"

namespace rulestest {
namespace {

using testing_support::Step;

// The tests here play a level by calling the game manager's own hooks instead of firing a weapon:
// Shoot counts a shot, Miss reports one that hit nothing, and Kill (from the base) ends a figure.
// Shots must be counted before the miss or kill they belong to, because the manager compares the
// count with maxShoot when that event arrives. Step then moves the clock to the deadline.
class GameManagerTest : public RulesWorld {
protected:
    void SetUp() override {
        RulesWorld::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a level
        // that was not loaded. The numbers noted here are the ones the tests below calculate with.
        ASSERT_NE(Play(1), nullptr);  // maxShoot 3, minShoot3Stars 1, two enemies, three hostages
        ASSERT_TRUE(aim->active);
    }
    // Looked up again on each call, because a restart puts a fresh copy in place of the level and
    // a pointer kept from before it would point at the old one.
    Level* level() const { return levels->currentLevel.Get(); }
    // Only raises the count. It starts no check by itself, even for the third shot of three; that
    // takes a miss or a kill afterwards.
    void Shoot(int n = 1) {
        for (int i = 0; i < n; ++i) game->AddShootCount();
    }
    void Miss(int n = 1) {
        for (int i = 0; i < n; ++i) game->OnMissingShoot();
    }
    // Lines that are exactly this text ("Win", not "Check Win Or Lose").
    static int Lines(const engine::LogCapture& log, const std::string& text) {
        int n = 0;
        for (const auto& line : log.lines()) n += line.level == engine::LogLevel::Log && line.text == text;
        return n;
    }
    // Steps to one frame before `seconds` have passed, checks nothing was decided, then one more frame.
    void StepToDeadline(double seconds) {
        Step(Frames(seconds) - 1);
        ASSERT_FALSE(game->finishLevel) << "decided early";
        Step();
    }
};

TEST_F(GameManagerTest, LastEnemyKilledByAShotThatIsNotTheLastWinsTwoSecondsLaterWithAimingOn) {
    const int coins = GlobalVariable::GameData.Coins;
    // One shot of three is used, so shots remain when the last enemy dies. That keeps this check
    // apart from the one that an exhausted level starts, which would switch aiming off.
    Shoot();
    Kill(EnemyAt(0));
    Kill(EnemyAt(1));
    EXPECT_EQ(game->enemyDieCount, 2u);
    Step(Frames(1.0));
    EXPECT_TRUE(aim->active) << "a check started by the last enemy's death leaves aiming on";
    StepToDeadline(1.0);
    EXPECT_TRUE(game->finishLevel);
    EXPECT_STREQ(game->outcome(), "win");
    EXPECT_EQ(game->stars(), 3);
    EXPECT_FALSE(aim->active);
    // One shot is within minShoot3Stars, which gives 3 stars and 50 coins. The other payments seen
    // in these tests are 30 for 2 stars and 10 for none.
    EXPECT_EQ(GlobalVariable::GameData.Coins, coins + 50);
    ASSERT_TRUE(Record().ListLevelData);
    ASSERT_EQ(Record().ListLevelData->size(), 1u);
    EXPECT_EQ((*Record().ListLevelData)[0].Id, 1);
    EXPECT_EQ((*Record().ListLevelData)[0].Stars, 3);
    EXPECT_EQ(Record().CurrentLevelId, 2);
}

TEST_F(GameManagerTest, LastEnemyKilledByTheLastShotStartsTwoChecksAndWinsOnce) {
    const int coins = GlobalVariable::GameData.Coins;
    Shoot();
    Kill(EnemyAt(0));
    // The count goes from 1 to 3, which is maxShoot, before the second kill. That one kill is
    // therefore both the last enemy's death and the end of the last shot, and each of the two
    // reasons starts its own check.
    Shoot(2);
    engine::LogCapture log;
    Kill(EnemyAt(1));
    EXPECT_EQ(Lines(log, "Check Win Or Lose"), 2);
    EXPECT_FALSE(aim->active) << "the check of the last shot switches aiming off";
    StepToDeadline(2.0);
    // The extra second lets both checks run out. The second one must find the level finished
    // already, otherwise there would be two Win lines, a second payment and a record moved on to
    // level 3.
    Step(Frames(1.0));
    EXPECT_EQ(Lines(log, "Win"), 1);
    EXPECT_EQ(game->stars(), 0) << "every shot used";
    EXPECT_EQ(GlobalVariable::GameData.Coins, coins + 10);
    EXPECT_EQ(Record().CurrentLevelId, 2);
}

TEST_F(GameManagerTest, EveryShotMissedOpensTheGraceAndLosesFiveSecondsAfterTheLastMiss) {
    Shoot();
    Miss();
    Shoot();
    Miss();
    Shoot();
    // All three shots are counted, yet aiming stays on: the last shot is still in flight until its
    // miss is reported, and only that report starts the check.
    EXPECT_TRUE(aim->active);
    engine::LogCapture log;
    Miss();
    EXPECT_EQ(Lines(log, "Check Win Or Lose"), 1);
    EXPECT_FALSE(aim->active);
    // The 5 seconds are the 2 of the check and the 3 of the grace. This part pins the change
    // between them to one frame: no grace line one frame early, one line on the frame after.
    Step(Frames(2.0) - 1);
    EXPECT_EQ(Lines(log, "WaitUseSniperRifleAndLose"), 0);
    Step();
    EXPECT_EQ(Lines(log, "WaitUseSniperRifleAndLose"), 1);
    EXPECT_FALSE(aim->active);
    StepToDeadline(3.0);
    EXPECT_STREQ(game->outcome(), "lose");
    // The leading space belongs to the logged text. Lines compares whole strings, so without it
    // the count would be 0.
    EXPECT_EQ(Lines(log, " WaitUseSniperRifleAndLose: Set Lose"), 1);
    EXPECT_EQ(game->loseCount(), 1);
}

TEST_F(GameManagerTest, TheRiflePanelSavesTheGraceOnlyWhenOpenedAfterTheShotsRanOutAndNotClosed) {
    struct Case {
        const char* what;
        bool openBeforeShotsRanOut, openAfter, closeAfter;
        bool lost;
    };
    // What decides is when the panel was opened, not whether it can be seen at the start of the
    // grace: in the second case it is still showing when the shots run out, and the level is lost
    // all the same.
    const Case cases[] = {
        {"opened after the shots ran out", false, true, false, false},
        {"opened while shots remained", true, false, false, true},
        {"opened after, closed again in the grace", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->SelectLevel(1);  // the same level: restarted at once
        if (c.openBeforeShotsRanOut) game->ShowSniperRiflePanel();
        Shoot(3);
        Miss(3);
        if (c.openAfter) game->ShowSniperRiflePanel();
        EXPECT_TRUE(Shown(game->sniperRiflePanel));
        // Three seconds are the 2 of the check plus 1 of the grace, so a close here falls inside
        // the grace. The 2 seconds after it reach the end of the grace at 5.
        Step(Frames(3.0));
        if (c.closeAfter) game->HideSniperRiflePanel();
        Step(Frames(2.0));
        EXPECT_EQ(game->finishLevel, c.lost);
        EXPECT_EQ(game->loseCount(), c.lost ? 1 : 0);
        // Held off, the attempt waits for the rifle's shot, which starts the checks again (the rifle's
        // own tests follow it to its end).
        game->HideSniperRiflePanel();
        game->SelectLevel(1);
    }
}

TEST_F(GameManagerTest, AnEnemyThatIsNotTheLastDyingAfterTheLastShotStartsTheGrace) {
    Shoot(3);
    engine::LogCapture log;
    // No miss is reported here. With the shots used up, the death of one of two enemies takes the
    // place of the miss and starts the check; the other enemy is alive, so it cannot end in a win.
    Kill(EnemyAt(0));
    EXPECT_FALSE(aim->active);
    Step(Frames(2.0));
    EXPECT_EQ(Lines(log, "WaitUseSniperRifleAndLose"), 1);
    Step(Frames(3.0));
    EXPECT_STREQ(game->outcome(), "lose");
}

TEST_F(GameManagerTest, MoreShotsDuringTheCheckTurnAimingBackOnInsteadOfTheGrace) {
    Shoot(3);
    Miss(3);
    // maxShoot goes from 3 to 8 while the check is running, so at its deadline 3 of 8 shots are
    // used and the attempt goes on. The 5 seconds stepped afterwards are longer than the 3-second
    // grace, so a grace started by mistake would show as a loss.
    level()->maxShoot += 5;  // the add-shots reward
    Step(Frames(2.0));
    EXPECT_TRUE(aim->active);
    Step(Frames(5.0));
    EXPECT_FALSE(game->finishLevel);
}

TEST_F(GameManagerTest, HeroOrHostageDeathLosesAtOnce) {
    engine::LogCapture log;
    // No frame is stepped between the kill and the expectations: the loss has to be set inside the
    // death call itself, without the two-second check.
    Kill(levels->currentHero.Get());
    EXPECT_EQ(Lines(log, "OnKillHero"), 1);
    EXPECT_STREQ(game->outcome(), "lose");
    EXPECT_EQ(Lines(log, "Check Win Or Lose"), 0);
    EXPECT_EQ(game->loseCount(), 1);

    game->Retry();  // no interstitial is ready: the retry action runs at once
    EXPECT_FALSE(game->finishLevel);
    EXPECT_EQ(game->loseCount(), 1) << "a retry keeps the losses of the level";
    Characters::Hostage* hostage = HostageAt(0);
    // Switched on by hand first, so that finding it off after the kill shows that the death hid it
    // and not that it was never shown.
    hostage->helpMeSprite->SetActive(true);
    Kill(hostage);
    EXPECT_EQ(Lines(log, "OnKillHostage"), 1);
    EXPECT_STREQ(game->outcome(), "lose");
    EXPECT_FALSE(hostage->helpMeSprite->activeSelf());
    EXPECT_EQ(game->loseCount(), 2);
    // Selecting a level clears the loss count even when it is the level being played, whereas the
    // Retry above kept it at 1 and the next death made it 2.
    game->SelectLevel(1);
    EXPECT_EQ(game->loseCount(), 0);
}

TEST_F(GameManagerTest, ACheckThatEndsAfterARestartOnlyTurnsAimingBackOn) {
    Shoot(3);
    Kill(EnemyAt(0));  // check with aiming off
    game->Retry();
    // Aiming is forced off after the retry, so that finding it on again two seconds later can only
    // be put down to the check left over from the old attempt. With shots left in the new attempt
    // it must decide nothing.
    aim->active = false;
    Step(Frames(2.0));
    EXPECT_TRUE(aim->active);
    EXPECT_FALSE(game->finishLevel);
}

TEST_F(GameManagerTest, StarTable) {
    struct Case {
        int min, max, shots, stars;
    };
    // The rows fix the order of the rules. Up to min shots give 3 stars, even where min is above
    // max (5/3 with 3). One more than min gives 2, and this comes before the rule for the last
    // shot: 2/3 with 3 gives 2, not 0. After that, using all shots gives 0 (1/3 with 3), and
    // anything between gives 1 (2/5 with 4).
    const Case cases[] = {{2, 5, 0, 3}, {2, 5, 2, 3}, {2, 5, 3, 2}, {2, 5, 4, 1}, {2, 5, 5, 0},
                          {2, 3, 3, 2}, {5, 3, 3, 3}, {1, 3, 2, 2}, {1, 3, 3, 0}};
    for (const Case& c : cases) {
        // The limits are written into the loaded level and the count into the manager, because
        // CalculateStar takes no arguments and works from that state. No frame is stepped, so no
        // check can get in the way.
        level()->minShoot3Stars = c.min;
        level()->maxShoot = c.max;
        game->shootCount = static_cast<uint32_t>(c.shots);
        EXPECT_EQ(game->CalculateStar(), c.stars) << c.min << "/" << c.max << " with " << c.shots;
    }
}

TEST_F(GameManagerTest, WinRecordTable) {
    struct Case {
        const char* what;
        int id, currentLevelId, shots;
        int recordedStars;  // -1: not recorded before
        int stars, coins, storedStars, nextLevelId;
    };
    // The stars follow from the loaded level's 1 and 3: one shot gives 3, two give 2, three give
    // 0. The payment is for the stars of this win, while the record keeps the higher of old and
    // new. The next level counts on from the record's current level, not from the level won, so 7
    // becomes 8 after a win on level 1.
    const Case cases[] = {
        {"first win", 1, 1, 1, -1, 3, 50, 3, 2},
        {"replay with fewer stars keeps the best, pays this win", 1, 7, 2, 3, 2, 30, 3, 8},
        {"replay with more stars raises the best", 1, 7, 1, 1, 3, 50, 3, 8},
        {"last level stays the current level", 50, 50, 3, -1, 0, 10, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        game->SelectLevel(1);
        // Changed after loading, so the one fixture level can stand for any id, here 50. A later
        // reload would bring the file's own id back.
        level()->id = c.id;
        Record().CurrentLevelId = c.currentLevelId;
        if (c.recordedStars >= 0) Record().ListLevelData = std::vector<LevelData>{{c.id, c.recordedStars}};
        const int coins = GlobalVariable::GameData.Coins;
        Shoot(c.shots);
        Kill(EnemyAt(0));
        Kill(EnemyAt(1));
        Step(Frames(2.0));
        ASSERT_STREQ(game->outcome(), "win");
        EXPECT_EQ(game->stars(), c.stars);
        EXPECT_EQ(GlobalVariable::GameData.Coins, coins + c.coins);
        // Still one entry after a replay: the win updates the level's existing entry and does not
        // add a second one.
        ASSERT_EQ(Record().ListLevelData->size(), 1u);
        EXPECT_EQ((*Record().ListLevelData)[0].Stars, c.storedStars);
        EXPECT_EQ(Record().CurrentLevelId, c.nextLevelId);
        // Only the row with id 50 is at or above 15, so it is the only one that gives the second
        // hero a record. In the others the lookup must still return null.
        EXPECT_EQ(Utils::Util::GetHeroGameData(Hero::Voltclad) != nullptr, c.id >= 15);
    }
}

TEST_F(GameManagerTest, WinningLevel15OrHigherUnlocksTheSecondHeroOnce) {
    // Set to true beforehand, so that false after the win proves that the unlock cleared it. A
    // cleared flag is what makes NextLevel on level 15 open the new-hero panel.
    GlobalVariable::GameData.ShowNewHeroUnlocked = true;
    level()->id = 15;
    Kill(EnemyAt(0));
    Kill(EnemyAt(1));
    Step(Frames(2.0));
    const HeroGameData* volt = Utils::Util::GetHeroGameData(Hero::Voltclad);
    ASSERT_NE(volt, nullptr);
    EXPECT_TRUE(volt->IsUnlock);
    EXPECT_EQ(volt->CurrentLevelId, 1);
    EXPECT_EQ(volt->UnlockedSkins, std::optional<std::vector<int32_t>>(std::vector<int32_t>{0}));
    EXPECT_FALSE(volt->ListLevelData);
    EXPECT_FALSE(GlobalVariable::GameData.ShowNewHeroUnlocked);

    // The flag is raised again before a second win, this time on level 16. If the unlock ran
    // twice, it would clear the flag again or add a third hero record; both are checked at the
    // end.
    GlobalVariable::GameData.ShowNewHeroUnlocked = true;
    game->SelectLevel(16);
    Step(2);
    ASSERT_FALSE(level()) << "no Level16 fixture";
    game->SelectLevel(1);
    Step(2);
    level()->id = 16;
    Kill(EnemyAt(0));
    Kill(EnemyAt(1));
    Step(Frames(2.0));
    ASSERT_STREQ(game->outcome(), "win");
    EXPECT_EQ(GlobalVariable::GameData.ListHeroGameData->size(), 2u);
    EXPECT_TRUE(GlobalVariable::GameData.ShowNewHeroUnlocked);
}

TEST_F(GameManagerTest, NextLevelBranchTable) {
    struct Case {
        const char* what;
        int minLevelShowAd, id;
        bool newHeroShown;
        const char* shown;  // panel expected, or null when the next level loads
        bool interstitial;
    };
    // The rows also show the order of the branches. The new-hero panel stops the request before
    // any interstitial is asked for, while the end panel comes with one. The remote level itself
    // counts as reached: 39 against 40 asks for none, 40 against 40 asks for one.
    const Case cases[] = {
        {"default: every next level asks for an interstitial", 1, 1, true, nullptr, true},
        {"below the remote level: none", 40, 39, true, nullptr, false},
        {"at the remote level: one", 40, 40, true, nullptr, true},
        {"level 15 with the flag clear: the new-hero panel", 1, 15, false, "NewHeroUnlocked", false},
        {"the last level: the end panel", 1, 50, true, "EndPanel", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->SelectLevel(1);
        Step(2);
        ASSERT_TRUE(level());
        level()->id = c.id;
        RemoteConfigController::minLevelShowAd = c.minLevelShowAd;
        GlobalVariable::GameData.ShowNewHeroUnlocked = c.newHeroShown;
        // The cases share the panels and the list of requests, so what the case before left there
        // is cleared before NextLevel runs.
        game->endPanel->Hide();
        game->newHeroUnlocked->Hide();
        interstitials.clear();
        game->NextLevel();
        EXPECT_EQ(interstitials, c.interstitial ? std::vector<std::string>{"next_level"} : std::vector<std::string>{});
        // The test for null has to come first: c.shown is null when a level loads, and building a
        // std::string from null is undefined behaviour.
        EXPECT_EQ(Shown(game->endPanel), c.shown && std::string(c.shown) == "EndPanel");
        EXPECT_EQ(Shown(game->newHeroUnlocked), c.shown && std::string(c.shown) == "NewHeroUnlocked");
        Step(2);
        if (c.shown) {
            EXPECT_EQ(levels->currentLevel->id, c.id) << "nothing else loads";
        } else {
            EXPECT_EQ(Record().CurrentLevelId, c.id + 1);
            // Level c.id + 1 has no file except for 2: otherwise the failed-load path, no level.
            EXPECT_EQ(levels->HasLevel(), c.id + 1 == 2);
        }
    }
    // The flag set by the panel lets the next request go on.
    game->SelectLevel(1);
    Step(2);
    level()->id = 15;
    interstitials.clear();
    game->NextLevel();
    EXPECT_TRUE(GlobalVariable::GameData.ShowNewHeroUnlocked);
    EXPECT_EQ(interstitials, std::vector<std::string>{"next_level"});
}

TEST_F(GameManagerTest, RetryAlwaysAndHomeFromTheRemoteLevelAskForInterstitials) {
    // With the remote level at 5, level 3 separates the two rules: Retry asks for an interstitial
    // regardless, while GoHome from the same level does not.
    RemoteConfigController::minLevelShowAd = 5;
    level()->id = 3;
    game->Retry();
    EXPECT_EQ(interstitials, std::vector<std::string>{"retry"});
    int homes = 0;
    // This world has no home screen, so the manager raises this event instead of opening one.
    // Counting it shows that the way home was taken although no interstitial was asked for.
    game->OnHomeWithoutHomeScreen.Subscribe([&] { ++homes; });
    game->GoHome(false);
    EXPECT_EQ(interstitials, std::vector<std::string>{"retry"}) << "level 3 is below the remote level";
    EXPECT_EQ(homes, 1);
    EXPECT_FALSE(levels->HasLevel());
    game->GoHome(false);  // no level: at once, no interstitial
    EXPECT_EQ(interstitials.size(), 1u);

    Play(1);
    // Exactly the remote level, which is enough for GoHome to ask. The two shots counted next make
    // the reset to 0 visible.
    level()->id = 5;
    Shoot(2);
    game->GoHome(true);
    EXPECT_EQ(interstitials.back(), "go_home");
    EXPECT_EQ(game->shootCount, 0u);
    // The level object needs one more frame before it is really gone; the shot count above is
    // cleared at once.
    Step();
    EXPECT_EQ(LiveLevels(), 0);
}

TEST_F(GameManagerTest, SkipTable) {
    struct Case {
        const char* what;
        int id, currentLevelId;
        int recordedStars;  // -1: no level list yet
        int storedStars, nextLevelId;
        int totalLevels;
    };
    // A skip enters an unplayed level with 0 stars and leaves an existing entry as it is. In the
    // third row totalLevels is 1, so level 1 is already the last one: the record stays at 1 and
    // the end panel opens.
    const Case cases[] = {
        {"before the first win: the list is made", 1, 1, -1, 0, 2, 50},
        {"a recorded level keeps its stars", 1, 1, 3, 3, 2, 50},
        {"not past the last level: the end panel instead", 1, 1, 2, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        Play(1);
        Record().CurrentLevelId = c.currentLevelId;
        // Written after Play, because loading a level leaves the hero's own total here, as the
        // Voltclad test further down shows with 30.
        levels->currentTotalLevels = c.totalLevels;
        if (c.recordedStars >= 0) Record().ListLevelData = std::vector<LevelData>{{c.id, c.recordedStars}};
        const int coins = GlobalVariable::GameData.Coins;
        game->SkipCurrentLevelAndGoToNextLevel();
        ASSERT_TRUE(Record().ListLevelData);
        ASSERT_EQ(Record().ListLevelData->size(), 1u);
        EXPECT_EQ((*Record().ListLevelData)[0].Stars, c.storedStars);
        EXPECT_EQ(GlobalVariable::GameData.Coins, coins) << "a skip pays nothing";
        EXPECT_FALSE(Utils::Util::GetHeroGameData(Hero::Voltclad));
        EXPECT_EQ(Record().CurrentLevelId, c.nextLevelId) << "the next level, never past the last one";
        EXPECT_EQ(Shown(game->endPanel), c.totalLevels == c.id) << "the last level's skip ends the hero's levels";
        EXPECT_EQ(game->loseCount(), 0);
    }
}

TEST_F(GameManagerTest, SkipEndsTheAttemptSoAWaitingCheckCannotWinTheSkippedLevel) {
    engine::GameObject* t = engine::GameObject::Create("LoadingLevel");
    // With this component set, the next level is held back while the old one stays loaded. Only
    // then can a check from the skipped attempt reach its deadline on the old level.
    game->loadingLevel = t->AddComponent<Ui::LoadingLevel>();  // the next level comes 1.65 s later
    const int coins = GlobalVariable::GameData.Coins;
    Shoot();
    Kill(EnemyAt(0));
    Kill(EnemyAt(1));  // a check waits its 2 s
    Step(Frames(1.0));
    game->SkipCurrentLevelAndGoToNextLevel();
    EXPECT_TRUE(game->finishLevel);
    EXPECT_FALSE(aim->active);
    EXPECT_EQ(Record().CurrentLevelId, 2);
    engine::LogCapture log;
    // Counted from the second kill, the skip comes at 1.0 s, the check's deadline at 2.0 s and the
    // new level at 2.65 s. This step ends at 2.5 s, between the last two. The one after it ends at
    // 3.5 s, when level 2 must be loaded.
    Step(Frames(1.5));  // the check's deadline: the skipped level is still loaded
    EXPECT_EQ(Lines(log, "Win"), 0);
    EXPECT_EQ(GlobalVariable::GameData.Coins, coins);
    EXPECT_EQ((*Record().ListLevelData)[0].Stars, 0);
    Step(Frames(1.0));
    ASSERT_TRUE(levels->HasLevel());
    EXPECT_EQ(levels->currentLevel->id, 2);
    EXPECT_EQ(Record().CurrentLevelId, 2) << "advanced once";
}

TEST_F(GameManagerTest, HintPanelOnLevel14OfDuskhandKeepsAimingOffUntilClosed) {
    game->SelectLevel(1);
    // The id is changed on the loaded level, so no level 14 file is needed. The panel and the
    // aiming are expected to change within the same calls, with no frame stepped.
    level()->id = 14;
    game->ShowDoNotKillHostagePanel();
    EXPECT_TRUE(Shown(game->doNotKillHostagePanel));
    EXPECT_FALSE(aim->active);
    game->HideNotKillHostagePanel();
    EXPECT_FALSE(Shown(game->doNotKillHostagePanel));
    EXPECT_TRUE(aim->active);
}

TEST_F(GameManagerTest, StateDumpFollowsTheAttempt) {
    nlohmann::json state;
    WriteLevelState(state);
    EXPECT_EQ(state["level"], (nlohmann::json{{"hero", "Duskhand"}, {"id", 1}, {"maxShoot", 3}, {"minShoot3Stars", 1}}));
    EXPECT_TRUE(state["outcome"].is_null());
    EXPECT_TRUE(state["stars"].is_null());
    // One hero, two enemies and three hostages, written in that order. Index 1 is therefore the
    // first enemy and index 3 the first hostage, which the lines below depend on.
    ASSERT_EQ(state["figures"].size(), 6u);
    EXPECT_EQ(state["figures"][0]["kind"], "hero");
    EXPECT_EQ(state["figures"][1]["kind"], "enemy");
    EXPECT_EQ(state["figures"][3]["kind"], "hostage");
    EXPECT_NEAR(state["figures"][1]["position"][0].get<double>(), 3.0, 1e-5);
    Shoot();
    Kill(EnemyAt(0));
    Kill(EnemyAt(1));
    Step(Frames(2.0));
    WriteLevelState(state);
    EXPECT_EQ(state["shootCount"], 1);
    EXPECT_EQ(state["enemyDieCount"], 2);
    EXPECT_EQ(state["finishLevel"], true);
    EXPECT_EQ(state["outcome"], "win");
    EXPECT_EQ(state["stars"], 3);
    EXPECT_EQ(state["figures"][1]["isDead"], true);
    // The same json object is passed again on purpose: with the level gone, the dump must
    // overwrite the old level and figures and leave nothing of them behind. No frame is stepped,
    // so a level on its way out must already count as absent.
    levels->DestroyLevel();
    WriteLevelState(state);
    EXPECT_TRUE(state["level"].is_null());
    EXPECT_TRUE(state["figures"].empty());
}

// Voltclad's last level: the continue-with-old-hero panel once, in the first session only; the win
// turns the hero to its heading.
class VoltcladRulesTest : public RulesWorld {
protected:
    // The second hero's record is added by hand, as if unlocked and standing on level 30, so the
    // tests need no earlier win with Duskhand. SelectedHero must be set before Play, which loads
    // the selected hero's level.
    void SetUp() override {
        RulesWorld::SetUp();
        HeroGameData volt;
        volt.Hero = Hero::Voltclad;
        volt.IsUnlock = true;
        volt.CurrentLevelId = 30;
        volt.UnlockedSkins = std::vector<int32_t>{0};
        GlobalVariable::GameData.ListHeroGameData->push_back(volt);
        GlobalVariable::GameData.SelectedHero = Hero::Voltclad;
        GlobalVariable::GameData.ShowNewHeroUnlocked = true;
    }
    void TearDown() override {
        // A static pointer outlives the test. It is cleared before the base takes the world down,
        // so the next test does not start with a pointer to this test's hero.
        Characters::Voltclad::Instance = nullptr;
        RulesWorld::TearDown();
    }
};

TEST_F(VoltcladRulesTest, AfterTheLastLevelTheContinuePanelShowsOnceInTheFirstSession) {
    struct Case {
        const char* what;
        bool firstSession, shownBefore;
        const char* shown;
    };
    const Case cases[] = {
        {"first session, not shown yet", true, false, "ContinueOldHero"},
        {"first session, shown already", true, true, "EndPanel"},
        {"a later session", false, false, "EndPanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Play(30), nullptr);
        ASSERT_TRUE(dynamic_cast<Characters::Voltclad*>(levels->currentHero.Get()));
        EXPECT_EQ(levels->currentTotalLevels, 30);
        // Two separate states: the list exists because the level was searched, and it is empty
        // because nothing was found. A list that was never made would fail the first check.
        EXPECT_TRUE(levels->destructibleCubes) << "collected for a Voltclad level, none here";
        EXPECT_TRUE(levels->destructibleCubes->empty());
        GlobalVariable::IsFirstSession = c.firstSession;
        // Despite its name, this flag means that the panel has been shown already: false lets it
        // open, and true sends the player to the end panel.
        GlobalVariable::GameData.ShowContinueHero = c.shownBefore;
        game->endPanel->Hide();
        game->continueOldHero->Hide();
        interstitials.clear();
        game->NextLevel();
        EXPECT_EQ(Shown(game->continueOldHero), std::string(c.shown) == "ContinueOldHero");
        EXPECT_EQ(Shown(game->endPanel), std::string(c.shown) == "EndPanel");
        EXPECT_EQ(GlobalVariable::GameData.ShowContinueHero, c.shownBefore || std::string(c.shown) == "ContinueOldHero");
        EXPECT_EQ(interstitials.empty(), std::string(c.shown) == "ContinueOldHero") << "the panel comes before any interstitial";
        if (std::string(c.shown) == "ContinueOldHero") {
            nlohmann::json saved;
            // Read back from the store and not from memory, with no frame stepped since NextLevel.
            // The panel would come up a second time after a restart if the flag were not written
            // in that same call.
            ASSERT_TRUE(engine::SaveStore::Load("gameData", saved));
            EXPECT_EQ(saved["ShowContinueHero"], true) << "saved at once";
        }
        Step(2);
        EXPECT_EQ(levels->currentLevel->id, 30) << "nothing else loads";
    }
}

TEST_F(VoltcladRulesTest, TheCubesOfAVoltcladLevelAreCollectedAndADuskhandLevelLeavesThem) {
    // The cube template's meshes and collider, the rocket's trail, sprite and explosion.
    engine::RegisterRenderComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterAnimComponents();
    engine::LogCapture log;
    ASSERT_NE(Play(29), nullptr);
    // The level is built from its file, and a component type that is not registered could show up
    // only as a logged error. Any such line fails the test here, with its text, before the cubes
    // are counted.
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    ASSERT_TRUE(levels->destructibleCubes);
    ASSERT_EQ(levels->destructibleCubes->size(), 2u);
    EXPECT_EQ((*levels->destructibleCubes)[0]->gameObject->name, "WallA");
    EXPECT_TRUE((*levels->destructibleCubes)[0]->gameObject->activeInHierarchy()) << "the live copy's, not the kept one's";
    ASSERT_EQ(aim->weapons().size(), 2u);
    EXPECT_TRUE(dynamic_cast<Weapons::Rocket*>(aim->weapons()[0].Get())) << "the pool holds rockets";

    // A restart collects the fresh copy's cubes.
    engine::Ref<Clipper::DestructibleCube> before = (*levels->destructibleCubes)[0];
    levels->Retry();
    Step();
    EXPECT_FALSE(before);
    ASSERT_EQ(levels->destructibleCubes->size(), 2u);
    EXPECT_TRUE((*levels->destructibleCubes)[0]);

    // A Duskhand level does not touch the list.
    GlobalVariable::GameData.SelectedHero = Hero::Duskhand;
    ASSERT_NE(Play(2), nullptr);
    ASSERT_TRUE(levels->destructibleCubes);
    // Only the size is checked: the entries come from the level before, and nothing here says that
    // they still refer to living cubes.
    EXPECT_EQ(levels->destructibleCubes->size(), 2u);
}

TEST_F(VoltcladRulesTest, AWinMakesVoltcladHappyAndTurnsIt) {
    ASSERT_NE(Play(30), nullptr);
    auto* hero = dynamic_cast<Characters::Voltclad*>(levels->currentHero.Get());
    ASSERT_TRUE(hero);
    game->AddShootCount();
    Kill(EnemyAt(0));
    // One kill is enough, since this level has a single enemy. The win falls on the deadline
    // frame, and the one extra frame gives the hero time to turn.
    Step(Frames(2.0) + 1);
    ASSERT_STREQ(game->outcome(), "win");
    EXPECT_NEAR(hero->transform->eulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(Record().CurrentLevelId, 30) << "the last level stays the current one";
}

// The command-line harness on the real main scene: the play part is wired, the level is selected, and
// going home without a home screen plays the hero's current level again.
class LevelHarnessTest : public RulesWorld {
protected:
    void SetUp() override {
        RulesWorld::SetUp();
        // The base SetUp has already built a small test world. It is dropped here, so that the
        // managers found through their Instance pointers are the main scene's own.
        engine::SceneManager::ResetAll();  // the harness brings its own scene
        engine::Resources::SetRoots({kFixtures, GAME_ASSETS_DIR, GAME_GENERATED_DIR});  // as the game sets them
        // A static local is initialised once per process, so the types are registered a single
        // time although SetUp runs before each test of this fixture.
        static const bool registered = [] {
            RegisterGameTypes();  // everything the main scene may name, as the game registers it
            return true;
        }();
        (void)registered;
    }
};

TEST_F(LevelHarnessTest, PlaysTheLevelInTheMainScene) {
    engine::LogCapture log;
    // Set to the other hero first, so that the expectation after Start proves that the harness
    // itself changes the selection.
    GlobalVariable::GameData.SelectedHero = Hero::Voltclad;
    LevelHarness::Start(Hero::Duskhand, 2);
    EXPECT_EQ(GlobalVariable::GameData.SelectedHero, Hero::Duskhand);
    EXPECT_TRUE(GlobalVariable::IsFirstSession) << "a new record's first touch";
    Manager::GameManager* gm = Manager::GameManager::Instance.Get();
    // Everything up to the error check is read before the first frame, so these references must be
    // wired by the scene itself. The level is only looked for after two steps.
    ASSERT_NE(gm, nullptr);
    EXPECT_TRUE(gm->finishGamePanel);
    EXPECT_TRUE(gm->inGamePanel);
    EXPECT_TRUE(gm->settingPanel);
    EXPECT_TRUE(gm->endPanel);
    EXPECT_TRUE(gm->doNotKillHostagePanel);
    EXPECT_TRUE(gm->newHeroUnlocked);
    EXPECT_TRUE(gm->continueOldHero);
    EXPECT_TRUE(gm->sniperRiflePanel);
    EXPECT_TRUE(gm->loadingLevel);
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    Step(2);
    Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
    ASSERT_TRUE(lm && lm->HasLevel());
    EXPECT_EQ(lm->currentLevel->id, 2);
    ASSERT_TRUE(AimController::Instance);
    EXPECT_TRUE(AimController::Instance->active);
    EXPECT_EQ(AimController::Instance->weapons().size(), 2u);
    EXPECT_TRUE(gm->inGamePanel->gameObject->activeSelf());

    // The main scene has a home screen: going home opens it and the level goes.
    Manager::HomeManager* home = Manager::HomeManager::Instance.Get();
    ASSERT_NE(home, nullptr);
    gm->GoHome(false);
    Step(3);
    EXPECT_FALSE(lm->HasLevel());
    EXPECT_TRUE(home->gameObject->activeSelf());
    EXPECT_TRUE(home->homePanel && home->homePanel->activeInHierarchy());
}

// A level that cannot be built (a next level, a list cell, a hero's current level whose file cannot be
// read) takes the player back to the home screen; the record stays as it is. The broken files lie in an
// overlay folder in front of the shipped ones, as the game's --assets overlay would.
TEST_F(LevelHarnessTest, AFailedLoadReturnsToTheHomeScreenForEveryHero) {
    struct Case {
        const char* what;
        Hero hero;
        int from;  // the level played first (0: start at the home screen)
        std::function<void(Manager::GameManager*, Manager::HomeManager*)> ask;
    };
    const int duskGap = 3, voltGap = 2;
    // The process id in the name keeps test programs running at the same time from writing to, or
    // deleting, each other's folder.
    const std::filesystem::path overlay = std::filesystem::temp_directory_path() /
                                          ("failed-load-" + std::to_string(::getpid()));
    for (const char* hero : {"Duskhand", "Voltclad"}) {
        std::filesystem::create_directories(overlay / "Levels" / hero);
        // The file exists but its JSON breaks off, so it is found and then fails to parse. Level 3
        // of Duskhand and level 2 of Voltclad are the broken ones, chosen by the first letter of
        // the hero's name.
        std::ofstream(overlay / "Levels" / hero / ("Level" + std::to_string(hero[0] == 'D' ? duskGap : voltGap) + ".json"))
            << "{ \"name\": \"Level\", broken";
    }
    // The destructor also runs when an ASSERT leaves the test early. It puts the usual roots back
    // and empties the cache before it deletes the folder, so later tests neither search the
    // overlay nor get a broken level from the cache.
    struct RemoveOverlay {
        std::filesystem::path dir;
        ~RemoveOverlay() {
            engine::Resources::SetRoots({kFixtures, GAME_ASSETS_DIR, GAME_GENERATED_DIR});
            engine::Resources::ClearCache();
            std::filesystem::remove_all(dir);
        }
    } removeOverlay{overlay};
    engine::Resources::SetRoots({overlay.string(), kFixtures, GAME_ASSETS_DIR, GAME_GENERATED_DIR});
    // Needed after the change of roots: a level file cached by an earlier test would otherwise be
    // used in place of the broken one.
    engine::Resources::ClearCache();
    // Four ways to ask for a broken level. The first plays level 2, so that NextLevel runs into
    // level 3. The others begin at the home screen and ask through the level list, the play
    // button's path or SelectLevel.
    const Case cases[] = {
        {"next into a Duskhand level that cannot be read", Hero::Duskhand, duskGap - 1,
         [](Manager::GameManager* gm, Manager::HomeManager*) { gm->NextLevel(); }},
        {"a level-list cell whose file cannot be read", Hero::Duskhand, 0,
         [duskGap](Manager::GameManager*, Manager::HomeManager* home) { home->PlayGameFromLevelPanel(duskGap); }},
        {"play with Voltclad on a level that cannot be read", Hero::Voltclad, 0,
         [](Manager::GameManager*, Manager::HomeManager* home) {
             home->SetCurrentHeroPreview(Hero::Voltclad);
             home->PlayGame();
         }},
        {"Voltclad's level selected directly", Hero::Voltclad, 0,
         [voltGap](Manager::GameManager* gm, Manager::HomeManager*) { gm->SelectLevel(voltGap); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::SceneManager::ResetAll();
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        GlobalVariable::GameData.ShowNewHeroUnlocked = true;
        HeroGameData volt;
        volt.Hero = Hero::Voltclad;
        volt.IsUnlock = true;
        // PlayGame starts the hero's current level, so the record has to point at the broken one
        // for the third case to reach it.
        volt.CurrentLevelId = voltGap;
        volt.UnlockedSkins = std::vector<int32_t>{0};
        GlobalVariable::GameData.ListHeroGameData->push_back(volt);
        LevelHarness::Start(c.hero, c.from > 0 ? c.from : 1);
        Step(3);
        Manager::GameManager* gm = Manager::GameManager::Instance.Get();
        Manager::HomeManager* home = Manager::HomeManager::Instance.Get();
        Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
        ASSERT_TRUE(gm && home && lm);
        if (c.from == 0) {
            // The harness always starts a level, so a case that should begin at the home screen
            // plays level 1 first and then goes home, with a few frames for the change.
            gm->GoHome(false);
            Step(3);
            ASSERT_TRUE(home->homePanel->activeInHierarchy());
        } else {
            ASSERT_TRUE(lm->HasLevel());
        }
        const nlohmann::json before = GameDataJson::ToJson(GlobalVariable::GameData);
        engine::LogCapture log;
        c.ask(gm, home);
        // Long enough for the loading screen's delay of 1.65 s, the failed load and the return to
        // the home screen.
        Step(Frames(4.0));
        // Exactly one failure line: the way back home must not try to load the level again.
        EXPECT_EQ(log.Count(engine::LogLevel::Log, "LevelManager.SetUp: Load level fail"), 1);
        EXPECT_FALSE(lm->HasLevel());
        EXPECT_TRUE(home->gameObject->activeSelf());
        EXPECT_TRUE(home->homePanel && home->homePanel->activeInHierarchy()) << "back on the home screen";
        EXPECT_FALSE(gm->inGamePanel->gameObject->activeSelf());
        EXPECT_FALSE(gm->finishGamePanel->gameObject->activeSelf());
        EXPECT_TRUE(AimController::Instance->weapons().empty());
        // The record is kept: the progress and the stars as they were; only the level asked for is noted.
        nlohmann::json after = GameDataJson::ToJson(GlobalVariable::GameData);
        EXPECT_EQ(after["ListHeroGameData"].size(), before["ListHeroGameData"].size());
        for (size_t i = 0; i < after["ListHeroGameData"].size(); ++i)
            EXPECT_EQ(after["ListHeroGameData"][i]["ListLevelData"], before["ListHeroGameData"][i]["ListLevelData"]);
        EXPECT_EQ(after["Coins"], before["Coins"]);
    }
}

// Runs without a fixture, since parsing needs neither a scene nor game data.
TEST(LevelHarnessParse, AcceptsHeroColonLevelOnly) {
    Hero hero{};
    int level = 0;
    std::string error;
    EXPECT_TRUE(LevelHarness::Parse("Duskhand:3", hero, level, error));
    EXPECT_EQ(hero, Hero::Duskhand);
    EXPECT_EQ(level, 3);
    // The hero's name must match in upper and lower case, the level must be at least 1, and the
    // whole rest must be a number, so 3a is refused and not read as 3.
    for (const char* bad : {"Nobody:3", "duskhand:3", "Duskhand", "Duskhand:", "Duskhand:0", "Duskhand:x", "Duskhand:3a", ":3"}) {
        // The string is reused by all the inputs, so it is emptied first; otherwise a message left
        // from the previous one could hide a missing message. The message must quote the refused
        // text and fit on one line.
        error.clear();
        EXPECT_FALSE(LevelHarness::Parse(bad, hero, level, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace rulestest
