// The panels of the play part, stepped frame by frame through the real loop: the finish panel's reveal and
// rewards, the lose view's skip offer, the in-game panel's rifle buttons and add-shots offer, the settings
// switches and resume, and the level transition's timing, mask and logos. Rewards go through the
// advertising stand-in; the rules are the real game manager over a level root built by hand.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreRegistry.h"
#include "core/GlobalVariable.h"
#include "core/SoundManager.h"
#include "core/Util.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/scene/Template.h"
#include "engine/storage/SaveStore.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Ui.h"
#include "frontend/InvertedMaskImage.h"
#include "frontend/LoadingLevel.h"
#include "frontend/RegisterPanels.h"
#include "frontend/RegisterWidgets.h"
#include "frontend/panels/FinishGamePanel.h"
#include "frontend/panels/GameManagerButton.h"
#include "frontend/panels/InGamePanel.h"
#include "frontend/panels/SettingPanel.h"
#include "frontend/panels/Switch.h"
#include "level/GameManager.h"
#include "level/Level.h"
#include "level/LevelManager.h"
#include "level/RegisterFigures.h"
#include "level/RegisterRules.h"
#include "level/RegisterWeapons.h"
#include "level/characters/Duskhand.h"
#include "services/AdsUtility.h"
#include "services/ServicesTestSupport.h"

