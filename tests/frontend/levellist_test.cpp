// The level lists as shipped, stepped frame by frame through the real loop: the looks of a new game,
// after a win and with every level recorded; records that match no cell; a hero without a record; the
// fill-once rule and the required refresh; a cell pressed on the screen playing its level through the
// home manager's transition; the back button.
#include <string>
#include <vector>

#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/device/Screen.h"
#include "engine/input/Input.h"
#include "engine/scene/Template.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "frontend/LoadingLevel.h"
#include "frontend/RegisterCarousel.h"
#include "frontend/RegisterPanels.h"
#include "frontend/home/HomeManager.h"
#include "frontend/home/LevelItem.h"
#include "frontend/home/LevelPanel.h"
#include "level/GameManager.h"
#include "services/ServicesTestSupport.h"

namespace {

using namespace engine;
using testing_support::kDt;
using testing_support::Step;

enum class Look { Locked, Current, Played };

class LevelListTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        savedRoots_ = Resources::Roots();
        Resources::SetRoots({GAME_ASSETS_DIR});
        Resources::ClearCache();
        engine::Ui::Reset();
        RegisterUiComponents();
        RegisterPanelComponents();
        RegisterCarouselComponents();
        Tweens::Install();
        Input::Reset();
        Input::Install();
        engine::Ui::Install();
        Screen::SetSize(1080, 1920);
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<RectTransform>();
        canvas_->AddComponent<Canvas>();
    }
    void TearDown() override {
        SceneManager::ResetAll();
        Manager::HomeManager::Instance = nullptr;
        Manager::GameManager::Instance = nullptr;
        Tweens::Reset();
        engine::Ui::Reset();
        Input::Uninstall();
        Input::Reset();
        Screen::SetSize(540, 960);
        Resources::SetRoots(savedRoots_);
        Resources::ClearCache();
        GlobalVariable::GameData = ::GameData();
        ServicesTest::TearDown();
    }

    // A list as the home screen holds it: loaded hidden, woken when first shown.
    Panel::LevelPanel* LoadPanel(const std::string& hero) {
        GameObject* g = Instantiate(Resources::LoadTemplate("Prefabs/Home/LevelPanel_" + hero), canvas_->transform);
        EXPECT_NE(g, nullptr) << hero;
        if (!g) return nullptr;
        EXPECT_FALSE(g->activeSelf());
        return g->GetComponent<Panel::LevelPanel>();
    }
    static std::vector<::Ui::LevelItem*> Cells(Panel::LevelPanel* p) {
        return p->GetComponentsInChildren<::Ui::LevelItem>(true);
    }
    static ::Ui::LevelItem* CellOf(Panel::LevelPanel* p, int32_t id) {
        for (::Ui::LevelItem* c : Cells(p))
            if (c->levelId == id) return c;
        return nullptr;
    }
    static bool On(const Ref<Image>& i) { return i->gameObject->activeSelf(); }
    static int Stars(::Ui::LevelItem* c) { return On(c->Star1) + On(c->Star2) + On(c->Star3); }
    // Checks one cell against a look, with the stars shown for a played cell.
    static void ExpectLook(::Ui::LevelItem* c, Look look, int stars = 0) {
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE("level " + std::to_string(c->levelId));
        EXPECT_EQ(On(c->LockedImage), look == Look::Locked);
        EXPECT_EQ(On(c->InProgressImage), look == Look::Current);
        EXPECT_EQ(On(c->PlayedImage), look == Look::Played);
        EXPECT_EQ(c->text->gameObject->activeSelf(), look != Look::Locked);
        EXPECT_EQ(c->text->text, std::to_string(c->levelId));
        if (look == Look::Played) {
            EXPECT_EQ(Stars(c), stars);
            // Earned stars fill from the first.
            EXPECT_EQ(On(c->Star1), stars >= 1);
            EXPECT_EQ(On(c->Star3), stars == 3);
        } else {
            EXPECT_EQ(Stars(c), 0);
        }
    }
    static std::string Progress(Panel::LevelPanel* p) { return p->levelProgressText->text; }

    // The home side of a cell's click: the home manager with its panel and transition, and the rules.
    void MakeHome() {
        GameObject* homeObject = GameObject::Create("Home");
        homeObject->SetActive(false);
        home_ = homeObject->AddComponent<Manager::HomeManager>();
        homePanel_ = GameObject::Create("HomePanel", canvas_->transform);
        homePanel_->SetActive(false);
        GameObject* t = Instantiate(Resources::LoadTemplate("Prefabs/Ui/LoadingLevel"), canvas_->transform);
        ASSERT_NE(t, nullptr);
        transition_ = t->GetComponent<::Ui::LoadingLevel>();
        home_->homePanel = homePanel_;
        home_->loadingLevel = transition_;
        Manager::HomeManager::Instance = home_;
        Manager::GameManager::Instance = GameObject::Create("GameManager")->AddComponent<Manager::GameManager>();
    }
    // Whether pressing the cell plays it: the list closes and the transition begins.
    bool Plays(Panel::LevelPanel* p, int32_t id) {
        p->Show();
        transition_->gameObject->SetActive(false);
        CellOf(p, id)->PlayLevel();
        const bool played = !p->gameObject->activeSelf() && transition_->gameObject->activeSelf();
        Step(150);  // let the transition end
        return played;
    }
    static std::vector<LevelData> Records(int count, int first = 1) {
        std::vector<LevelData> out;
        for (int i = first; i < first + count; ++i) out.push_back({i, i % 4});
        return out;
    }
    void Press(Vector2 at) {
        Input::QueuePointer(PointerPhase::Down, at);
        Step();
        Input::QueuePointer(PointerPhase::Up, at);
        Step();
    }
    static Vector2 Centre(Component* c) {
        const Rect r = c->GetComponent<RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    GameObject* canvas_ = nullptr;
    Manager::HomeManager* home_ = nullptr;
    GameObject* homePanel_ = nullptr;
    ::Ui::LoadingLevel* transition_ = nullptr;
    std::vector<std::string> savedRoots_;
};

