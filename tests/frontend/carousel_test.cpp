// The skin carousel stepped frame by frame through the real loop: a drag on the shipped carousel that
// glides to the nearest cell and reports it to the home manager, the bands and their edges, the pointer
// freezing the glide, a carousel first shown late, the cell frames, a single cell and no cells, a saved
// skin beyond the cells, and the unlock-by-coin button following the coins.
#include <cmath>
#include <string>
#include <vector>

#include "core/GlobalEvent.h"
#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/device/Screen.h"
#include "engine/input/Input.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Ui.h"
#include "frontend/RegisterCarousel.h"
#include "frontend/RegisterPanels.h"
#include "frontend/home/HomeManager.h"
#include "frontend/home/SkinItem.h"
#include "frontend/home/SwipeMenu.h"
#include "frontend/home/UnlockSkinByCoins.h"
#include "services/ServicesTestSupport.h"

namespace {

using namespace engine;
using testing_support::Step;

class CarouselTest : public servicestest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        savedRoots_ = Resources::Roots();
        Resources::SetRoots({TEST_FIXTURES_DIR "/frontend/fixtures", GAME_ASSETS_DIR});
        Resources::ClearCache();
        engine::Ui::Reset();
        RegisterUiComponents();
        RegisterPanelComponents();
        RegisterCarouselComponents();
        Input::Reset();
        Input::Install();
        engine::Ui::Install();  // the pointer comes from engine/input, as in the game
        Screen::SetSize(1080, 1920);
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<RectTransform>();
        canvas_->AddComponent<Canvas>();
        // The home manager only as the carousels' listener: never woken, so its start-up stays out.
        GameObject* homeObject = GameObject::Create("Home");
        homeObject->SetActive(false);
        home_ = homeObject->AddComponent<Manager::HomeManager>();
        Manager::HomeManager::Instance = home_;
    }
    void TearDown() override {
        SceneManager::ResetAll();
        Manager::HomeManager::Instance = nullptr;
        engine::Ui::Reset();
        Input::Uninstall();
        Input::Reset();
        Screen::SetSize(540, 960);
        Resources::SetRoots(savedRoots_);
        Resources::ClearCache();
        GlobalVariable::GameData = ::GameData();
        ServicesTest::TearDown();
    }

    ::Ui::SwipeMenu* Load(const std::string& path, bool active = true) {
        GameObject* root = Instantiate(Resources::LoadTemplate(path), canvas_->transform);
        EXPECT_NE(root, nullptr) << path;
        if (!root) return nullptr;
        root->SetActive(active);
        ::Ui::SwipeMenu* menu = root->GetComponentInChildren<::Ui::SwipeMenu>(true);
        EXPECT_NE(menu, nullptr) << path;
        return menu;
    }
    // A fresh carousel in place of the previous one (for tables of cases).
    ::Ui::SwipeMenu* Fresh(const std::string& path) {
        if (GameObject* old = lastRoot_.Get()) Destroy(old);
        Step();
        ::Ui::SwipeMenu* menu = Load(path);
        if (menu) lastRoot_ = RootOf(menu);
        return menu;
    }
    // The loaded carousel's own root object, just under the canvas.
    GameObject* RootOf(Component* c) const {
        Transform* t = c->transform;
        while (t->parent() && t->parent() != canvas_->transform) t = t->parent();
        return t->gameObject;
    }
    int32_t Reported(::Hero hero) const { return home_->_currentSkinIds[static_cast<size_t>(hero)]; }
    static ::Ui::SkinItem* Cell(::Ui::SwipeMenu* m, int i) { return m->transform->GetChild(i)->gameObject->GetComponent<::Ui::SkinItem>(); }
    static float ScaleX(::Ui::SwipeMenu* m, int i) { return m->transform->GetChild(i)->localScale().x; }
    static bool Lit(::Ui::SkinItem* c) { return c->activeContainerImage->gameObject->activeSelf(); }
    static bool Framed(::Ui::SkinItem* c) { return c->containerImage->gameObject->activeSelf(); }

    // The bar put at `value` while the pointer is held away from the carousel, then released: where the
    // carousel is left to rest after the drag.
    void DragTo(::Ui::SwipeMenu* m, float value) {
        Input::QueuePointer(PointerPhase::Down, {540, 1900});
        Step();
        m->scrollBar->SetValue(value);
        Step();
        Input::QueuePointer(PointerPhase::Up, {540, 1900});
        Step();
    }

    GameObject* canvas_ = nullptr;
    Manager::HomeManager* home_ = nullptr;
    Ref<GameObject> lastRoot_;
    std::vector<std::string> savedRoots_;
};

