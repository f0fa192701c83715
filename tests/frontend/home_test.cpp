// The home screen on the real main scene, loaded as the game loads it (asynchronously, activated at the
// end of a frame) and stepped frame by frame: the start-up that snaps the selected hero's carousel to
// its saved skin and ends the loading screen, browsing the three heroes, which skins count as owned,
// buying with coins or a rewarded advertisement, rifle shots, play through the level transition, the
// level lists, the settings button and the one-time next-arrow highlight.
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/CoreRegistry.h"
#include "core/DateTime.h"
#include "core/GameDataJson.h"
#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Tags.h"
#include "engine/storage/SaveStore.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Ui.h"
#include "game/Registration.h"
#include "frontend/LoadingManager.h"
#include "frontend/RegisterCarousel.h"
#include "frontend/RegisterHome.h"
#include "frontend/RegisterLoading.h"
#include "frontend/RegisterPanels.h"
#include "frontend/RegisterPreviews.h"
#include "frontend/RegisterWidgets.h"
#include "frontend/home/HeroPreview.h"
#include "frontend/home/HomeManager.h"
#include "frontend/home/LevelPanel.h"
#include "frontend/home/SkinItem.h"
#include "frontend/home/SwipeMenu.h"
#include "frontend/panels/SettingPanel.h"
#include "frontend/widgets/HighLightButton.h"
#include "level/BgManager.h"
#include "level/CharacterManager.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/RegisterBackground.h"
#include "level/RegisterFigures.h"
#include "level/RegisterRules.h"
#include "level/RegisterWeapons.h"
#include "services/AdsUtility.h"
#include "services/ServicesTestSupport.h"

namespace hometest {
namespace {

using Manager::HomeManager;
using servicestest::json;
using testing_support::kDt;
using testing_support::Step;

// Builds one hero's record. Levels 1 to the given count are entered as finished with a 3 each, and
// the current level is the one after them: a count of 2 gives entries 1 and 2 and current level 3.
// With a count of 0 the level list is left as the record's default and the current level is 1. A
// skins argument of nullopt means a record with no list, which is not the same case as an empty
// list.
HeroGameData Record(::Hero hero, bool unlocked, int32_t skin, std::optional<std::vector<int32_t>> skins, int32_t levels = 0) {
    HeroGameData r;
    r.Hero = hero;
    r.IsUnlock = unlocked;
    r.CurrentSkinId = skin;
    r.UnlockedSkins = std::move(skins);
    if (levels > 0) {
        // The list has to be created before the loop, which reaches into it with an arrow and
        // would have nothing to push into.
        r.ListLevelData.emplace();
        for (int32_t i = 1; i <= levels; ++i) r.ListLevelData->push_back(LevelData{i, 3});
    }
    r.CurrentLevelId = levels + 1;
    return r;
}

// Loads the real main scene for each case with physics, tweens, animation, input and a silent
// audio backend installed. A test builds a record with Record and Player, hands it to OpenMain,
// presses buttons through Click or ClickObject, steps frames and then compares the screen, the
// record in memory and the stored save. Tests that loop over cases reset the scenes themselves
// between two cases; TearDown does it after the last.
class HomeTest : public servicestest::ServicesTest {
protected:
    // The base fixture goes first, and the resource roots are remembered before they are replaced
    // so that TearDown can put them back. Types are registered here because OpenMain can only
    // build the scene's components from registered ones. The player's record set at the end is a
    // default that OpenMain overwrites.
    void SetUp() override {
        ServicesTest::SetUp();
        savedRoots_ = engine::Resources::Roots();
        // The fixture folder only adds a carousel whose cells failed to load (for one case).
        engine::Resources::SetRoots({GAME_ASSETS_DIR, GAME_GENERATED_DIR});
        engine::Resources::ClearCache();
        engine::Ui::Reset();
        RegisterGameTypes();  // every type the main scene may name, as the game registers them
        engine::Physics::Reset();
        engine::Physics::Install();
        engine::Tweens::Install();
        engine::Anim::Install();
        // Nothing is heard, but this backend keeps the list of clips played, which Plays searches.
        audio_ = engine::Audio::InstallNull();
        engine::Input::Reset();
        engine::Input::Install();
        engine::Ui::Install();
        // Tests run as a later session unless they say otherwise; the highlight test sets this
        // before it opens the scene.
        GlobalVariable::IsFirstSession = false;
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
    }
    // Undoes SetUp for the next test. The scenes go first, while the systems their objects may use
    // on destruction are still installed, and the base fixture goes last. The managers' static
    // instances are cleared by hand so that no later test can pick up one from this scene.
    void TearDown() override {
        engine::SceneManager::ResetAll();
        Manager::BgManager::HomeScreenSource = nullptr;
        HomeManager::Instance = nullptr;
        Manager::BgManager::Instance = nullptr;
        Manager::GameManager::Instance = nullptr;
        Manager::LevelManager::Instance = nullptr;
        Manager::CharacterManager::Instance = nullptr;
        engine::Tweens::Reset();
        engine::Anim::Reset();
        engine::Physics::Reset();
        engine::Ui::Reset();
        engine::Input::Uninstall();
        engine::Input::Reset();
        engine::Audio::Shutdown();
        engine::Resources::SetRoots(savedRoots_);
        engine::Resources::ClearCache();
        GlobalVariable::IsFirstSession = false;
        GlobalVariable::GameData = ::GameData();
        ServicesTest::TearDown();
    }