TEST_F(LevelListTest, TheShippedListsHoldTheirLevelsInOrderWithTouchSizedCells) {
    struct Case {
        const char* hero;
        ::Hero value;
        int count;
    };
    for (const Case& c : {Case{"Duskhand", ::Hero::Duskhand, 50}, Case{"Voltclad", ::Hero::Voltclad, 30}}) {
        SCOPED_TRACE(c.hero);
        Panel::LevelPanel* p = LoadPanel(c.hero);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->hero, c.value);
        const auto cells = Cells(p);
        ASSERT_EQ(static_cast<int>(cells.size()), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(cells[static_cast<size_t>(i)]->levelId, i + 1);
            const Vector2 size = cells[static_cast<size_t>(i)]->GetComponent<RectTransform>()->sizeDelta;
            EXPECT_GE(std::min(size.x, size.y), 120.0f);
        }
        EXPECT_EQ(Progress(p), "0/" + std::to_string(c.count));
    }
}

// New game, Duskhand's list opened: cell 1 current, the rest as shipped (locked), the progress text as
// shipped; with no level list yet cells 1 and 2 are open, cell 3 is not.
TEST_F(LevelListTest, ANewGameShowsTheFirstLevelCurrentAndOpensTheFirstTwo) {
    MakeHome();
    Panel::LevelPanel* p = LoadPanel("Duskhand");
    ASSERT_NE(p, nullptr);
    p->Show();
    ASSERT_EQ(p->_levelItems.size(), 50u);
    for (const auto& c : p->_levelItems) EXPECT_EQ(c->levelPanel.Get(), p);
    ExpectLook(CellOf(p, 1), Look::Current);
    for (int id = 2; id <= 50; ++id) ExpectLook(CellOf(p, id), Look::Locked);
    EXPECT_EQ(Progress(p), "0/50");

    EXPECT_TRUE(Plays(p, 1));
    EXPECT_TRUE(Plays(p, 2));
    EXPECT_FALSE(Plays(p, 3));
}

// Duskhand wins level 1 with two stars: a refresh that is not required changes nothing once the list is
// filled; the game manager's required one shows cell 1 played, cell 2 current and 1/50.
TEST_F(LevelListTest, AWinShowsAfterTheRequiredRefresh) {
    MakeHome();
    Panel::LevelPanel* p = LoadPanel("Duskhand");
    ASSERT_NE(p, nullptr);
    p->Show();
    Utils::Util::GetHeroGameData(::Hero::Duskhand)->ListLevelData = std::vector<LevelData>{{1, 2}};
    p->SetLevelItemsStatus(false);
    ExpectLook(CellOf(p, 1), Look::Current);
    EXPECT_EQ(Progress(p), "0/50");

    p->SetLevelItemsStatus(true);
    ExpectLook(CellOf(p, 1), Look::Played, 2);
    ExpectLook(CellOf(p, 2), Look::Current);
    ExpectLook(CellOf(p, 3), Look::Locked);
    EXPECT_EQ(Progress(p), "1/50");
    EXPECT_TRUE(Plays(p, 1));
    EXPECT_TRUE(Plays(p, 2));
    EXPECT_FALSE(Plays(p, 3));
}