namespace {

using namespace engine;
using servicestest::json;
using testing_support::kDt;
using testing_support::Step;

// Each test builds its own small world: real prefabs instantiated under one canvas, a default
// player record in the global GameData, and an audio backend that makes no sound but records every
// play. Tests that need the game rules call MakeRules and hand the manager just the panels they
// use. Time moves only when a test steps it, so durations are read from Time::time() and compared
// with a tolerance in frames.
class PanelsTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        savedRoots_ = Resources::Roots();
        // The roots and the cache are process-wide, so both are switched together here and again
        // in TearDown. A template cached under other roots could otherwise be served to Load.
        Resources::SetRoots({GAME_ASSETS_DIR});
        Resources::ClearCache();
        engine::Ui::Reset();
        // All component types are registered before the first prefab is loaded, because the
        // prefabs used below are put together from them.
        RegisterUiComponents();
        RegisterAnimComponents();
        RegisterCoreComponents();
        RegisterRulesComponents();
        RegisterWeaponComponents();
        RegisterFigureComponents();
        RegisterPanelComponents();
        RegisterWidgetComponents();
        Tweens::Install();
        Anim::Install();
        // Installed before MakeSoundManager creates its audio sources, so that whatever they play
        // ends up in the list that Plays() counts.
        audio_ = Audio::InstallNull();
        // Several tests rely on this being a fresh record: every settings flag is on, and Duskhand
        // is the selected hero with no level recorded yet.
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<RectTransform>();
        canvas_->AddComponent<Canvas>();
        MakeSoundManager();
    }
    void TearDown() override {
        // The scene goes first, while the tween, animation, UI and audio systems its objects use
        // are still installed.
        SceneManager::ResetAll();
        Tweens::Reset();
        Anim::Reset();
        engine::Ui::Reset();
        Audio::Shutdown();
        Resources::SetRoots(savedRoots_);
        Resources::ClearCache();
        GlobalVariable::GameData = ::GameData();
        // These statics outlive the scene. Clearing them keeps the next test from reaching
        // managers that belonged to this one.
        Manager::GameManager::Instance = nullptr;
        Manager::LevelManager::Instance = nullptr;
        ServicesTest::TearDown();
    }

    // Pop and click clips, so that the tests can count what the panels played.
    void MakeSoundManager() {
        GameObject* go = GameObject::Create("SoundManager");
        // Kept inactive while the fields are filled in, so that the manager first wakes at the
        // SetActive(true) below with its sources and sound data already in place.
        go->SetActive(false);
        auto* sfx = GameObject::Create("Sfx", go->transform)->AddComponent<AudioSource>();
        auto* music = GameObject::Create("Music", go->transform)->AddComponent<AudioSource>();
        auto* m = go->AddComponent<Manager::SoundManager>();
        m->sfxAudioSource = sfx;
        m->musicAudioSource = music;
        m->soundData = std::make_shared<Manager::SoundData>();
        for (auto [sfxId, name] : {std::pair{Sfx::Pop, "Pop"}, std::pair{Sfx::Click, "Click"}}) {
            Manager::SfxData d;
            d.sfx = sfxId;
            // The clip's name is the key for the whole fixture: Plays("Pop") and Plays("Click")
            // compare it with the names the backend recorded.
            d.audioClip = AudioClip::Create(name, 1000, 1, std::vector<int16_t>(100, 100));
            m->soundData->sfxData.push_back(d);
        }
        go->SetActive(true);
    }
    // The count runs over the whole test and is never reset. A test that plays the same sound in
    // several rounds has to subtract the count from before the round.
    int Plays(const std::string& clip) const {
        int n = 0;
        for (const auto& r : audio_->plays()) n += r.clip == clip;
        return n;
    }

    // A missing prefab is recorded as a failure and gives null. A prefab whose root lacks a T also
    // gives null, but without a message of its own. The instance stays in whatever active state
    // the prefab has, so callers show the panel themselves.
    template <class T> T* Load(const std::string& prefab) {
        GameObject* g = Instantiate(Resources::LoadTemplate(prefab), canvas_->transform);
        EXPECT_NE(g, nullptr) << prefab;
        return g ? g->GetComponent<T>() : nullptr;
    }

    // The rules as the main scene holds them, over a level root made by hand (no template, no figures).
    Manager::GameManager* MakeRules(int maxShoot, int minShoot3Stars) {
        // Sets both static Instance pointers and a current level, which is what the panels and
        // rules look up. No panel is attached to the returned manager: a test assigns the ones it
        // expects the manager to drive.
        GameObject* lmObject = GameObject::Create("LevelManager");
        levels_ = lmObject->AddComponent<Manager::LevelManager>();
        Manager::LevelManager::Instance = levels_;
        GameObject* levelObject = GameObject::Create("Level", lmObject->transform);
        level_ = levelObject->AddComponent<::Level>();
        // This id comes back in the tests as the "LEVEL 4" label and as the id of the record that
        // a skipped level leaves.
        level_->id = 4;
        level_->maxShoot = maxShoot;
        level_->minShoot3Stars = minShoot3Stars;
        levels_->currentLevel = level_;
        auto* gm = GameObject::Create("GameManager")->AddComponent<Manager::GameManager>();
        Manager::GameManager::Instance = gm;
        return gm;
    }

    // Calls the button's own handler and bypasses pointer input and hit testing, so it also
    // reaches a button whose parent is hidden or covered. The assertion on null ends only this
    // helper; the calling test carries on.
    static void Click(Button* b) {
        ASSERT_NE(b, nullptr);
        PointerEventData e;
        b->OnPointerClick(e);
    }
    // A rewarded advertisement that is ready, pays after 1 s and closes itself after 2 s.
    void ReadyRewarded() {
        UseAds({{"adUnits", {{"rewarded", {{"rewardAfter", 1.0}, {"duration", 2.0}}}}}});
        StartAds();
        ASSERT_TRUE(AdsUtility::IsRewardedAdsReady());
    }
    // Reads the record back from storage, not from the live GameData, so a check on it proves that
    // the change was really saved. With nothing stored it records a failure and returns an empty
    // value.
    static nlohmann::json Saved() {
        nlohmann::json j;
        EXPECT_TRUE(SaveStore::Load(Utils::Util::GameDataKey, j));
        return j;
    }
    // Steps until the predicate holds (at most `seconds`); the game time at which it first held, or -1.
    static double TimeWhen(const std::function<bool()>& holds, double seconds) {
        const double start = Time::time();
        for (int i = 0; i < static_cast<int>(seconds / kDt) + 2; ++i) {
            if (holds()) return Time::time() - start;
            Step();
        }
        return holds() ? Time::time() - start : -1;
    }

    std::vector<std::string> savedRoots_;
    // Plain pointers that own nothing. audio_ is set in SetUp, while levels_ and level_ stay null
    // until a test calls MakeRules.
    NullAudioBackend* audio_ = nullptr;
    GameObject* canvas_ = nullptr;
    Manager::LevelManager* levels_ = nullptr;
    ::Level* level_ = nullptr;
};

// ---- finish panel ----