// The shipped carousel dragged by the pointer to 0.45 and let go: it glides to cell 1, which grows
// while the rest shrink, and cell 1 is reported only once the bar is within 0.01 of 1/3.
TEST_F(CarouselTest, ADragReleasedNearACellGlidesThereAndReportsItOnArrival) {
    LogCapture log;
    ::Ui::SwipeMenu* menu = Load("Prefabs/Home/SkinCarousel_Duskhand");
    ASSERT_NE(menu, nullptr);
    Step();
    ASSERT_TRUE(menu->IsReady());
    ASSERT_EQ(menu->_positions.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(menu->_positions[static_cast<size_t>(i)], i / 3.0f, 1e-6f);
    EXPECT_EQ(Reported(::Hero::Duskhand), 0);  // resting on the first cell reports it

    // 459 px to the left is 0.45 of the 1020 px the content can travel.
    const Rect view = menu->GetComponent<RectTransform>()->screenRect();
    const float y = view.y + view.height / 2;
    Input::QueuePointer(PointerPhase::Down, {540, y});
    Step();
    Input::QueuePointer(PointerPhase::Move, {81, y});
    Step(2);
    EXPECT_NEAR(menu->scrollBar->value(), 0.45f, 0.002f);
    EXPECT_NEAR(menu->_scrollPos, 0.45f, 0.002f);
    Input::QueuePointer(PointerPhase::Up, {81, y});
    Step();

    Step(5);
    EXPECT_GT(std::abs(menu->scrollBar->value() - 1 / 3.0f), 0.01f);
    EXPECT_LT(menu->scrollBar->value(), 0.45f);
    EXPECT_EQ(Reported(::Hero::Duskhand), 0) << "reported before the bar reached the cell";
    EXPECT_EQ(menu->currentIndex, 0);

    int frames = 0;
    while (Reported(::Hero::Duskhand) != 1 && frames < 120) Step(), ++frames;
    EXPECT_EQ(Reported(::Hero::Duskhand), 1);
    EXPECT_EQ(menu->currentIndex, 1);
    EXPECT_LT(std::abs(menu->scrollBar->value() - 1 / 3.0f), 0.01f);
    Step(60);
    EXPECT_NEAR(menu->scrollBar->value(), 1 / 3.0f, 1e-3f);
    // The content followed the bar: cell 1 sits in the middle of the screen.
    const Rect cell1 = menu->transform->GetChild(1)->gameObject->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(cell1.x + cell1.width / 2, 540.0f, 2.0f);
    EXPECT_NEAR(ScaleX(menu, 1), 1.143f, 0.005f);
    EXPECT_EQ(menu->transform->GetChild(1)->localScale().z, 0.0f);
    for (int i : {0, 2, 3}) {
        EXPECT_NEAR(ScaleX(menu, i), 1.0f, 0.005f) << i;
        EXPECT_FALSE(Lit(Cell(menu, i))) << i;
        EXPECT_TRUE(Framed(Cell(menu, i))) << i;
    }
    EXPECT_TRUE(Lit(Cell(menu, 1)));
    EXPECT_FALSE(Framed(Cell(menu, 1)));
    for (auto& l : log.lines()) if (l.level != LogLevel::Log) ADD_FAILURE() << l.text;
}

// Where a release leaves the bar: inside a band it glides to that band's cell; exactly on a band's edge
// it lies in no band, so nothing glides, grows or is reported.
TEST_F(CarouselTest, AReleaseRestsOnTheCellOfItsBandAndAnEdgeBelongsToNone) {
    struct Case {
        float released;
        int cell;  // -1: in no band
    };
    const Case cases[] = {{0.45f, 1}, {0.9f, 3}, {0.1f, 0}, {0.6f, 2}, {1.0f / 6.0f, -1}, {0.5f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.released);
        ::Ui::SwipeMenu* menu = Fresh("carousel/Bare4");
        ASSERT_NE(menu, nullptr);
        Step();
        DragTo(menu, c.released);
        home_->_currentSkinIds = {-1, -1, -1};
        std::vector<float> scales;
        for (int i = 0; i < 4; ++i) scales.push_back(ScaleX(menu, i));
        Step(90);
        if (c.cell < 0) {
            EXPECT_EQ(menu->scrollBar->value(), c.released);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(ScaleX(menu, i), scales[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(Reported(::Hero::Duskhand), -1);
        } else {
            EXPECT_NEAR(menu->scrollBar->value(), menu->_positions[static_cast<size_t>(c.cell)], 1e-3f);
            EXPECT_EQ(Reported(::Hero::Duskhand), c.cell);
            EXPECT_EQ(menu->currentIndex, c.cell);
            EXPECT_GT(ScaleX(menu, c.cell), 1.14f);
        }
    }
}

// A press anywhere on the screen holds the carousel to the bar, which does not move on its own.
TEST_F(CarouselTest, HoldingThePointerElsewhereFreezesTheGlide) {
    ::Ui::SwipeMenu* menu = Load("carousel/Bare4");
    ASSERT_NE(menu, nullptr);
    Step();
    DragTo(menu, 0.9f);
    Step(3);
    const float gliding = menu->scrollBar->value();
    ASSERT_GT(gliding, 0.9f);
    Input::QueuePointer(PointerPhase::Down, {100, 100});
    Step(20);
    EXPECT_EQ(menu->scrollBar->value(), gliding);
    Input::QueuePointer(PointerPhase::Up, {100, 100});
    Step(60);
    EXPECT_NEAR(menu->scrollBar->value(), 1.0f, 1e-3f);
    EXPECT_EQ(Reported(::Hero::Duskhand), 3);
}

// The home screen's start snaps the selected hero's carousel; the other one, shown first when the player
// browses to it, starts then, rests on its first cell and reports it for its own hero.
TEST_F(CarouselTest, ACarouselShownLateStartsThenAndRestsOnItsFirstCell) {
    ::Ui::SwipeMenu* dusk = Load("Prefabs/Home/SkinCarousel_Duskhand");
    ::Ui::SwipeMenu* volt = Load("Prefabs/Home/SkinCarousel_Voltclad", false);
    ASSERT_NE(dusk, nullptr);
    ASSERT_NE(volt, nullptr);
    Step();
    ASSERT_TRUE(dusk->IsReady());
    EXPECT_FALSE(volt->IsReady());

    dusk->SetActiveItem(2);
    EXPECT_EQ(Reported(::Hero::Duskhand), 2);  // at once, before the bar moves
    EXPECT_EQ(dusk->scrollBar->value(), 0.0f);
    Step(90);
    EXPECT_NEAR(dusk->scrollBar->value(), 2 / 3.0f, 1e-3f);
    EXPECT_EQ(Reported(::Hero::Duskhand), 2);
    EXPECT_EQ(Reported(::Hero::Voltclad), -1);  // a hidden carousel does nothing

    RootOf(volt)->SetActive(true);
    EXPECT_FALSE(volt->IsReady());
    Step();
    EXPECT_TRUE(volt->IsReady());
    EXPECT_EQ(Reported(::Hero::Voltclad), 0);
    EXPECT_EQ(Reported(::Hero::Duskhand), 2);
}

// A click lights only the clicked cell's frame, and the carousel's next pass puts it out again unless
// the carousel rests there; the lock icon follows SetLockStatus.
TEST_F(CarouselTest, ACellsClickLightsItsFrameUntilTheCarouselsNextPass) {
    ::Ui::SwipeMenu* menu = Load("Prefabs/Home/SkinCarousel_Duskhand");
    ASSERT_NE(menu, nullptr);
    Step(10);
    ::Ui::SkinItem* cell2 = Cell(menu, 2);
    ASSERT_FALSE(Lit(cell2));
    ASSERT_TRUE(cell2->_button);
    PointerEventData e;
    cell2->_button->OnPointerClick(e);
    EXPECT_TRUE(Lit(cell2));
    EXPECT_FALSE(Framed(cell2));
    Step();
    EXPECT_FALSE(Lit(cell2));
    EXPECT_TRUE(Framed(cell2));
    EXPECT_TRUE(Lit(Cell(menu, 0)));

    // The shipped looks: Duskhand's first skin open, the rest locked.
    EXPECT_FALSE(Cell(menu, 0)->lockImage->gameObject->activeSelf());
    EXPECT_TRUE(cell2->lockImage->gameObject->activeSelf());
    cell2->SetLockStatus(false);
    EXPECT_FALSE(cell2->lockImage->gameObject->activeSelf());
    cell2->SetLockStatus(true);
    EXPECT_TRUE(cell2->lockImage->gameObject->activeSelf());
}

// One cell: no division by zero (the spacing 1 / (n - 1) would be infinite); the cell owns the whole bar,
// so the carousel is ready, glides back to it from anywhere and reports it.
TEST_F(CarouselTest, ASingleCellCarouselRestsOnItsCell) {
    LogCapture log;
    ::Ui::SwipeMenu* menu = Load("carousel/One");
    ASSERT_NE(menu, nullptr);
    Step();
    ASSERT_TRUE(menu->IsReady());
    ASSERT_EQ(menu->_positions.size(), 1u);
    EXPECT_EQ(menu->_positions[0], 0.0f);
    EXPECT_TRUE(std::isfinite(menu->_distance));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    DragTo(menu, 0.8f);
    Step(90);
    EXPECT_NEAR(menu->scrollBar->value(), 0.0f, 1e-3f);
    EXPECT_EQ(Reported(::Hero::Duskhand), 0);
    EXPECT_TRUE(std::isfinite(menu->transform->GetChild(0)->localScale().x));
    EXPECT_GT(ScaleX(menu, 0), 1.14f);

    menu->SetActiveItem(0);
    EXPECT_EQ(menu->_scrollPos, 0.0f);
}

// No cells: never ready (the home screen's start would wait), said once; the calls do nothing.
TEST_F(CarouselTest, ACarouselWithoutCellsNeverBecomesReady) {
    LogCapture log;
    ::Ui::SwipeMenu* menu = Load("carousel/Empty");
    ASSERT_NE(menu, nullptr);
    Step(3);
    EXPECT_FALSE(menu->IsReady());
    EXPECT_EQ(log.Count(LogLevel::Warning, "no skin cells"), 1);
    menu->SetActiveItem(0);
    menu->SetActiveItemByIndex(0);
    Step();
    EXPECT_EQ(Reported(::Hero::Duskhand), -1);
}

// A saved skin the carousel has no cell for (a damaged or older save) is logged and the first cell
// shown instead of reading past the snap positions; a control asking for a missing cell changes nothing.
TEST_F(CarouselTest, ASavedSkinBeyondTheCellsIsLoggedAndTheFirstCellShown) {
    for (int32_t saved : {4, 7, -1}) {
        SCOPED_TRACE(saved);
        LogCapture log;
        ::Ui::SwipeMenu* menu = Fresh("Prefabs/Home/SkinCarousel_Duskhand");
        ASSERT_NE(menu, nullptr);
        Step();
        DragTo(menu, 0.9f);  // somewhere else, so that the fall-back shows
        Step(2);
        home_->_currentSkinIds = {-1, -1, -1};
        menu->SetActiveItem(saved);
        EXPECT_EQ(log.Count(LogLevel::Error, "skin " + std::to_string(saved) + " is beyond its 4 cells"), 1);
        EXPECT_EQ(Reported(::Hero::Duskhand), 0);  // reported at once
        EXPECT_EQ(menu->currentIndex, 0);
        EXPECT_EQ(menu->_scrollPos, 0.0f);
        Step(120);
        EXPECT_NEAR(menu->scrollBar->value(), 0.0f, 1e-3f);
        EXPECT_EQ(Reported(::Hero::Duskhand), 0);

        const float before = menu->scrollBar->value();
        menu->SetActiveItemByIndex(saved);
        EXPECT_EQ(log.Count(LogLevel::Error, "no cell " + std::to_string(saved)), 1);
        EXPECT_EQ(menu->scrollBar->value(), before);
    }
}

// The control's call moves the bar and lights the cell, but the carousel still rests toward its cell:
// the next pass glides back from there and puts the light out.
TEST_F(CarouselTest, SetActiveItemByIndexMovesTheBarButNotWhereTheCarouselRests) {
    ::Ui::SwipeMenu* menu = Load("carousel/Bare4");
    ASSERT_NE(menu, nullptr);
    Step();
    menu->SetActiveItemByIndex(3);
    EXPECT_EQ(menu->scrollBar->value(), 1.0f);
    EXPECT_TRUE(Lit(Cell(menu, 3)));
    EXPECT_EQ(menu->_scrollPos, 0.0f);
    Step();
    EXPECT_NEAR(menu->scrollBar->value(), 0.9f, 1e-5f);
    EXPECT_FALSE(Lit(Cell(menu, 3)));
    Step(120);
    EXPECT_NEAR(menu->scrollBar->value(), 0.0f, 1e-3f);
    EXPECT_EQ(Reported(::Hero::Duskhand), 0);
}

// The unlock-by-coin button follows the coins through the change event, while its object lives.
TEST_F(CarouselTest, TheUnlockByCoinButtonIsInteractableFromTheSkinPriceOn) {
    GlobalVariable::GameData.Coins = 1999;
    GameObject* go = GameObject::Create("UnlockByCoin", canvas_->transform);
    go->SetActive(false);
    go->AddComponent<RectTransform>();
    go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    go->AddComponent<::Ui::UnlockSkinByCoins>();
    go->SetActive(true);
    EXPECT_FALSE(button->interactable);
    Utils::Util::UpdateCoinsValue(1);
    EXPECT_TRUE(button->interactable);
    Utils::Util::UpdateCoinsValue(-2000);
    EXPECT_FALSE(button->interactable);

    Destroy(go);
    Step();
    EXPECT_FALSE(GlobalEvent::OnCoinsChange.HasSubscribers());
    Utils::Util::UpdateCoinsValue(5000);  // nobody left to call
}

}  // namespace