// Every level recorded: each cell played with its stars, none current, 50/50, and every cell open.
TEST_F(LevelListTest, EveryLevelRecordedLeavesNoCellCurrent) {
    MakeHome();
    Utils::Util::GetHeroGameData(::Hero::Duskhand)->ListLevelData = Records(50);
    Panel::LevelPanel* p = LoadPanel("Duskhand");
    ASSERT_NE(p, nullptr);
    p->Show();
    for (int id = 1; id <= 50; ++id) ExpectLook(CellOf(p, id), Look::Played, id % 4);
    EXPECT_EQ(Progress(p), "50/50");
    EXPECT_TRUE(Plays(p, 50));
}

// A record whose level has no cell, or whose stars are out of range, changes nothing; the rest applies.
TEST_F(LevelListTest, RecordsWithoutACellOrWithBadStarsChangeNothing) {
    Utils::Util::GetHeroGameData(::Hero::Duskhand)->ListLevelData = std::vector<LevelData>{{1, 3}, {77, 2}, {2, 9}, {3, -1}};
    Panel::LevelPanel* p = LoadPanel("Duskhand");
    ASSERT_NE(p, nullptr);
    p->Show();
    ExpectLook(CellOf(p, 1), Look::Played, 3);
    ExpectLook(CellOf(p, 2), Look::Locked);
    ExpectLook(CellOf(p, 3), Look::Locked);
    ExpectLook(CellOf(p, 5), Look::Current);  // four records: the fifth level is next
    EXPECT_EQ(Progress(p), "4/50");
}

// Voltclad without a record: the list stays as shipped and its cells do nothing; once it has a record
// the list still waits for a required refresh, which shows 5/30 for five recorded levels.
TEST_F(LevelListTest, AHeroWithoutARecordKeepsItsShippedLookUntilARequiredRefresh) {
    MakeHome();
    Panel::LevelPanel* p = LoadPanel("Voltclad");
    ASSERT_NE(p, nullptr);
    p->SetLevelItemsStatus(true);  // before it ever woke: nothing
    EXPECT_FALSE(p->_isSetLevelItemStatus);
    p->Show();
    EXPECT_TRUE(p->_isSetLevelItemStatus);
    for (int id = 1; id <= 30; ++id) ExpectLook(CellOf(p, id), Look::Locked);
    EXPECT_EQ(Progress(p), "0/30");
    EXPECT_FALSE(Plays(p, 1));

    HeroGameData volt;
    volt.Hero = ::Hero::Voltclad;
    volt.IsUnlock = true;
    volt.ListLevelData = Records(5);
    GlobalVariable::GameData.ListHeroGameData->push_back(volt);
    p->SetLevelItemsStatus(false);
    ExpectLook(CellOf(p, 1), Look::Locked);
    p->SetLevelItemsStatus(true);
    for (int id = 1; id <= 5; ++id) ExpectLook(CellOf(p, id), Look::Played, id % 4);
    ExpectLook(CellOf(p, 6), Look::Current);
    EXPECT_EQ(Progress(p), "5/30");
}

// A press on cell 2 on the screen: the list closes and the home screen shows under the transition; the
// transition's action starts level 2 after 1.65 s and hides the home screen again.
TEST_F(LevelListTest, APressedCellPlaysItsLevelThroughTheTransition) {
    MakeHome();
    LogCapture log;
    Panel::LevelPanel* p = LoadPanel("Duskhand");
    ASSERT_NE(p, nullptr);
    p->Show();
    Step();
    Press(Centre(CellOf(p, 2)));
    EXPECT_FALSE(p->gameObject->activeSelf());
    EXPECT_TRUE(homePanel_->activeSelf());
    EXPECT_TRUE(home_->gameObject->activeSelf());
    EXPECT_TRUE(transition_->gameObject->activeSelf());
    EXPECT_FALSE(log.Contains("Select level 2"));

    const double pressed = Time::time() - kDt;  // the click landed in the release frame
    while (!log.Contains("Select level 2") && Time::time() - pressed < 3.0) Step();
    EXPECT_NEAR(Time::time() - pressed, 1.65, 2.5 * kDt);
    EXPECT_EQ(Utils::Util::GetHeroGameData(::Hero::Duskhand)->CurrentLevelId, 2);
    EXPECT_FALSE(homePanel_->activeSelf());
    Step(40);
    EXPECT_FALSE(transition_->gameObject->activeSelf());
}

TEST_F(LevelListTest, TheBackButtonClosesTheListAndShowsTheHomeScreen) {
    MakeHome();
    Panel::LevelPanel* p = LoadPanel("Voltclad");
    ASSERT_NE(p, nullptr);
    p->Show();
    Step();
    ASSERT_TRUE(p->backButton);
    Press(Centre(p->backButton.Get()));
    EXPECT_FALSE(p->gameObject->activeSelf());
    EXPECT_TRUE(homePanel_->activeSelf());
    EXPECT_FALSE(transition_->gameObject->activeSelf());
}

}  // namespace