TEST_F(PanelsTest, WinViewRevealsOneStarEvery03SecondsThenTheWinButtons) {
    struct Case {
        int star;
        const char* text;
        bool reward;
    };
    // Zero to three stars are the regular results. Seven stands for a count out of range: the
    // reward group still shows, but with "+0" and no star. Only zero stars hides the reward group.
    for (const Case c : {Case{0, "+10", false}, Case{1, "+20", true}, Case{2, "+30", true}, Case{3, "+50", true}, Case{7, "+0", true}}) {
        SCOPED_TRACE(c.star);
        auto* panel = Load<Panel::FinishGamePanel>("Prefabs/Ui/FinishGamePanel");
        ASSERT_NE(panel, nullptr);
        // All five rounds share one audio backend, so pops are counted relative to this value.
        const int popsBefore = Plays("Pop");
        std::vector<double> pops;
        const double start = Time::time();
        // The reveal runs on by itself after Forget(). Its first part has already run when the
        // call returns, which is why the checks below can look at the panel before any frame is
        // stepped.
        panel->SetRewardByStars(c.star).Forget();
        EXPECT_TRUE(panel->gameObject->activeSelf());
        EXPECT_TRUE(panel->winObject->activeSelf());
        EXPECT_FALSE(panel->loseObject->activeSelf());
        EXPECT_FALSE(panel->winButtonGroups->activeSelf());
        EXPECT_EQ(panel->reward->activeSelf(), c.reward);
        EXPECT_EQ(panel->text->text, c.text);
        EXPECT_TRUE(panel->watchAdsButton->IsInteractable());
        EXPECT_TRUE(panel->watchAdsButton->GetComponent<Animator>()->enabled());
        double buttonsAt = -1;
        // The longest case needs 1.2 s (three stars and then the buttons), so 1.6 s also leaves
        // room for a surplus pop to show up.
        while (Time::time() - start < 1.6) {
            Step();
            while (Plays("Pop") - popsBefore > static_cast<int>(pops.size())) pops.push_back(Time::time() - start);
            // Only the first frame with the buttons visible is kept; -1 means they have not
            // appeared yet.
            if (buttonsAt < 0 && panel->winButtonGroups->activeSelf()) buttonsAt = Time::time() - start;
        }
        const int earned = c.star >= 1 && c.star <= 3 ? c.star : 0;
        ASSERT_EQ(static_cast<int>(pops.size()), earned);
        // Three stars pop at 0.3, 0.6 and 0.9 s. Events are noticed only at the end of a frame,
        // hence a tolerance of one and a half frames.
        for (int k = 0; k < earned; ++k) EXPECT_NEAR(pops[k], 0.3 * (k + 1), 1.5 * kDt) << "pop " << k + 1;
        // The buttons come one interval after the last star: at 1.2 s for three stars, and at 0.3
        // s when there is no star to wait for.
        EXPECT_NEAR(buttonsAt, 0.3 * (earned + 1), 1.5 * kDt);
        Image* slots[] = {panel->starSlot1, panel->starSlot2, panel->starSlot3};
        // A slot is the placeholder for a star not earned, so it disappears when its star is
        // revealed. With two stars, slots 1 and 2 are off and slot 3 stays on.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(slots[k]->gameObject->activeSelf(), k >= earned) << "slot " << k + 1;
        Destroy(panel->gameObject);
        Step();
    }
}

TEST_F(PanelsTest, RevealRunsToItsEndUnderAHiddenPanel) {
    auto* panel = Load<Panel::FinishGamePanel>("Prefabs/Ui/FinishGamePanel");
    panel->SetRewardByStars(2).Forget();
    // Five frames are about 0.08 s, so the panel is hidden before the first star is due at 0.3 s,
    // and both pops must come from a reveal that keeps running.
    Step(5);
    panel->Hide();
    // One more second is enough for two stars and the buttons, which are due at 0.9 s. activeSelf
    // reads an object's own flag, so the slots and buttons can be checked although their panel is
    // hidden.
    Step(60);
    EXPECT_EQ(Plays("Pop"), 2);
    EXPECT_FALSE(panel->starSlot2->gameObject->activeSelf());
    EXPECT_TRUE(panel->winButtonGroups->activeSelf());
    EXPECT_FALSE(panel->gameObject->activeSelf());
}

TEST_F(PanelsTest, TripleCoinsArePaidOncePerWinViewThroughTheRewardedStandIn) {
    ReadyRewarded();
    Manager::GameManager* gm = MakeRules(3, 1);  // no shot fired: three stars
    auto* panel = Load<Panel::FinishGamePanel>("Prefabs/Ui/FinishGamePanel");
    gm->finishGamePanel = panel;
    const int coins = GlobalVariable::GameData.Coins;
    panel->SetRewardByStars(gm->CalculateStar()).Forget();
    // 80 frames are about 1.33 s, past the 1.2 s at which the button group of a three-star win
    // appears.
    Step(80);
    Click(panel->watchAdsButton);
    EXPECT_EQ(AdsPosition::positionRewarded, "x3_coin");
    StepSeconds(1.0);
    EXPECT_EQ(GlobalVariable::GameData.Coins, coins);  // not before the payout
    StepSeconds(2.5);
    // Three stars are worth 50. The tripled amount on the label is 150, but the payout adds only
    // the other 100. The check before it shows that the panel does not pay the base 50 itself.
    EXPECT_EQ(GlobalVariable::GameData.Coins, coins + 100);
    EXPECT_EQ(Saved()["Coins"], coins + 100);
    EXPECT_EQ(panel->text->text, "+150");
    EXPECT_FALSE(panel->watchAdsButton->IsInteractable());
    EXPECT_FALSE(panel->watchAdsButton->GetComponent<Animator>()->enabled());
    // The pulse animation may stop at any size, so the button's scale has to be put back to one as
    // well as the animator switched off.
    EXPECT_EQ(panel->watchAdsButton->transform->localScale(), Vector3(1, 1, 1));

    // A second click on the spent button asks for nothing and pays nothing.
    AdsPosition::positionRewarded.reset();
    // The position was cleared just before, so a new request would be visible as a value in it.
    Click(panel->watchAdsButton);
    StepSeconds(25);
    EXPECT_FALSE(AdsPosition::positionRewarded.has_value());
    EXPECT_EQ(GlobalVariable::GameData.Coins, coins + 100);

    // The next win view offers it again.
    panel->SetRewardByStars(1).Forget();
    // SetRewardByStars makes the button usable again, so the once-only rule holds for one win view
    // and not for the life of the panel.
    EXPECT_TRUE(panel->watchAdsButton->IsInteractable());
    EXPECT_TRUE(panel->watchAdsButton->GetComponent<Animator>()->enabled());
    EXPECT_EQ(panel->text->text, "+20");
}

