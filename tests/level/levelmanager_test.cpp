// The level manager: loading a level a frame after it is asked for, the kept copy and the restart from
// it in the same frame, the help-me signs, leaving, and the faults a level file or a hurried caller can
// bring (a second request while a load waits, a file that fails its checks).
#include <gtest/gtest.h>

#include "level/fixtures/rules/RulesWorld.h"

namespace rulestest {
namespace {

using testing_support::Step;

class LevelManagerTest : public RulesWorld {};

TEST_F(LevelManagerTest, LoadsOneFrameLaterWithTheRequestedIdAndAimsOneFrameAfterThat) {
    EXPECT_EQ(levels->currentTotalLevels, 50);
    game->SelectLevel(1);
    EXPECT_FALSE(levels->currentLevel);
    Step();
    Level* level = levels->currentLevel.Get();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->id, 1) << "the file's own id (99) is ignored";
    EXPECT_EQ(level->maxShoot, 3);
    EXPECT_EQ(level->gameObject->transform->parent(), levels->transform);
    EXPECT_FALSE(aim->active) << "aiming is held for one frame after the load";
    Step();
    EXPECT_TRUE(aim->active);

    // The kept copy is switched off inside the level; the live copy is its clone beside it.
    auto containers = level->GetComponentsInChildren<DynamicObjects>(true);
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_FALSE(containers[0]->gameObject->activeSelf());
    EXPECT_EQ(containers[1], levels->currentDynamicObjects.Get());
    EXPECT_TRUE(containers[1]->gameObject->activeInHierarchy());
    ASSERT_TRUE(levels->currentHero);
    EXPECT_EQ(levels->currentHero->gameObject->transform->parent(), containers[1]->transform);
    EXPECT_EQ(levels->currentEnemies.size(), 2u);
    EXPECT_EQ(levels->currentHostages.size(), 3u);
    EXPECT_EQ(aim->weapons().size(), 3u) << "one projectile per shot";
    // The kept copy's figures never start.
    for (auto* enemy : containers[0]->GetComponentsInChildren<Characters::Enemy>(true)) EXPECT_FALSE(enemy->started());
}

TEST_F(LevelManagerTest, HelpMeSignsArePlacedByTheHostagesFacing) {
    Play(1);
    ASSERT_EQ(levels->currentHostages.size(), 3u);
    struct Case {
        const char* name;
        engine::Vector3 position;
        float yaw;
    };
    const Case cases[] = {{"HostageBack", {0.03f, 0.3f, 0.5f}, 180}, {"HostageFront", {-0.03f, 0.3f, 0.5f}, 0},
                          {"HostageSide", {0.5f, 1.5f, 0.25f}, 0}};  // the sign template's own placement
    for (size_t i = 0; i < 3; ++i) {
        Characters::Hostage* h = HostageAt(i);
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(h->gameObject->name, cases[i].name);
        ASSERT_TRUE(h->helpMeSprite);
        engine::GameObject* sign = h->helpMeSprite.Get();
        EXPECT_EQ(sign->transform->parent(), h->transform);
        const engine::Vector3 p = sign->transform->localPosition();
        EXPECT_NEAR(p.x, cases[i].position.x, 1e-5);
        EXPECT_NEAR(p.y, cases[i].position.y, 1e-5);
        EXPECT_NEAR(p.z, cases[i].position.z, 1e-5);
        EXPECT_NEAR(sign->transform->localEulerAngles().y, cases[i].yaw, 1e-3);
    }
    EXPECT_NEAR(HostageAt(2)->helpMeSprite->transform->localEulerAngles().z, 10.0f, 1e-3) << "template rotation kept at 90 degrees";
    levels->ClearHostageHelpMeText(HostageAt(0));
    EXPECT_FALSE(HostageAt(0)->helpMeSprite->activeSelf());
}

TEST_F(LevelManagerTest, SelectingTheLoadedLevelRestartsFromTheKeptCopyInTheSameFrame) {
    Level* level = Play(1);
    ASSERT_NE(level, nullptr);
    Characters::Enemy* oldEnemy = EnemyAt(0);
    Kill(oldEnemy);
    oldEnemy->transform->SetPosition({9, 9, 0});
    level->maxShoot = 8;  // the add-shots reward's raise carries over a restart
    game->finishLevel = true;
    aim->active = false;
    engine::GameObject* oldLive = levels->currentDynamicObjects->gameObject;

    engine::LogCapture log;
    game->SelectLevel(1);
    // No frame has passed.
    EXPECT_EQ(levels->currentLevel.Get(), level);
    EXPECT_TRUE(oldLive->destroyRequested());
    EXPECT_NE(levels->currentDynamicObjects->gameObject, oldLive);
    EXPECT_TRUE(aim->active);
    EXPECT_FALSE(game->finishLevel);
    ASSERT_EQ(levels->currentEnemies.size(), 2u);
    EXPECT_NE(EnemyAt(0), oldEnemy);
    EXPECT_FALSE(EnemyAt(0)->isDead);
    EXPECT_NEAR(EnemyAt(0)->transform->position().x, 3.0f, 1e-5) << "authored position, not the moved one";
    EXPECT_EQ(aim->weapons().size(), 8u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    Step();
    EXPECT_EQ(LiveLevels(), 1);
    EXPECT_EQ(level->GetComponentsInChildren<DynamicObjects>(true).size(), 2u) << "the old live copy is gone";
}

TEST_F(LevelManagerTest, SecondSetUpWhileALoadWaitsLeavesOnlyTheLatestLevel) {
    Play(1);
    // Same frame: another level, then back to the one on its way out.
    game->SelectLevel(2);
    game->SelectLevel(1);
    Step(3);
    EXPECT_EQ(LiveLevels(), 1);
    ASSERT_TRUE(levels->currentLevel);
    EXPECT_EQ(levels->currentLevel->id, 1);
    EXPECT_EQ(levels->currentLevel->gameObject->name, "Level1");
    EXPECT_EQ(levels->currentEnemies.size(), 2u);

    // Two new levels in one frame.
    game->SelectLevel(2);
    game->SelectLevel(2);
    Step(3);
    EXPECT_EQ(LiveLevels(), 1);
    EXPECT_EQ(levels->currentLevel->gameObject->name, "Level2");
}

TEST_F(LevelManagerTest, LeavingWhileALoadWaitsBringsNoLevelBack) {
    Play(1);
    game->SelectLevel(2);
    levels->DestroyLevel();
    Step(3);
    EXPECT_EQ(LiveLevels(), 0);
    EXPECT_FALSE(levels->currentLevel);
    EXPECT_FALSE(levels->HasCharacterLists());
}

TEST_F(LevelManagerTest, DestroyLevelClearsEverythingButTheTotals) {
    Play(1);
    std::vector<engine::Ref<engine::GameObject>> signs;
    for (auto& h : levels->currentHostages) signs.emplace_back(h->helpMeSprite.Get());
    levels->DestroyLevel();
    EXPECT_FALSE(levels->currentLevel);
    EXPECT_FALSE(levels->currentHero);
    EXPECT_TRUE(levels->currentEnemies.empty());
    EXPECT_TRUE(levels->currentHostages.empty());
    EXPECT_TRUE(aim->weapons().empty());
    EXPECT_EQ(levels->currentTotalLevels, 50);
    Step();
    EXPECT_EQ(LiveLevels(), 0);
    for (auto& s : signs) EXPECT_FALSE(s);
    levels->DestroyLevel();  // nothing loaded: only clears
    levels->Retry();         // nothing to restart: a log line, no fault
}

TEST_F(LevelManagerTest, TotalLevelsByHero) {
    EXPECT_EQ(levels->GetCurrentTotalLevels(Hero::Duskhand), 50);
    EXPECT_EQ(levels->GetCurrentTotalLevels(Hero::Voltclad), 30);
    EXPECT_EQ(levels->GetCurrentTotalLevels(Hero::Loomstrider), 50);
    EXPECT_THROW(levels->GetCurrentTotalLevels(static_cast<Hero>(7)), std::out_of_range);
}

// A level file that cannot be played: one error line naming the file, then, a frame later, the
// failed-load line; no level, and the next request loads normally.
TEST_F(LevelManagerTest, FaultyLevelFilesTakeTheFailedLoadPath) {
    struct Case {
        Hero hero;
        int level;
        const char* inError;
    };
    const Case cases[] = {
        {Hero::Duskhand, 90, "no Level component"},
        {Hero::Duskhand, 91, "2 active DynamicObjects"},
        {Hero::Duskhand, 92, "0 hero figures"},
        {Hero::Duskhand, 93, "maxShoot is 0"},
        {Hero::Duskhand, 94, "#missing"},
        {Hero::Duskhand, 95, "NoSuchTag"},
        {Hero::Duskhand, 96, "NoSuchComponent"},
        {Hero::Duskhand, 97, "2 hero figures"},
        {Hero::Duskhand, 98, "not valid JSON"},
        {Hero::Duskhand, 500, "Level500.json: not found"},
        {Hero::Voltclad, 1, "Voltclad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.hero) + " " + std::to_string(c.level));
        Play(1);
        engine::LogCapture log;
        levels->SetUp(c.hero, c.level);
        Step();
        EXPECT_EQ(log.Count(engine::LogLevel::Log, "LevelManager.SetUp: Load level fail"), 0);
        Step();
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, c.inError), 1);
        if (c.level != 500) {
            EXPECT_EQ(log.Count(engine::LogLevel::Error, "Level" + std::to_string(c.level) + ".json"), 1);
        }
        EXPECT_EQ(log.Count(engine::LogLevel::Log, "LevelManager.SetUp: Load level fail"), 1);
        EXPECT_EQ(LiveLevels(), 0);
        EXPECT_FALSE(levels->HasLevel());
    }
    Play(2);
    EXPECT_EQ(LiveLevels(), 1);
}

}  // namespace
}  // namespace rulestest