    // The record a player of these tests has: Duskhand's record first, then any other.
    static GameData Player(std::vector<HeroGameData> heroes, ::Hero selected = ::Hero::Duskhand, int32_t coins = 2000) {
        // Starts from the default data, so fields a test does not name, such as the rifle shots
        // and the highlight flag, have the values of a new game.
        GameData g = Utils::Util::CreateDefaultGameData();
        g.ListHeroGameData = std::move(heroes);
        g.SelectedHero = selected;
        g.Coins = coins;
        return g;
    }

    // "Main" loaded as the loading screen loads it; returns once the scene has been activated (at the
    // end of the last frame stepped), before the next frame's task head. `eachFrame` runs after every
    // later frame until the home screen's start has finished.
    HomeManager* OpenMain(const GameData& record, const std::function<void(HomeManager*)>& eachFrame = nullptr) {
        GlobalVariable::GameData = record;
        auto op = engine::SceneManager::LoadSceneAsync("Main");
        // Both waits in this function are bounded, so a load or a start that never finishes fails
        // the test instead of hanging it.
        for (int i = 0; i < 10 && !op->isDone(); ++i) Step();
        // The checks here are EXPECT ones because an ASSERT can only leave a function that returns
        // nothing. Callers therefore test the returned manager for null themselves.
        EXPECT_TRUE(op->isDone() && !op->failed());
        HomeManager* home = HomeManager::Instance.Get();
        EXPECT_NE(home, nullptr);
        if (!home) return nullptr;
        // The callback runs after each step, including the one in which the start finishes, so it
        // sees the state at the end of a frame. If the start has already finished on activation,
        // the callback never runs.
        for (int i = 0; i < 200 && !home->startFinished(); ++i) {
            Step();
            if (eachFrame) eachFrame(home);
        }
        EXPECT_TRUE(home->startFinished());
        return home;
    }

    // Calls the button's click handler directly, without a pointer position or a hit test, so it
    // does not show that the button can be reached on the screen. A failed ASSERT leaves only this
    // helper; the test that called it goes on.
    static void Click(engine::Button* b) {
        ASSERT_NE(b, nullptr);
        engine::PointerEventData e;
        b->OnPointerClick(e);
    }
    // For arrows held as plain objects. The button must be on the object itself, not on a child;
    // without one, Click reports the failure.
    static void ClickObject(engine::GameObject* g) {
        ASSERT_NE(g, nullptr);
        Click(g->GetComponent<engine::Button>());
    }
    // Looks at the whole chain of parents, so a button that is switched on inside a hidden panel
    // counts as not shown. A null pointer counts as not shown too.
    static bool Shown(const engine::Component* c) { return c && c->gameObject->activeInHierarchy(); }
    static bool Shown(const engine::GameObject* g) { return g && g->activeInHierarchy(); }
    static int32_t Chosen(const HomeManager* home, ::Hero hero) { return home->_currentSkinIds[static_cast<size_t>(hero)]; }
    static ::Hero Previewed(const HomeManager* home) { return home->currentHeroPreview->hero; }
    // The one switched-on backdrop, as "Duskhand_2", or "" when every backdrop is off.
    static std::string Backdrop() {
        const Manager::BgManager* bg = Manager::BgManager::Instance.Get();
        // A missing background manager gives a text that no case expects, so it cannot pass for
        // the "every backdrop off" case.
        if (!bg) return "?";
        std::string on;
        // Joins names with a plus sign, so if an old backdrop stayed on beside the new one the
        // result would be something like "Duskhand_0+Duskhand_2" and the comparison would fail.
        auto look = [&](const engine::Ref<engine::GameObject>& g) {
            if (g && g->activeSelf()) on += (on.empty() ? "" : "+") + g->name;
        };
        for (const auto& g : bg->duskhandBG) look(g);
        for (const auto& g : bg->voltcladBG) look(g);
        look(bg->loomstriderBG);
        return on;
    }
    // Reads the store, not the data in memory, so a difference between the two shows whether a
    // change has been saved. Nothing stored gives nullopt, and callers that dereference the result
    // rely on a save having happened.
    static std::optional<json> Saved() {
        json j;
        if (!engine::SaveStore::Load(Utils::Util::GameDataKey, j)) return std::nullopt;
        return j;
    }
    // The stored record of one hero. Both "nothing saved" and "no record for this hero" come back
    // as a JSON null.
    static json SavedHero(::Hero hero) {
        const std::optional<json> j = Saved();
        if (!j) return nullptr;
        for (const json& h : (*j)["ListHeroGameData"])
            if (h["Hero"] == static_cast<int>(hero)) return h;
        return nullptr;
    }
    // Counts from SetUp on, over all cases of a looping test, so a test takes the number before an
    // action and compares it afterwards. Each comparison adds 0 or 1.
    int Plays(const std::string& clipFragment) const {
        int n = 0;
        for (const auto& r : audio_->plays()) n += r.clip.find(clipFragment) != std::string::npos;
        return n;
    }
    // A rewarded advertisement that is ready, pays after 1 s and closes itself after 2 s.
    void ReadyRewarded() {
        UseAds({{"adUnits", {{"rewarded", {{"rewardAfter", 1.0}, {"duration", 2.0}}}}}});
        StartAds();
        ASSERT_TRUE(AdsUtility::IsRewardedAdsReady());
    }