TEST_F(PanelsTest, NoRewardedReadyLeavesTheOfferStanding) {
    UseAds({{"adUnits", {{"rewarded", {{"noAnswer", true}}}}}});
    StartAds();
    MakeRules(3, 1);
    auto* panel = Load<Panel::FinishGamePanel>("Prefabs/Ui/FinishGamePanel");
    const int coins = GlobalVariable::GameData.Coins;
    panel->SetRewardByStars(3).Forget();
    // Clicked at once, before the reveal has shown the button group. A failed offer must leave the
    // coins, the label and the button as they were, so the player can try again.
    Click(panel->watchAdsButton);
    StepSeconds(4);
    EXPECT_EQ(GlobalVariable::GameData.Coins, coins);
    EXPECT_TRUE(panel->watchAdsButton->IsInteractable());
    EXPECT_EQ(panel->text->text, "+50");
}

TEST_F(PanelsTest, SkipIsOfferedFromTheSecondLossAndItsRewardSkipsTheLevel) {
    ReadyRewarded();
    Manager::GameManager* gm = MakeRules(3, 1);
    auto* panel = Load<Panel::FinishGamePanel>("Prefabs/Ui/FinishGamePanel");
    gm->finishGamePanel = panel;
    GameObject* heroObject = GameObject::Create("Hero", levels_->currentLevel->transform);
    auto* hero = heroObject->AddComponent<Characters::Duskhand>();
    // Set before the kill, so that the rules meet the dying figure as the current hero and not as
    // some other character.
    levels_->currentHero = hero;

    gm->OnKillCharacter(hero);  // the hero dies: a loss at once
    ASSERT_TRUE(panel->gameObject->activeSelf());
    EXPECT_TRUE(panel->loseObject->activeSelf());
    EXPECT_FALSE(panel->winObject->activeSelf());
    EXPECT_FALSE(panel->skipButton->gameObject->activeSelf()) << "no skip on the first loss";

    gm->finishLevel = false;  // what a restart does
    // Clearing finishLevel does not touch the count of losses, so this one counts as the second
    // and brings up the skip button.
    gm->OnKillCharacter(hero);
    EXPECT_TRUE(panel->skipButton->gameObject->activeSelf()) << "the skip from the second loss on";

    Click(panel->skipButton);
    EXPECT_EQ(AdsPosition::positionRewarded, "skip_level");
    // The reward comes 1 s into the advertisement and the close after 2 s, so 3.5 s covers the
    // whole round. The other reward tests use the same span.
    StepSeconds(3.5);
    EXPECT_FALSE(panel->gameObject->activeSelf());
    const HeroGameData* record = Utils::Util::GetCurrentHeroGameData();
    // A new record has no level list at all, so the skip has to create it before it can add its
    // entry.
    ASSERT_TRUE(record->ListLevelData.has_value());
    ASSERT_EQ(record->ListLevelData->size(), 1u);
    EXPECT_EQ((*record->ListLevelData)[0].Id, 4);
    // A skipped level is recorded with zero stars. The entry alone marks it as passed, and the
    // count of losses starts again from zero.
    EXPECT_EQ((*record->ListLevelData)[0].Stars, 0);
    EXPECT_EQ(gm->loseCount(), 0);
}

// ---- in-game panel ----

TEST_F(PanelsTest, RifleButtonsFollowTheRifleShotsAndTheAddRifleRewardOpensTheRiflePanel) {
    ReadyRewarded();
    Manager::GameManager* gm = MakeRules(3, 1);
    auto* panel = Load<Panel::InGamePanel>("Prefabs/Ui/InGamePanel");
    auto* riflePanel = Load<Panel::Panel>("Prefabs/Ui/SniperRiflePanel");
    gm->inGamePanel = panel;
    gm->sniperRiflePanel = riflePanel;
    // With no rifle shots the panel shows the button that earns some, and with shots the button
    // that uses them. The two swap places, so both are checked after each change.
    GlobalVariable::GameData.SniperRifleSlot = 0;
    gm->ShowInGamePanel(true);
    EXPECT_EQ(panel->levelText->text, "LEVEL 4");
    // The label shows the shots left, maxShoot minus shootCount, here 3 - 0.
    EXPECT_EQ(panel->weaponSlotText->text, "x3");
    EXPECT_EQ(panel->sniperRifleSlotText->text, "0");
    EXPECT_TRUE(panel->addSniperRifleSlotByAdsButton->gameObject->activeSelf());
    EXPECT_FALSE(panel->useSniperRifleButton->gameObject->activeSelf());

    Click(panel->addSniperRifleSlotByAdsButton);
    StepSeconds(3.5);
    EXPECT_EQ(GlobalVariable::GameData.SniperRifleSlot, 3);
    EXPECT_EQ(panel->sniperRifleSlotText->text, "3");
    EXPECT_FALSE(panel->addSniperRifleSlotByAdsButton->gameObject->activeSelf());
    EXPECT_TRUE(panel->useSniperRifleButton->gameObject->activeSelf());
    EXPECT_TRUE(riflePanel->gameObject->activeSelf());

    // A change anywhere reaches the panel through the event, also while it is hidden.
    panel->Hide();
    // The argument is a change and not a new value: 3 - 3 leaves 0, which brings the advertisement
    // button back.
    Utils::Util::UpdateSniperRifleSlotValue(-3);
    EXPECT_EQ(panel->sniperRifleSlotText->text, "0");
    EXPECT_TRUE(panel->addSniperRifleSlotByAdsButton->gameObject->activeSelf());
}