    std::vector<std::string> savedRoots_;
    // Borrowed from the audio system and usable only between SetUp and the shutdown in TearDown.
    engine::NullAudioBackend* audio_ = nullptr;
};

// ---------------------------------------------------------------- start

// The carousel's first per-frame pass, were it to run before the snap, would report cell 0 and save it
// over the saved skin; the start's readiness test must come first.
TEST_F(HomeTest, TheSavedSkinSurvivesTheStartAndTheCarouselRestsOnIt) {
    // When the selected hero has a record it must be the last in the list, since the loop reads
    // the expected skin from there.
    struct Case {
        const char* name;
        ::Hero selected;
        std::vector<HeroGameData> heroes;
        int32_t restsOn;       // the selected hero's carousel, at the end
        const char* backdrop;  // at the end
    };
    const Case cases[] = {
        {"Duskhand skin 2", ::Hero::Duskhand, {Record(::Hero::Duskhand, true, 2, std::vector<int32_t>{0, 2})}, 2, "Duskhand_2"},
        {"Voltclad skin 3",
         ::Hero::Voltclad,
         {Record(::Hero::Duskhand, true, 1, std::vector<int32_t>{0, 1}), Record(::Hero::Voltclad, true, 3, std::vector<int32_t>{0, 3})},
         3,
         "Voltclad_3"},
        // A selected Voltclad without a record (a damaged save): waited for, but not snapped.
        {"Voltclad without record", ::Hero::Voltclad, {Record(::Hero::Duskhand, true, 1, std::vector<int32_t>{0, 1})}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameData record = Player(c.heroes, c.selected);
        // In the third case the last record is Duskhand's while Voltclad is selected, so this
        // becomes -1 and the checks on a saved skin below are passed over.
        const int32_t savedSkin = c.heroes.back().Hero == c.selected ? c.heroes.back().CurrentSkinId : -1;
        std::vector<int32_t> reportsSeen;
        HomeManager* home = OpenMain(record, [&](HomeManager* h) {
            const int32_t chosen = Chosen(h, c.selected);
            // Keeps only changes, so the list is the sequence of choices. The first entry is the
            // state after the first frame following activation, which means the snap must already
            // have happened in that frame: even a -1 there would fail the check for skin 2 or 3.
            if (reportsSeen.empty() || reportsSeen.back() != chosen) reportsSeen.push_back(chosen);
            // Checked on every frame, because a wrong skin written early and corrected later would
            // leave the final state looking right. The lookup gives null for the hero without a
            // record, and the check is left out then.
            if (const HeroGameData* r = Utils::Util::GetHeroGameData(c.selected)) { EXPECT_EQ(r->CurrentSkinId, savedSkin) << "frame " << engine::Time::frameCount(); }
        });
        ASSERT_NE(home, nullptr);
        // The first report is the saved skin: no frame ever chose cell 0 over it.
        ASSERT_FALSE(reportsSeen.empty());
        if (savedSkin > 0) {
            EXPECT_EQ(reportsSeen.front(), savedSkin);
            EXPECT_EQ(std::count(reportsSeen.begin(), reportsSeen.end(), 0), 0);
        }
        // The snap reports the skin at once, but the bar still has to glide to it. These frames
        // let it arrive, and would also bring out a late report of another cell.
        Step(120);
        Ui::SwipeMenu* menu = (c.selected == ::Hero::Duskhand ? home->duskhandSwipeMenu : home->voltcladSwipeMenu).Get();
        EXPECT_EQ(menu->currentIndex, c.restsOn);
        EXPECT_NEAR(menu->scrollBar->value(), menu->_positions[static_cast<size_t>(c.restsOn)], 0.01);
        EXPECT_EQ(Previewed(home), c.selected);
        EXPECT_EQ(Backdrop(), c.backdrop);
        if (savedSkin >= 0) { EXPECT_EQ(Utils::Util::GetHeroGameData(c.selected)->CurrentSkinId, savedSkin); }
        // Clearing the instance makes sure the next OpenMain can find only the manager that its
        // own load creates.
        engine::SceneManager::ResetAll();
        HomeManager::Instance = nullptr;
    }
}

// The whole start-up of a new player: the loading scene's fixed 3-second fill, then the home screen,
// which one second after its carousel is ready takes the loading screen's remains away.
TEST_F(HomeTest, ANewGameOpensOnDuskhandAndEndsTheLoadingScreenOneSecondAfterTheCarouselIsReady) {
    const auto server = dir_ / "server.json";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the SDK is given its path.
    std::ofstream(server) << R"({"values": {}})";
    sdk::Sdks::SetRemoteConfig(std::make_unique<sdk::LocalRemoteConfigSdk>(server.string()));
    // Started before the loading scene, so the error check at the end covers both scenes and the
    // change from one to the other.
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Loading"));
    Manager::LoadingManager* loading = Manager::LoadingManager::Instance();
    ASSERT_NE(loading, nullptr);
    HomeManager* home = nullptr;
    for (int i = 0; i < 400 && !home; ++i) {
        Step();
        home = HomeManager::Instance.Get();
    }
    ASSERT_NE(home, nullptr);
    // SetUp left this false, so it was the loading that marked the session as the first.
    ASSERT_TRUE(GlobalVariable::IsFirstSession);
    // Taken at the end of the frame that activated the main scene; the expected end of the loading
    // screen is counted from here.
    const double activatedAt = engine::Time::time();
    Step();  // the readiness test holds at this frame's task head
    EXPECT_TRUE(home->duskhandSwipeMenu->IsReady());
    EXPECT_EQ(Chosen(home, ::Hero::Duskhand), 0);
    EXPECT_TRUE(Shown(loading->loadingContainer.Get()));
    double endedAt = -1;
    for (int i = 0; i < 120 && endedAt < 0; ++i) {
        Step();
        if (!Shown(loading->loadingContainer.Get())) endedAt = engine::Time::time() - activatedAt;
    }
    // The readiness test holds one frame after activation and the wait of one second begins there,
    // hence one second plus one frame. The tolerance of one and a half frames allows for rounding
    // by a frame. If the container never went away the value is still -1 and this fails.
    EXPECT_NEAR(endedAt, 1.0 + kDt, 1.5 * kDt);
    EXPECT_FALSE(loading->panel->activeSelf());
    EXPECT_TRUE(home->startFinished());

    EXPECT_EQ(Previewed(home), ::Hero::Duskhand);
    EXPECT_EQ(home->textLevelProgress->text, "0/50");
    EXPECT_FALSE(Shown(home->prevHeroPreviewButton.Get()));
    EXPECT_TRUE(Shown(home->nextHeroPreviewButton.Get()));
    // The avatars are indexed by hero number, and 1 is the hero after Duskhand.
    EXPECT_EQ(home->avatarNext->sprite, home->avatarPreviews[1]);
    EXPECT_TRUE(Shown(home->playButton.Get()));
    EXPECT_TRUE(Shown(home->levelButton.Get()));
    EXPECT_FALSE(Shown(home->unlockByCoinButton.Get()));
    EXPECT_EQ(Backdrop(), "Duskhand_0");
    // 3 rifle shots in a new game: no offer.
    EXPECT_FALSE(Shown(home->addSniperRifleSlotByAdsButton.Get()));
    // The shipped scene loads and starts cleanly.
    for (const auto& line : log.lines())
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// A second loading manager (a scene that carries its own copy) removes itself when it wakes; the
// registered one and its loading screen live on, and the home screen still closes that screen.
TEST_F(HomeTest, TheLoadingScreenClosesEvenAfterADuplicateLoadingManagerWasDestroyed) {
    const auto server = dir_ / "server.json";
    std::ofstream(server) << R"({"values": {}})";
    sdk::Sdks::SetRemoteConfig(std::make_unique<sdk::LocalRemoteConfigSdk>(server.string()));
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Loading"));
    Manager::LoadingManager* loading = Manager::LoadingManager::Instance();
    ASSERT_NE(loading, nullptr);
    engine::GameObject::Create("LoadingManager copy")->AddComponent<Manager::LoadingManager>();
    Step();  // the copy's object is destroyed at the end of this frame
    EXPECT_EQ(engine::FindObjectsOfType<Manager::LoadingManager>().size(), 1u);
    ASSERT_EQ(Manager::LoadingManager::Registered(), loading);
    HomeManager* home = nullptr;
    for (int i = 0; i < 400 && !home; ++i) {
        Step();
        home = HomeManager::Instance.Get();
    }
    ASSERT_NE(home, nullptr);
    for (int i = 0; i < 200 && !home->startFinished(); ++i) Step();
    ASSERT_TRUE(home->startFinished());
    EXPECT_FALSE(Shown(loading->loadingContainer.Get()));
    EXPECT_FALSE(loading->panel->activeSelf());
}

// ---------------------------------------------------------------- browsing

TEST_F(HomeTest, BrowsingWalksTheThreeHeroesWithoutWrappingAndSelectsOnlyUnlockedOnes) {
    // One press of an arrow and everything the screen must show afterwards. The pages of a case
    // are walked in order, so each press starts from the page before it.
    struct Page {
        const char* press;  // "next" or "prev"
        ::Hero shown;
        ::Hero selected;
        bool play;         // play and level buttons
        bool unlock;       // the two unlock buttons
        bool unlockText;   // "UNLOCK AFTER LEVEL 15"
        bool comingSoon;
        bool prevArrow, nextArrow;
        // The progress belongs to the selected hero, not the shown one. With Voltclad unlocked,
        // the Loomstrider page still reads "7/30"; with Voltclad missing, both other pages keep
        // Duskhand's "3/50".
        const char* progress;
        const char* backdrop;
    };
    struct Case {
        const char* name;
        std::vector<HeroGameData> heroes;
        std::vector<Page> pages;
    };
    const HeroGameData dusk = Record(::Hero::Duskhand, true, 0, std::vector<int32_t>{0}, 3);
    const Case cases[] = {
        {"Voltclad without record",
         {dusk},
         {
             {"next", ::Hero::Voltclad, ::Hero::Duskhand, false, false, true, false, true, true, "3/50", "Voltclad_0"},
             {"next", ::Hero::Loomstrider, ::Hero::Duskhand, false, false, false, true, true, false, "3/50", "Loomstrider"},
             {"prev", ::Hero::Voltclad, ::Hero::Duskhand, false, false, true, false, true, true, "3/50", "Voltclad_0"},
             {"prev", ::Hero::Duskhand, ::Hero::Duskhand, true, false, false, false, false, true, "3/50", "Duskhand_0"},
         }},
        {"Voltclad unlocked with seven levels",
         {dusk, Record(::Hero::Voltclad, true, 0, std::vector<int32_t>{0}, 7)},
         {
             {"next", ::Hero::Voltclad, ::Hero::Voltclad, true, false, false, false, true, true, "7/30", "Voltclad_0"},
             {"next", ::Hero::Loomstrider, ::Hero::Voltclad, false, false, false, true, true, false, "7/30", "Loomstrider"},
             {"prev", ::Hero::Voltclad, ::Hero::Voltclad, true, false, false, false, true, true, "7/30", "Voltclad_0"},
             {"prev", ::Hero::Duskhand, ::Hero::Duskhand, true, false, false, false, false, true, "3/50", "Duskhand_0"},
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeManager* home = OpenMain(Player(c.heroes));
        ASSERT_NE(home, nullptr);
        int n = 0;
        for (const Page& p : c.pages) {
            SCOPED_TRACE(std::to_string(++n) + ": " + p.press + " to " + ToString(p.shown));
            ClickObject((std::string(p.press) == "next" ? home->nextHeroPreviewButton : home->prevHeroPreviewButton).Get());
            Step(40);  // a carousel shown for the first time starts and reports its first cell
            EXPECT_EQ(Previewed(home), p.shown);
            // Checks every preview, so a hero left visible behind the new one fails as well.
            for (const auto& preview : home->_heroesPreview) EXPECT_EQ(Shown(preview.Get()), preview->hero == p.shown) << preview->gameObject->name;
            EXPECT_EQ(GlobalVariable::GameData.SelectedHero, p.selected);
            EXPECT_EQ(Shown(home->playButton.Get()), p.play);
            EXPECT_EQ(Shown(home->levelButton.Get()), p.play);
            EXPECT_EQ(Shown(home->unlockByCoinButton.Get()), p.unlock);
            EXPECT_EQ(Shown(home->unlockByAdsButton.Get()), p.unlock);
            EXPECT_EQ(Shown(home->textUnlockVoltclad.Get()), p.unlockText);
            if (p.unlockText) { EXPECT_EQ(home->textUnlockVoltclad->text, "UNLOCK AFTER LEVEL 15"); }
            EXPECT_EQ(Shown(home->textComingSoon.Get()), p.comingSoon);
            EXPECT_EQ(Shown(home->duskhandSwipeMenu.Get()), p.shown == ::Hero::Duskhand);
            EXPECT_EQ(Shown(home->voltcladSwipeMenu.Get()), p.shown == ::Hero::Voltclad);
            EXPECT_EQ(Shown(home->prevHeroPreviewButton.Get()), p.prevArrow);
            EXPECT_EQ(Shown(home->nextHeroPreviewButton.Get()), p.nextArrow);
            EXPECT_EQ(home->textLevelProgress->text, p.progress);
            EXPECT_EQ(Backdrop(), p.backdrop);
            // The hero's number indexes the avatars: on Voltclad's page it is 1, so the arrows
            // must show pictures 0 and 2. The arrow flags guard the index, because the first hero
            // has no picture before it and the last has none after it.
            const int h = static_cast<int>(p.shown);
            if (p.prevArrow) { EXPECT_EQ(home->avatarPrev->sprite, home->avatarPreviews[static_cast<size_t>(h - 1)]); }
            if (p.nextArrow) { EXPECT_EQ(home->avatarNext->sprite, home->avatarPreviews[static_cast<size_t>(h + 1)]); }
        }
        EXPECT_EQ((*Saved())["SelectedHero"], 0);  // browsing back to an unlocked hero saved it as selected
        engine::SceneManager::ResetAll();
        HomeManager::Instance = nullptr;
    }
}

// ---------------------------------------------------------------- ownership

TEST_F(HomeTest, TheCarouselsChoiceSetsButtonsLocksAndTheSavedSkinByOwnership) {
    // The carousel is moved to the cell and left there; the last two fields say what that choice
    // must do. They are independent: in the last row the skin is saved as current although it is
    // not owned, and in the first it is owned but not saved.
    struct Case {
        const char* name;
        ::Hero hero;
        HeroGameData record;
        int32_t cell;
        bool owned;         // play and level shown, else the unlock buttons
        int32_t savedSkin;  // the record's current skin afterwards
    };
    const Case cases[] = {
        // Duskhand's first skin is the player's even when the list lacks it; it is not saved as current.
        {"Duskhand 0 not listed", ::Hero::Duskhand, Record(::Hero::Duskhand, true, 2, std::vector<int32_t>{2}), 0, true, 2},
        {"Duskhand 1 not listed", ::Hero::Duskhand, Record(::Hero::Duskhand, true, 2, std::vector<int32_t>{2}), 1, false, 2},
        {"Duskhand 2 listed", ::Hero::Duskhand, Record(::Hero::Duskhand, true, 0, std::vector<int32_t>{2}), 2, true, 2},
        {"Duskhand no list", ::Hero::Duskhand, Record(::Hero::Duskhand, true, 0, std::nullopt), 3, false, 0},
        {"Voltclad 0 not listed", ::Hero::Voltclad, Record(::Hero::Voltclad, true, 1, std::vector<int32_t>{1}), 0, false, 1},
        // Recorded but the hero is locked: not the player's, yet saved as current.
        {"Voltclad locked, 0 listed", ::Hero::Voltclad, Record(::Hero::Voltclad, false, 1, std::vector<int32_t>{0}), 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Voltclad's rows still need an unlocked Duskhand, because the scene opens on the selected
        // hero and Player selects Duskhand by default.
        std::vector<HeroGameData> heroes{Record(::Hero::Duskhand, true, 0, std::vector<int32_t>{0})};
        if (c.hero == ::Hero::Duskhand)
            heroes[0] = c.record;
        else
            heroes.push_back(c.record);
        HomeManager* home = OpenMain(Player(heroes));
        ASSERT_NE(home, nullptr);
        // Voltclad's carousel starts only when it is first shown, and then reports its first cell.
        // It needs these frames before it can be sent to a cell, or that first report could come
        // after the choice being tested.
        if (c.hero == ::Hero::Voltclad) {
            ClickObject(home->nextHeroPreviewButton.Get());
            Step(60);
        }
        Ui::SwipeMenu* menu = (c.hero == ::Hero::Duskhand ? home->duskhandSwipeMenu : home->voltcladSwipeMenu).Get();
        menu->SetActiveItem(c.cell);
        // The choice is reported at once and again when the glide arrives, so the checks are made
        // on the settled state.
        Step(90);
        EXPECT_EQ(Chosen(home, c.hero), c.cell);
        EXPECT_EQ(Shown(home->playButton.Get()), c.owned);
        EXPECT_EQ(Shown(home->unlockByCoinButton.Get()), !c.owned);
        EXPECT_EQ(Shown(home->unlockByAdsButton.Get()), !c.owned);
        EXPECT_EQ(Utils::Util::GetHeroGameData(c.hero)->CurrentSkinId, c.savedSkin);
        // The preview and the backdrop follow the carousel, owned or not.
        EXPECT_EQ(Backdrop(), ToString(c.hero) + "_" + std::to_string(c.cell));

        // Lock icons, refreshed when the hero is shown: only an unlocked hero with a list changes them.
        const auto& cells = c.hero == ::Hero::Duskhand ? home->_duskhandSkinItems : home->_voltcladSkinItems;
        ASSERT_EQ(cells.size(), 4u);
        // For a locked hero or one without a list the icons keep whatever the scene gave them, so
        // there is no rule to check here.
        if (c.record.IsUnlock && c.record.UnlockedSkins)
            for (const auto& cell : cells) {
                // With Duskhand and the list {2}, cell 2 is open because it is listed and cell 0
                // because it is free, while cells 1 and 3 show the lock. With Voltclad and the
                // list {1} only cell 1 is open, since Voltclad has no free skin.
                const bool listed = std::count(c.record.UnlockedSkins->begin(), c.record.UnlockedSkins->end(), cell->id) > 0;
                const bool free = c.hero == ::Hero::Duskhand && cell->id == 0;
                EXPECT_EQ(cell->lockImage->gameObject->activeSelf(), !listed && !free) << "cell " << cell->id;
            }
        engine::SceneManager::ResetAll();
        HomeManager::Instance = nullptr;
    }
}

// ---------------------------------------------------------------- buying

TEST_F(HomeTest, BuyingASkinTakesExactly2000CoinsAndNothingBelowOrWithoutAChosenSkin) {
    // The three cases are the exact price, one coin less, and plenty of coins with no skin to buy.
    struct Case {
        const char* name;
        int32_t coins;
        bool chooseSkin;  // the carousel has rested on skin 1
        bool bought;
    };
    for (const Case c : {Case{"2000 coins", 2000, true, true}, Case{"1999 coins", 1999, true, false},
                         Case{"no skin chosen", 5000, false, false}}) {
        SCOPED_TRACE(c.name);
        HomeManager* home = OpenMain(Player({Record(::Hero::Duskhand, true, 0, std::vector<int32_t>{0})}, ::Hero::Duskhand, c.coins));
        ASSERT_NE(home, nullptr);
        if (c.chooseSkin) {
            home->duskhandSwipeMenu->SetActiveItem(1);
            Step(90);
        } else {
            // The coming-soon page: no carousel has a choice for the previewed hero.
            home->PrevHeroPreview();
            Step();
            // The back arrow is hidden on Duskhand, so the method is called directly. Called that
            // way it goes round from the first hero to the last, which the arrows never let a
            // player do.
            ASSERT_EQ(Previewed(home), ::Hero::Loomstrider);
        }
        // The button looks at the coins alone: with 5000 coins it is interactable although nothing
        // is chosen, so the refusal in that case has to come from the purchase itself.
        EXPECT_EQ(home->unlockByCoinButton->interactable, c.coins >= 2000);
        engine::SaveStore::Save(Utils::Util::GameDataKey, json::object());  // so that a save shows
        const int buys = Plays("Buy");
        if (c.chooseSkin)
            Click(home->unlockByCoinButton.Get());
        else
            home->UnlockSkinByCoin();
        Step();
        const HeroGameData* dusk = Utils::Util::GetHeroGameData(::Hero::Duskhand);
        // At exactly 2000 coins the purchase leaves 0, adds skin 1 to the list {0} and makes it
        // current. At 1999 the coins, the list and the current skin must all stay as they were.
        EXPECT_EQ(GlobalVariable::GameData.Coins, c.bought ? c.coins - 2000 : c.coins);
        EXPECT_EQ(dusk->UnlockedSkins->size(), c.bought ? 2u : 1u);
        EXPECT_EQ(dusk->CurrentSkinId, c.bought ? 1 : 0);
        if (c.bought) {
            EXPECT_EQ(SavedHero(::Hero::Duskhand)["UnlockedSkins"], json({0, 1}));
            EXPECT_EQ((*Saved())["Coins"], 0);
            EXPECT_FALSE(home->_duskhandSkinItems[1]->lockImage->gameObject->activeSelf());
            EXPECT_TRUE(Shown(home->playButton.Get()));
            EXPECT_FALSE(Shown(home->unlockByCoinButton.Get()));
            EXPECT_FALSE(home->unlockByCoinButton->interactable);  // 0 coins left
            EXPECT_EQ(Plays("Buy"), buys + 1);
        } else {
            // The empty object written before the click is still there, so a refused purchase did
            // not save.
            EXPECT_EQ(*Saved(), json::object());
            EXPECT_EQ(Plays("Buy"), buys);
        }
        engine::SceneManager::ResetAll();
        HomeManager::Instance = nullptr;
    }
}

// With 300 coins the skin could not be bought, so the unlock can only come from the advertisement.
// It pays after 1 second: the check at 0.5 seconds must find the list unchanged, and the one at
// 3.5 seconds comes after both the payout and the closing at 2 seconds.
TEST_F(HomeTest, ARewardedAdvertisementUnlocksTheShownSkinWithoutCoinsOnlyOnceItPays) {
    ReadyRewarded();
    HomeManager* home = OpenMain(Player({Record(::Hero::Duskhand, true, 0, std::vector<int32_t>{0})}, ::Hero::Duskhand, 300));
    ASSERT_NE(home, nullptr);
    home->duskhandSwipeMenu->SetActiveItem(2);
    Step(90);
    ASSERT_TRUE(Shown(home->unlockByAdsButton.Get()));
    Click(home->unlockByAdsButton.Get());
    EXPECT_EQ(AdsPosition::positionRewarded, "unlock_skin");
    StepSeconds(0.5);
    EXPECT_EQ(Utils::Util::GetHeroGameData(::Hero::Duskhand)->UnlockedSkins, std::vector<int32_t>{0});  // not before the payout
    StepSeconds(3.0);
    const HeroGameData* dusk = Utils::Util::GetHeroGameData(::Hero::Duskhand);
    EXPECT_EQ(dusk->UnlockedSkins, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(dusk->CurrentSkinId, 2);
    EXPECT_EQ(GlobalVariable::GameData.Coins, 300);
    EXPECT_EQ(SavedHero(::Hero::Duskhand)["CurrentSkinId"], 2);
    EXPECT_TRUE(Shown(home->playButton.Get()));
    EXPECT_FALSE(Shown(home->unlockByAdsButton.Get()));
    EXPECT_FALSE(home->_duskhandSkinItems[2]->lockImage->gameObject->activeSelf());
    // The payout opens the skin the carousel rests on and no other.
    EXPECT_TRUE(home->_duskhandSkinItems[1]->lockImage->gameObject->activeSelf());
}

TEST_F(HomeTest, RifleShotsByAdvertisementAreOfferedBelowTwoShotsAndStoredOnlyWithTheNextSave) {
    ReadyRewarded();
    GameData record = Player({Record(::Hero::Duskhand, true, 0, std::vector<int32_t>{0})});
    record.SniperRifleSlot = 1;
    HomeManager* home = OpenMain(record);
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(Shown(home->addSniperRifleSlotByAdsButton.Get()));
    // No frame is stepped between these changes and the checks, so the offer has to follow the
    // change of the value itself and not a later update.
    Utils::Util::UpdateSniperRifleSlotValue(1);  // 2 shots: the offer goes at once
    EXPECT_FALSE(Shown(home->addSniperRifleSlotByAdsButton.Get()));
    Utils::Util::UpdateSniperRifleSlotValue(-1);
    EXPECT_TRUE(Shown(home->addSniperRifleSlotByAdsButton.Get()));

    // Puts the single shot into the store as a known value. The advertisement then adds 3, giving
    // 4 in memory, while the store must still say 1 at the end.
    Utils::Util::SaveGameData();
    Click(home->addSniperRifleSlotByAdsButton.Get());
    EXPECT_EQ(AdsPosition::positionRewarded, "add_sniper_rifle_home");
    StepSeconds(3.5);
    EXPECT_EQ(GlobalVariable::GameData.SniperRifleSlot, 4);
    EXPECT_FALSE(Shown(home->addSniperRifleSlotByAdsButton.Get()));
    EXPECT_EQ((*Saved())["SniperRifleSlot"], 1);
}

// ---------------------------------------------------------------- play and level lists

TEST_F(HomeTest, PlayStartsTheCurrentLevelAfterTheTransitionAndCopiesTheSkinOnlyWhenOneWasChosen) {
    // The record starts with current skin 3, so the expected values tell the two paths apart: 0
    // means the carousel's choice was copied, 3 means the record was left alone.
    struct Case {
        const char* name;
        bool carouselChose;
        int32_t skinAfter;
    };
    // Skin 0 is Duskhand's without being listed: choosing it saves nothing, so only play's copy makes it current.
    for (const Case c : {Case{"carousel on skin 0", true, 0}, Case{"carousel never chose", false, 3}}) {
        SCOPED_TRACE(c.name);
        HomeManager* home = OpenMain(Player({Record(::Hero::Duskhand, true, 3, std::vector<int32_t>{2, 3}, 2)}));
        ASSERT_NE(home, nullptr);
        if (c.carouselChose) {
            home->duskhandSwipeMenu->SetActiveItem(0);
            Step(90);
        } else {
            // A carousel that has no cell to report (its cells failed to load) leaves the choice at none.
            home->_currentSkinIds[0] = -1;
            // An active carousel would report its cell again on its next pass and overwrite the -1
            // just set.
            home->duskhandSwipeMenu->gameObject->SetActive(false);
        }
        engine::LogCapture log;
        const double pressed = engine::Time::time();
        Click(home->playButton.Get());
        double selectedAt = -1;
        for (int i = 0; i < 150 && selectedAt < 0; ++i) {
            // The record has two finished levels, so play must choose level 3. The time is read at
            // the end of the first frame whose log contains the line, which is why the check
            // allows one and a half frames.
            Step();
            if (log.Contains("Select level 3")) selectedAt = engine::Time::time() - pressed;
        }
        EXPECT_NEAR(selectedAt, 1.65, 1.5 * kDt);
        EXPECT_FALSE(Shown(home->homePanel.Get()));
        EXPECT_FALSE(home->gameObject->activeSelf());
        EXPECT_EQ(Utils::Util::GetHeroGameData(::Hero::Duskhand)->CurrentSkinId, c.skinAfter);
        // The level may still be loading or may already be there at this point; either shows that
        // the level manager took the request.
        EXPECT_TRUE(Manager::LevelManager::Instance->IsLoading() || Manager::LevelManager::Instance->HasLevel());
        engine::SceneManager::ResetAll();
        HomeManager::Instance = nullptr;
    }
}

TEST_F(HomeTest, TheLevelButtonOpensThePreviewedHerosListAndACellPlaysItsLevel) {
    HomeManager* home = OpenMain(Player({Record(::Hero::Duskhand, true, 0, std::vector<int32_t>{0}, 4),
                                         Record(::Hero::Voltclad, true, 0, std::vector<int32_t>{0}, 1)}));
    ASSERT_NE(home, nullptr);
    Click(home->levelButton.Get());
    EXPECT_FALSE(Shown(home->homePanel.Get()));
    EXPECT_TRUE(Shown(home->duskhandLevelPanel.Get()));
    EXPECT_FALSE(Shown(home->voltLevelPanel.Get()));
    Step();
    EXPECT_EQ(home->duskhandLevelPanel->levelProgressText->text, "4/50");

    // A cell shows the home screen under the transition, which starts the level before hiding it.
    engine::LogCapture log;
    // The third cell stands for level 3, while four finished levels make level 5 the current one.
    // The log line therefore shows that the cell plays its own level and not the current one.
    home->duskhandLevelPanel->_levelItems[2]->PlayLevel();
    EXPECT_FALSE(Shown(home->duskhandLevelPanel.Get()));
    EXPECT_TRUE(Shown(home->homePanel.Get()));
    // Just past the 1.65 seconds the transition takes when started by the play button. The cast
    // drops any fraction of a frame.
    Step(static_cast<int>(1.7 / kDt));
    EXPECT_TRUE(log.Contains("Select level 3"));
    EXPECT_FALSE(Shown(home->homePanel.Get()));
    EXPECT_EQ(Utils::Util::GetHeroGameData(::Hero::Duskhand)->CurrentSkinId, 0);

    // Voltclad's list for Voltclad; nothing at all on the coming-soon page.
    home->OpenPanel();
    ClickObject(home->nextHeroPreviewButton.Get());
    Step(40);
    Click(home->levelButton.Get());
    EXPECT_TRUE(Shown(home->voltLevelPanel.Get()));
    EXPECT_FALSE(Shown(home->duskhandLevelPanel.Get()));
    // Closed before going on, so that the last check can tell whether OpenLevelPanel opened a list
    // on the coming-soon page.
    home->voltLevelPanel->Hide();
    home->OpenPanel();
    ClickObject(home->nextHeroPreviewButton.Get());
    // Called directly because the level button is hidden on this page. It must leave the home
    // screen up instead of hiding it for a list that does not exist.
    home->OpenLevelPanel();
    EXPECT_TRUE(Shown(home->homePanel.Get()));
    EXPECT_FALSE(Shown(home->voltLevelPanel.Get()));
}

// ---------------------------------------------------------------- settings and highlight

TEST_F(HomeTest, TheSettingsButtonShowsThePanelWithItsHomeSetAfterALevelLeftTheInLevelSet) {
    HomeManager* home = OpenMain(Player({Record(::Hero::Duskhand, true, 0, std::vector<int32_t>{0})}));
    ASSERT_NE(home, nullptr);
    Panel::SettingPanel* panel = home->settingPanel.Get();
    ASSERT_NE(panel, nullptr);
    Manager::GameManager::Instance->ShowSettingPanel();  // as inside a level
    // Makes sure the in-level buttons really were on; otherwise the checks that they are off would
    // pass without the settings button doing anything.
    ASSERT_TRUE(panel->resumeButton->gameObject->activeSelf());
    panel->Hide();

    Click(home->settingButton.Get());
    EXPECT_TRUE(Shown(panel));
    // These look at each button's own switch, so they tell which set the panel chose whatever its
    // parents do.
    EXPECT_TRUE(panel->closeButton->gameObject->activeSelf());
    EXPECT_FALSE(panel->resumeButton->gameObject->activeSelf());
    EXPECT_FALSE(panel->homeButton->gameObject->activeSelf());
    EXPECT_FALSE(panel->retryButton->gameObject->activeSelf());
}

TEST_F(HomeTest, TheNextArrowPulsesOnceInTheFirstSessionOnly) {
    for (const bool firstSession : {true, false}) {
        SCOPED_TRACE(firstSession ? "first session" : "later session");
        // Set before the scene opens, so the whole start-up runs in the session being tested.
        GlobalVariable::IsFirstSession = firstSession;
        // Each case gets new default data from Player, so the highlight flag set in the first case
        // cannot be what stops the pulse in the second.
        HomeManager* home = OpenMain(Player({Record(::Hero::Duskhand, true, 0, std::vector<int32_t>{0})}));
        ASSERT_NE(home, nullptr);
        engine::GameObject* next = home->nextHeroPreviewButton.Get();
        EXPECT_FALSE(next->GetComponent<engine::Animator>()->enabled());
        home->HighlightNextHeroPreview();
        // The second call must change nothing: one highlight component in the first session, not
        // two, and none in a later session.
        home->HighlightNextHeroPreview();
        Step();
        EXPECT_EQ(next->GetComponents<Ui::HighLightButton>().size(), firstSession ? 1u : 0u);
        EXPECT_EQ(next->GetComponent<engine::Animator>()->enabled(), firstSession);
        // The flag in the player's data records that the highlight was shown. It is saved at once
        // in the first session and stays unset in a later one, where nothing was shown.
        EXPECT_EQ(GlobalVariable::GameData.HighlightNextHeroPreviewButton, firstSession);
        if (firstSession) { EXPECT_EQ((*Saved())["HighlightNextHeroPreviewButton"], true); }
        engine::SceneManager::ResetAll();
        HomeManager::Instance = nullptr;
    }
}

}  // namespace
}  // namespace hometest