TEST_F(PanelsTest, AddShotsRewardRaisesTheLevelsShotsByFive) {
    ReadyRewarded();
    Manager::GameManager* gm = MakeRules(10, 1);
    auto* panel = Load<Panel::InGamePanel>("Prefabs/Ui/InGamePanel");
    gm->inGamePanel = panel;
    gm->ShowInGamePanel(true);
    // All ten shots are spent, so nothing is left. The reward raises the maximum to 15, and the
    // label shows 15 - 10 = 5.
    gm->shootCount = 10;
    Click(panel->addWeaponSlotsByAdsButton);
    EXPECT_EQ(AdsPosition::positionRewarded, "add_weapon_slots");
    StepSeconds(3.5);
    EXPECT_EQ(panel->weaponSlotText->text, "x5");
    EXPECT_EQ(level_->maxShoot, 15);

    // Near the top of its range the count saturates instead of wrapping around to a negative number.
    level_->maxShoot = std::numeric_limits<int32_t>::max() - 2;
    // Adding five to a value two below the int32 maximum would overflow by three, so the result
    // has to stop at the maximum.
    Click(panel->addWeaponSlotsByAdsButton);
    StepSeconds(3.5);
    EXPECT_EQ(level_->maxShoot, std::numeric_limits<int32_t>::max());
    // The same offer once more with the count already at its limit: it must stay there, and the
    // label still subtracts the ten shots fired.
    Click(panel->addWeaponSlotsByAdsButton);
    StepSeconds(3.5);
    EXPECT_EQ(level_->maxShoot, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(panel->weaponSlotText->text, "x" + std::to_string(std::numeric_limits<int32_t>::max() - 10));
}

TEST_F(PanelsTest, StoppingTheHighlightLeavesBothRifleButtonsStillAtScaleOne) {
    auto* panel = Load<Panel::InGamePanel>("Prefabs/Ui/InGamePanel");
    panel->Show();
    panel->addSniperRifleSlotByAdsButton->gameObject->SetActive(true);  // both shown, to see both pulse
    Button* buttons[] = {panel->useSniperRifleButton, panel->addSniperRifleSlotByAdsButton};
    panel->HighlightSniperRifleButtons(true);
    // Twelve frames are 0.2 s, enough for the pulse to lift the scale visibly above one.
    Step(12);
    for (Button* b : buttons) {
        EXPECT_TRUE(b->GetComponent<Animator>()->enabled());
        EXPECT_GT(b->transform->localScale().x, 1.01f) << b->name();
    }
    panel->HighlightSniperRifleButtons(false);
    // Time passes again after the stop, so a scale still being written by an animator or tween
    // would show up in the exact comparison below.
    Step(12);
    for (Button* b : buttons) {
        EXPECT_FALSE(b->GetComponent<Animator>()->enabled());
        EXPECT_EQ(b->transform->localScale(), Vector3(1, 1, 1)) << b->name();
    }
}

// ---- settings panel ----

TEST_F(PanelsTest, EachSwitchSavesItsFlagAtOnce) {
    auto* panel = Load<Panel::SettingPanel>("Prefabs/Ui/SettingPanel");
    panel->Show();
    // One frame passes after Show so that the switches have started up and taken over their flags
    // before they are read.
    Step();
    struct Case {
        const char* name;
        ::Ui::Switch* sw;
        // The member pointer reaches the flag in the live record and the key reaches the same flag
        // in storage, so one loop can check that the two agree for every switch.
        bool GameData::*flag;
        const char* key;
    };
    const Case cases[] = {{"music", panel->musicSwitch, &GameData::MusicEnable, "MusicEnable"},
                          {"sound", panel->soundSwitch, &GameData::SoundEnable, "SoundEnable"},
                          {"vibrate", panel->vibrateSwitch, &GameData::VibrateEnable, "VibrateEnable"},
                          {"blood", panel->bloodEffectSwitch, &GameData::BloodEffectEnable, "BloodEffectEnable"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.sw, nullptr);
        EXPECT_TRUE(c.sw->active()) << "a new record shows every switch on";
        auto* image = c.sw->GetComponent<Image>();
        EXPECT_EQ(image->sprite, c.sw->onImage);
        // The first click turns the switch off and the second turns it on again. Storage is read
        // after each click, so a save put off until the panel closes would fail here.
        Click(c.sw->GetComponent<Button>());
        EXPECT_FALSE(GlobalVariable::GameData.*c.flag);
        EXPECT_EQ(Saved()[c.key], false);
        EXPECT_EQ(image->sprite, c.sw->offImage);
        Click(c.sw->GetComponent<Button>());
        EXPECT_TRUE(GlobalVariable::GameData.*c.flag);
        EXPECT_EQ(Saved()[c.key], true);
    }
}

TEST_F(PanelsTest, TheSoundSwitchClicksOnlyWhenItTurnsTheSoundOn) {
    auto* panel = Load<Panel::SettingPanel>("Prefabs/Ui/SettingPanel");
    panel->Show();
    Step();
    Click(panel->soundSwitch->GetComponent<Button>());  // off: the click comes after, and is silent
    EXPECT_EQ(Plays("Click"), 0);
    Click(panel->soundSwitch->GetComponent<Button>());  // on
    // The count covers both clicks, so exactly one means that the first stayed silent.
    EXPECT_EQ(Plays("Click"), 1);
}

TEST_F(PanelsTest, SwitchesStartFromTheSavedFlags) {
    // Changed only in the live record and not saved, and before the panel is loaded: the switches
    // take their state from GameData in memory.
    GlobalVariable::GameData.MusicEnable = false;
    GlobalVariable::GameData.BloodEffectEnable = false;
    auto* panel = Load<Panel::SettingPanel>("Prefabs/Ui/SettingPanel");
    panel->Show();
    Step();
    EXPECT_FALSE(panel->musicSwitch->active());
    EXPECT_TRUE(panel->soundSwitch->active());
    EXPECT_TRUE(panel->vibrateSwitch->active());
    EXPECT_FALSE(panel->bloodEffectSwitch->active());
    EXPECT_EQ(panel->musicSwitch->GetComponent<Image>()->sprite, panel->musicSwitch->offImage);
}

TEST_F(PanelsTest, ResumeInALevelShowsTheInGamePanelAgain) {
    Manager::GameManager* gm = MakeRules(3, 1);
    auto* inGame = Load<Panel::InGamePanel>("Prefabs/Ui/InGamePanel");
    auto* settings = Load<Panel::SettingPanel>("Prefabs/Ui/SettingPanel");
    gm->inGamePanel = inGame;
    gm->settingPanel = settings;
    gm->ShowInGamePanel(true);
    // Opening the settings through the game manager also hides the in-game panel, which gives the
    // resume button something to bring back.
    gm->ShowSettingPanel();
    Step();
    ASSERT_FALSE(inGame->gameObject->activeSelf());
    ASSERT_TRUE(settings->gameObject->activeSelf());
    // Resume and close exclude each other: with a current level the panel offers resume, without
    // one it offers close.
    EXPECT_TRUE(settings->resumeButton->gameObject->activeSelf());
    EXPECT_FALSE(settings->closeButton->gameObject->activeSelf());
    Click(settings->resumeButton);
    EXPECT_FALSE(settings->gameObject->activeSelf());
    EXPECT_TRUE(inGame->gameObject->activeSelf());
}

TEST_F(PanelsTest, CloseOnTheHomeScreenOnlyHidesTheSettings) {
    Manager::GameManager* gm = MakeRules(3, 1);
    // Must come before the settings are shown, since the choice between close and resume depends
    // on whether there is a current level.
    levels_->currentLevel = nullptr;  // the home screen: no level
    // Loaded and attached but never shown, so the last check can tell that closing does not bring
    // it up the way resume does.
    auto* inGame = Load<Panel::InGamePanel>("Prefabs/Ui/InGamePanel");
    auto* settings = Load<Panel::SettingPanel>("Prefabs/Ui/SettingPanel");
    gm->inGamePanel = inGame;
    settings->Show();
    Step();
    EXPECT_TRUE(settings->closeButton->gameObject->activeSelf());
    EXPECT_FALSE(settings->resumeButton->gameObject->activeSelf());
    Click(settings->closeButton);
    EXPECT_FALSE(settings->gameObject->activeSelf());
    EXPECT_FALSE(inGame->gameObject->activeSelf());
}

// ---- level transition ----

TEST_F(PanelsTest, TransitionCallsTheActionAt165SecondsAndHidesAt205WithTheMaskFollowingTheLogo) {
    auto* t = Load<::Ui::LoadingLevel>("Prefabs/Ui/LoadingLevel");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->gameObject->activeSelf()) << "hidden between runs";
    double actionAt = -1;
    const double start = Time::time();
    // The callback writes to a local by reference, so the loop below has to step past the moment
    // it runs before the test leaves this scope.
    t->Play(1.0f, [&] { actionAt = Time::time() - start; });
    EXPECT_TRUE(t->gameObject->activeSelf());
    EXPECT_TRUE(t->isShowing);
    RectTransform* logo = t->logoRectTransform;
    RectTransform* mask = t->maskRectTransform;
    double hiddenAt = -1, closeAt = -1;
    bool maskFollowed = true;
    float logoAfter01 = 0, maskAfter01 = 0;
    while (Time::time() - start < 2.5) {
        // Taken before the step, so that the frame in which isShowing drops can be recognised as
        // the start of the closing part.
        const bool wasShowing = t->isShowing;
        Step();
        const double now = Time::time() - start;
        // Checked only while isShowing holds. Afterwards the two part ways: the logo grows to 1.5
        // and the mask to 15.
        if (t->isShowing) maskFollowed = maskFollowed && mask->localScale() == logo->localScale();
        if (wasShowing && !t->isShowing) closeAt = now;
        // Overwritten in each frame of the first 0.1 s after the closing starts, so the values of
        // the sixth frame remain. The extra half frame keeps rounding from cutting that frame off.
        if (closeAt > 0 && now - closeAt < 0.1 + 0.5 * kDt) {
            logoAfter01 = logo->localScale().x;
            maskAfter01 = mask->localScale().x;
        }
        if (hiddenAt < 0 && !t->gameObject->activeSelf()) hiddenAt = now;
        // This window lies between the end of the opening movement and the action at 1.65 s, when
        // the logo must stand still.
        if (now > 0.7 && now < 1.6) {
            EXPECT_NEAR(logo->localScale().x, 1.1f, 1e-4f) << "at rest at " << now;
        }
    }
    EXPECT_TRUE(maskFollowed) << "during the show the mask has the logo's scale in every frame";
    EXPECT_NEAR(actionAt, 1.65, 1.5 * kDt);
    EXPECT_NEAR(closeAt, 1.85, 1.5 * kDt);
    // The three moments lie 0.2 s apart: action, start of closing, hidden. The last gets a wider
    // tolerance of two and a half frames.
    EXPECT_NEAR(hiddenAt, 2.05, 2.5 * kDt);
    EXPECT_NEAR(logoAfter01, 1.5f, 0.02f);
    EXPECT_LT(maskAfter01, 15.0f);  // the mask is still opening when the logo has finished
    EXPECT_NEAR(mask->localScale().x, 15.0f, 1e-3f);
    EXPECT_NEAR(t->logo->color.a, 0.0f, 1e-4f);
    // The cover draws only outside the mask.
    auto* cover = mask->GetComponentInChildren<::Ui::InvertedMaskImage>(true);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->RenderStencil(1).comp, stencil::kNotEqual);
}

TEST_F(PanelsTest, TransitionShowsTheSelectedHerosSkinLogoAndKeepsTheLastOneForASkinWithout) {
    auto* t = Load<::Ui::LoadingLevel>("Prefabs/Ui/LoadingLevel");
    ASSERT_EQ(t->voltcladSprites.size(), 4u);
    // The default data has no record for Voltclad. Without this entry GetCurrentHeroGameData()
    // would find none to set a skin on once he is selected.
    GlobalVariable::GameData.ListHeroGameData->push_back(HeroGameData{::Hero::Voltclad, true, 0, 1, std::vector<int32_t>{0}, std::nullopt});
    struct Case {
        ::Hero hero;
        int skin;
        std::shared_ptr<UiSprite> expected;
    };
    // The order matters, because all cases run on one transition and the logo carries over. The
    // last two expect Duskhand's logo 3 left by the third case, even after the hero has changed to
    // Voltclad.
    const Case cases[] = {
        {::Hero::Voltclad, 2, t->voltcladSprites[2]},
        {::Hero::Duskhand, 0, t->duskhandSprites[0]},
        {::Hero::Duskhand, 3, t->duskhandSprites[3]},
        {::Hero::Duskhand, 9, t->duskhandSprites[3]},   // no logo for skin 9: the last one stays
        {::Hero::Voltclad, -1, t->duskhandSprites[3]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.hero)) + ":" + std::to_string(c.skin));
        GlobalVariable::GameData.SelectedHero = c.hero;
        // Comes after the hero is selected, because the lookup returns the record of the selected
        // hero.
        Utils::Util::GetCurrentHeroGameData()->CurrentSkinId = c.skin;
        int actions = 0;
        t->Play(1.0f, [&] { ++actions; });
        EXPECT_EQ(t->logo->sprite, c.expected);
        // Longer than the 2.05 s a transition takes, so each case begins with the previous one
        // finished and hidden.
        StepSeconds(2.2);
        EXPECT_EQ(actions, 1) << "the transition runs through";
        EXPECT_FALSE(t->gameObject->activeSelf());
    }
    // Every logo is a texture drawn by code, loadable by its sprite's path.
    for (const auto& s : t->duskhandSprites) {
        std::string error;
        EXPECT_NE(Texture2D::LoadAsset(s->texturePath, error), nullptr) << error;
    }
}

// ---- content ----

TEST_F(PanelsTest, PlayUiBuildsWithEveryButtonBoundToAKnownOperation) {
    // The capture starts before the prefab is instantiated, so errors logged while it is being
    // built are counted.
    LogCapture log;
    GameObject* ui = Instantiate(Resources::LoadTemplate("Prefabs/Ui/PlayUi"));
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
    // Passing true includes inactive objects. The panels are hidden here, so their buttons would
    // be skipped without it.
    for (auto* b : ui->GetComponentsInChildren<Panel::GameManagerButton>(true))
        EXPECT_TRUE(Panel::GameManagerButton::IsKnownAction(b->action)) << b->gameObject->PathName();
    auto* hint = GameObject::Find("PlayUi");
    ASSERT_NE(hint, nullptr);
    // Every panel of the play part is there, hidden, with the component the game manager expects.
    int panels = 0;
    for (auto* p : ui->GetComponentsInChildren<Panel::Panel>(true)) {
        EXPECT_FALSE(p->gameObject->activeSelf()) << p->gameObject->PathName();
        ++panels;
    }
    // An exact count, so adding a panel to the prefab or removing one means changing this number
    // too.
    EXPECT_EQ(panels, 8);
    EXPECT_NE(ui->GetComponentInChildren<::Ui::LoadingLevel>(true), nullptr);
    // Touch targets of at least 120 reference pixels.
    for (auto* b : ui->GetComponentsInChildren<Button>(true)) {
        auto* rt = b->GetComponent<RectTransform>();
        // sizeDelta is the real size only when both anchors coincide. With anchors apart it is the
        // difference from the size of the parent, so comparing it with 120 would mean nothing.
        if (rt->anchorMin != rt->anchorMax) continue;  // stretched over a parent that is checked itself
        EXPECT_GE(std::min(rt->sizeDelta.x, rt->sizeDelta.y), 120.0f) << b->gameObject->PathName();
    }
}

TEST_F(PanelsTest, HintCloseHidesThePanelAndTurnsAimingBackOnThroughTheGameManager) {
    Manager::GameManager* gm = MakeRules(3, 1);
    auto* hint = Load<Panel::Panel>("Prefabs/Ui/HintPanel");
    // The button carries only the name of an operation. The game manager then hides the panel it
    // holds in this field, so the field must point to the instance under test.
    gm->doNotKillHostagePanel = hint;
    hint->Show();
    Step();
    Button* ok = nullptr;
    for (auto* b : hint->GetComponentsInChildren<Panel::GameManagerButton>(true))
        if (b->action == "HideNotKillHostagePanel") ok = b->GetComponent<Button>();
    // If no button in the prefab has that action, ok is still null and Click reports the failure.
    Click(ok);
    EXPECT_FALSE(hint->gameObject->activeSelf());
}

}  // namespace
