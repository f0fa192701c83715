// The interface widgets, stepped frame by frame through the real loop: the home-screen layout by screen
// shape, the pressed-sprite button under the real event system, the late-appearing button, the coin
// label following coin changes (and letting go when destroyed), the highlight pulse, and the
// safe-area fitter at three window shapes.
#include <memory>
#include <string>
#include <vector>

#include "core/GlobalEvent.h"
#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/device/Application.h"
#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "frontend/RegisterWidgets.h"
#include "frontend/widgets/AspectRatio.h"
#include "frontend/widgets/Button.h"
#include "frontend/widgets/ButtonAppearLater.h"
#include "frontend/widgets/CoinText.h"
#include "frontend/widgets/HighLightButton.h"
#include "frontend/widgets/SafeArea.h"
#include "game/Registration.h"
#include "support/Frames.h"

namespace {

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::RectTransform;
using engine::Screen;
using engine::ScreenRect;
using engine::Vector2;
using engine::Vector3;
using testing_support::Step;

// Screen, Application, Ui, Anim, SafeArea::Sim and GlobalVariable are shared static state, so
// SetUp puts them into a known state before each test and TearDown hands them on again. The tests
// drive widgets by switching objects on and by running whole frames with Step.
class WidgetsTest : public testing_support::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Ui::Reset();
        engine::RegisterUiComponents();
        engine::RegisterAnimComponents();
        RegisterWidgetComponents();
        engine::Anim::Install();
        // The lambda reads pointer_ at each poll rather than copying it now, which is how Pointer
        // can change the input between frames. It captures the fixture itself, so it must not be
        // polled once the test object is gone.
        engine::EventSystem::SetPointerSource([this] { return pointer_; });
        engine::Ui::Install();
        // Saved before the default data replaces it below. TearDown writes both values back, so
        // coin changes and session flags set by a test don't reach the next one.
        savedData_ = GlobalVariable::GameData;
        savedFirstSession_ = GlobalVariable::IsFirstSession;
        GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
        Screen::SetSize(1080, 1920);
        Screen::ClearSafeArea();
        Screen::SetOrientation(engine::ScreenOrientation::Portrait);
        engine::Application::SetIsEditor(false);
        Utils::SafeArea::Sim = Utils::SafeArea::SimDevice::None;
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<RectTransform>();
        canvas_->AddComponent<engine::Canvas>();
    }
    // The scenes go first, while the animation and UI systems are still installed. The saved
    // globals come back only after the objects are gone.
    void TearDown() override {
        engine::SceneManager::ResetAll();
        engine::Anim::Reset();
        engine::Ui::Reset();
        Screen::ClearSafeArea();
        Screen::SetSize(540, 960);
        engine::Application::SetIsEditor(false);
        Utils::SafeArea::Sim = Utils::SafeArea::SimDevice::None;
        GlobalVariable::GameData = savedData_;
        GlobalVariable::IsFirstSession = savedFirstSession_;
        WorldTest::TearDown();
    }

    // An object under the canvas, switched off so that fields can be set before it wakes.
    GameObject* Sleeping(const std::string& name, Vector2 size = {300, 150}) {
        GameObject* g = GameObject::Create(name, canvas_->transform);
        g->SetActive(false);
        // The rectangle is already on the object when it is returned, so callers that need it
        // fetch it with GetComponent instead of adding a second one. Nothing wakes until the
        // caller switches the object on.
        g->AddComponent<RectTransform>()->sizeDelta = size;
        return g;
    }
    // One frame with the pointer pressed, held or released at the screen's centre (where the boxes sit).
    void Pointer(bool down, bool held, bool up, Vector2 at = {0, 0}) {
        // {0, 0} stands for "the centre", so this helper can't press the exact corner. At 1080 by
        // 1920 it becomes {540, 960}.
        if (at == Vector2(0, 0)) at = Vector2(Screen::width() / 2.0f, Screen::height() / 2.0f);
        pointer_ = {down, held, up, at};
        Step();
        // Cleared after the frame, so a later plain Step sees an idle pointer. No frame runs
        // between two consecutive Pointer calls, so a press followed by a hold reads as unbroken.
        pointer_ = {};
    }
    // Takes two frames: the press in the first and the release in the second, both at the same
    // spot.
    void Click() {
        Pointer(true, true, false);
        Pointer(false, false, true);
    }

    // What the event system sees in the next frame. Pointer fills it, steps once and empties it.
    engine::PointerState pointer_;
    GameObject* canvas_ = nullptr;
    ::GameData savedData_;
    bool savedFirstSession_ = false;
};

// ---- AspectRatio ----

TEST_F(WidgetsTest, AspectRatioPlacesTheHomeGroupsForTheTunedShapesOnly) {
    struct Case {
        int width, height;
        bool tuned;
        Vector2 menu, buttons;
        float scale;
    };
    const Vector2 authoredMenu{11, 22}, authoredButtons{33, 44};
    // Width over height gives 0.5625, 0.5 and 0.625 for the three tuned rows, against about 0.46
    // and 0.75 for the two that must leave the layout alone. The authored positions are odd values
    // that match no tuned one, so an unwanted move shows up.
    const Case cases[] = {
        {1080, 1920, true, {0, 517}, {0, 325}, 0.8f},   // 16:9
        {1080, 2160, true, {0, 626}, {0, 274}, 0.9f},   // 18:9
        {1200, 1920, true, {0, 440}, {0, 368}, 0.75f},  // 16:10
        {1080, 2340, false, authoredMenu, authoredButtons, 1.0f},  // 19.5:9 keeps the scene's layout
        {1536, 2048, false, authoredMenu, authoredButtons, 1.0f},  // 4:3 likewise
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        // Each round builds its own pair of groups, and the widget gets them through its fields.
        // The pairs of earlier rounds stay under the canvas with the same names, which doesn't
        // matter here.
        auto* menu = GameObject::Create("HomeMenuContainer", canvas_->transform)->AddComponent<RectTransform>();
        auto* buttons = GameObject::Create("HomeButtonGroups", canvas_->transform)->AddComponent<RectTransform>();
        menu->anchoredPosition = authoredMenu;
        buttons->anchoredPosition = authoredButtons;
        GameObject* host = Sleeping("AspectRatio");
        auto* ar = host->AddComponent<Ui::AspectRatio>();
        ar->homeMenuContainer = menu;
        ar->homeButtonGroups = buttons;
        // Switching the host on is what runs the layout: the checks follow without a frame in
        // between. The screen size and both fields must therefore be set before this line.
        host->SetActive(true);
        EXPECT_EQ(menu->anchoredPosition, c.menu);
        EXPECT_EQ(buttons->anchoredPosition, c.buttons);
        // For the untuned shapes the expected scale of 1 is simply the one the group was created
        // with.
        EXPECT_EQ(buttons->localScale(), Vector3(c.scale, c.scale, 1));
        EXPECT_EQ(menu->localScale(), Vector3(1, 1, 1)) << "only the button group is scaled";
    }
}

TEST_F(WidgetsTest, AspectRatioLoadsFromATemplateAndSurvivesAMissingGroup) {
    Screen::SetSize(1080, 1920);
    LogCapture log;
    // "#menu:RectTransform" refers to the object with id "menu" and picks its RectTransform. The
    // homeButtonGroups field is left out on purpose of the check below: the menu must still move
    // to its 16:9 place, with one warning for the absent group.
    GameObject* root = engine::InstantiateJson(nlohmann::json::parse(R"({"name":"Home","components":[{"type":"RectTransform"}],
        "children":[{"name":"Menu","id":"menu","components":[{"type":"RectTransform"}]},
                    {"name":"Layout","components":[{"type":"AspectRatio","homeMenuContainer":"#menu:RectTransform"}]}]})"),
                                               "inline.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform->Find("Menu")->gameObject->GetComponent<RectTransform>()->anchoredPosition, Vector2(0, 517));
    EXPECT_EQ(log.Count(LogLevel::Warning, "no homeButtonGroups"), 1);
}

// ---- Ui::Button ----

TEST_F(WidgetsTest, PressedSpriteShowsWhileThePointerIsDownAndTheClickStillGoesThrough) {
    // Two different sprites, so that comparing image->sprite tells the pressed look from the
    // released one.
    auto onSprite = engine::UiSprite::MakeProcedural(engine::SpriteShape::Star);
    auto offSprite = engine::UiSprite::MakeProcedural(engine::SpriteShape::Circle);
    GameObject* g = Sleeping("Play");
    auto* image = g->AddComponent<engine::Image>();
    image->sprite = offSprite;
    int clicks = 0;
    // The engine's button counts the clicks while Ui::Button on the same object swaps the sprites.
    // Having both here shows that the swap doesn't swallow the click.
    g->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    auto* button = g->AddComponent<Ui::Button>();
    button->on = onSprite;
    button->off = offSprite;
    g->SetActive(true);
    // The widget finds its image by itself while waking; the test never assigns it.
    EXPECT_EQ(button->_image.Get(), image);

    Pointer(true, true, false);
    EXPECT_EQ(image->sprite, onSprite);
    Pointer(false, true, false);
    EXPECT_EQ(image->sprite, onSprite) << "held: still pressed";
    Pointer(false, false, true);
    EXPECT_EQ(image->sprite, offSprite);
    EXPECT_EQ(clicks, 1);

    // Released away from the button: the release still goes to the pressed button, so it looks released.
    Pointer(true, true, false);
    // {5, 5} lies in the corner, far outside the 300 by 150 box around the centre. The sprite must
    // still go back to off, but a release elsewhere is no click, so the count stays at 1.
    Pointer(false, false, true, {5, 5});
    EXPECT_EQ(image->sprite, offSprite);
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetsTest, PressedSpriteButtonWithoutAnImageReportsItAndIgnoresPresses) {
    // Capture starts before the object wakes, because the error is logged during SetActive(true).
    LogCapture log;
    GameObject* g = Sleeping("Bare");
    g->AddComponent<engine::Button>();
    auto* text = g->AddComponent<engine::Text>();  // a press target that is no image
    // Lets the pointer hit the object although it has no image. Without a target the click below
    // would reach nothing and prove nothing.
    text->raycastTarget = true;
    g->AddComponent<Ui::Button>();
    g->SetActive(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "needs an image"), 1);
    Click();
    // Still the one error from waking: the press and the release each passed without adding
    // another.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// ---- ButtonAppearLater ----

TEST_F(WidgetsTest, AppearLaterHidesOnStartAndShowsAfterTwoSecondsOfGameTime) {
    GameObject* g = Sleeping("Later");
    g->AddComponent<Ui::ButtonAppearLater>();
    g->SetActive(true);
    EXPECT_TRUE(g->activeSelf()) << "hidden when it starts, not when it wakes";
    // The first frame starts the component, which hides the object and begins the wait.
    Step();
    EXPECT_FALSE(g->activeSelf());
    Step(114);  // 1.9 s in
    EXPECT_FALSE(g->activeSelf());
    // Frames are a sixtieth of a second, as 114 of them make 1.9 s. Eight more make 122, or about
    // 2.03 s, just past the 120 the wait needs.
    Step(8);
    EXPECT_TRUE(g->activeSelf());

    // Once per object: showing it again later shows it at once.
    g->SetActive(false);
    g->SetActive(true);
    // Two frames give a repeated hide the chance to happen, since the first hide also came a frame
    // after waking.
    Step(2);
    EXPECT_TRUE(g->activeSelf());
}

TEST_F(WidgetsTest, AppearLaterWaitsOnGameTimeAndEndsWithItsObject) {
    GameObject* g = Sleeping("Later");
    g->AddComponent<Ui::ButtonAppearLater>();
    g->SetActive(true);
    Step();
    // A scale of 0 stops game time while frames go on. The 180 frames would be enough for the wait
    // if it counted real time, so the object still being hidden proves which clock it uses.
    engine::Time::SetTimeScale(0);
    Step(180);  // three seconds of real time, none of game time
    EXPECT_FALSE(g->activeSelf());
    engine::Time::SetTimeScale(1);

    GameObject* other = Sleeping("Doomed");
    other->AddComponent<Ui::ButtonAppearLater>();
    other->SetActive(true);
    Step();
    // Destroyed in the middle of its wait, with the object already hidden by the frame before.
    engine::Destroy(other);
    LogCapture log;
    // 150 frames are 2.5 s, longer than either wait. A leftover wait on the destroyed object would
    // have come due by now, and the first object, whose wait had stood still, must be visible
    // again.
    Step(150);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "the wait ends with its object";
    EXPECT_TRUE(g->activeSelf());
}

// ---- CoinText ----

TEST_F(WidgetsTest, CoinTextFollowsEveryCoinChangeAlsoWhileHiddenUntilDestroyed) {
    // Written straight into the data with no event sent, so the labels can only get 120 by reading
    // it when they wake.
    GlobalVariable::GameData.Coins = 120;
    // The event is global and may have other listeners, so the test compares with this starting
    // count instead of expecting absolute numbers.
    const size_t before = GlobalEvent::OnCoinsChange.Count();
    // Makes a label that is already awake: the text goes on before CoinText, and both are in place
    // when the object is switched on.
    auto label = [&](const std::string& name) {
        GameObject* g = Sleeping(name);
        auto* text = g->AddComponent<engine::Text>();
        g->AddComponent<Ui::CoinText>();
        g->SetActive(true);
        return text;
    };
    engine::Text* home = label("HomeCoins");
    engine::Text* shop = label("ShopCoins");
    EXPECT_EQ(home->text, "120") << "set when it wakes";
    EXPECT_EQ(GlobalEvent::OnCoinsChange.Count(), before + 2);

    Utils::Util::UpdateCoinsValue(30);
    EXPECT_EQ(home->text, "150");
    EXPECT_EQ(shop->text, "150");

    shop->gameObject->SetActive(false);
    // 150 less 200 gives -50. The balance isn't held at zero, and the label shows the minus sign.
    Utils::Util::UpdateCoinsValue(-200);
    EXPECT_EQ(shop->text, "-50") << "hidden labels follow too";

    engine::Destroy(shop->gameObject);
    // The count is read after a frame, once the destroy has taken effect and the label has let go
    // of the event.
    Step();
    EXPECT_EQ(GlobalEvent::OnCoinsChange.Count(), before + 1);
    // From -50 up by 1000 gives 950, so the remaining label still listens after the other one
    // left.
    Utils::Util::UpdateCoinsValue(1000);
    EXPECT_EQ(home->text, "950");
    engine::Destroy(home->gameObject);
    Step();
    EXPECT_EQ(GlobalEvent::OnCoinsChange.Count(), before);
    Utils::Util::UpdateCoinsValue(1);  // nobody left to tell; nothing may touch the destroyed labels
}

TEST_F(WidgetsTest, CoinTextWithoutALabelReportsItAndStaysHarmless) {
    LogCapture log;
    GameObject* g = Sleeping("NoText");
    g->AddComponent<Ui::CoinText>();
    g->SetActive(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "needs a text"), 1);
    // With no text to write to, a coin change must pass without a crash or a second error.
    Utils::Util::UpdateCoinsValue(5);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// ---- HighLightButton ----

class HighLightButtonTest : public WidgetsTest {
protected:
    // A button whose animator pulses its own scale, authored at 0.9.
    GameObject* PulsingButton() {
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->name = "Pulse";
        clip->length = 1.0f;
        clip->loop = true;
        engine::AnimationClip::Track track;
        track.path = "";
        // Scale runs from 1 to 1.3 at half a second and back to 1 at one second, then repeats. The
        // keys never go down to 0.9, so finding 0.9 later means that the clip no longer writes the
        // scale.
        track.scale = {{0.0f, {1, 1, 1}}, {0.5f, {1.3f, 1.3f, 1}}, {1.0f, {1, 1, 1}}};
        clip->tracks.push_back(track);
        auto controller = std::make_shared<engine::AnimatorController>();
        engine::AnimatorState state;
        state.name = "Pulse";
        state.clip = clip;
        controller->states.push_back(state);
        GameObject* g = Sleeping("NextHero");
        // Set while the object sleeps, so the widget can note 0.9 on waking, before the animator
        // has written anything.
        g->transform->SetLocalScale({0.9f, 0.9f, 1});
        g->AddComponent<engine::Image>();
        g->AddComponent<engine::Button>();
        g->AddComponent<engine::Animator>()->controller = controller;
        g->AddComponent<Ui::HighLightButton>();
        g->SetActive(true);
        return g;
    }
};

TEST_F(HighLightButtonTest, FirstSessionPulsesUntilTheFirstClickThenRestsAtItsWakingScale) {
    // Set before the button is made, because the widget decides from this flag whether the pulse
    // may go on.
    GlobalVariable::IsFirstSession = true;
    GameObject* g = PulsingButton();
    auto* highlight = g->GetComponent<Ui::HighLightButton>();
    EXPECT_EQ(highlight->_initScale, Vector3(0.9f, 0.9f, 1));
    // Twenty frames are a third of a second, on the way up to the peak at 0.5 s. The 1.05 limit
    // lies above both the resting 0.9 and the clip's lowest key of 1.
    Step(20);
    EXPECT_TRUE(g->GetComponent<engine::Animator>()->enabled());
    EXPECT_GT(g->transform->localScale().x, 1.05f) << "pulsing";

    Click();
    EXPECT_FALSE(g->GetComponent<engine::Animator>()->enabled());
    EXPECT_EQ(g->transform->localScale(), Vector3(0.9f, 0.9f, 1));
    // Another half second, in which a running animator would have moved the scale away from 0.9
    // again.
    Step(30);
    EXPECT_EQ(g->transform->localScale(), Vector3(0.9f, 0.9f, 1));
}

TEST_F(HighLightButtonTest, LaterSessionStopsThePulseAsSoonAsItStarts) {
    GlobalVariable::IsFirstSession = false;
    GameObject* g = PulsingButton();
    EXPECT_TRUE(g->GetComponent<engine::Animator>()->enabled()) << "stopped when it starts, not when it wakes";
    // The start in this frame turns the animator off. The later frames then check that the scale
    // has returned to 0.9 and stays there.
    Step();
    EXPECT_FALSE(g->GetComponent<engine::Animator>()->enabled());
    Step(20);
    EXPECT_EQ(g->transform->localScale(), Vector3(0.9f, 0.9f, 1));
}

TEST_F(HighLightButtonTest, AClickAfterTheHighlightIsGoneTouchesNothing) {
    GlobalVariable::IsFirstSession = true;
    GameObject* g = PulsingButton();
    Step(20);
    g->GetComponent<Ui::HighLightButton>()->SetEnabled(false);
    // Only the component goes; the object, its engine button and its animator stay. The click
    // below therefore still fires onClick, and the animator staying enabled shows that the stop no
    // longer runs.
    engine::Destroy(g->GetComponent<Ui::HighLightButton>());
    Step();
    LogCapture log;
    Click();
    EXPECT_TRUE(g->GetComponent<engine::Animator>()->enabled()) << "the listener outlived its component harmlessly";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// ---- SafeArea ----

struct Anchors {
    // Opposite corners as fractions of the screen, from 0 to 1 on each axis.
    Vector2 min, max;
};

class SafeAreaTest : public WidgetsTest {
protected:
    // Makes a fitter that has already applied the current safe area once, since it does so on
    // waking. The screen's size and area must be set before this call; the settings are filled in
    // while the panel sleeps.
    Utils::SafeArea* Fitter(bool conformX = true, bool conformY = true, bool logging = false) {
        GameObject* g = Sleeping("Panel");
        auto* rt = g->GetComponent<RectTransform>();
        rt->anchorMin = {0.25f, 0.25f};  // authored; the fitter replaces them
        rt->anchorMax = {0.75f, 0.75f};
        auto* sa = g->AddComponent<Utils::SafeArea>();
        sa->ConformX = conformX;
        sa->ConformY = conformY;
        sa->Logging = logging;
        g->SetActive(true);
        return sa;
    }
    static void ExpectAnchors(const Utils::SafeArea* sa, Anchors want) {
        const RectTransform* rt = sa->Panel.Get();
        // An ASSERT in a helper leaves only the helper, so the test itself runs on after a missing
        // panel, with the failure recorded.
        ASSERT_NE(rt, nullptr);
        EXPECT_NEAR(rt->anchorMin.x, want.min.x, 1e-6f);
        EXPECT_NEAR(rt->anchorMin.y, want.min.y, 1e-6f);
        EXPECT_NEAR(rt->anchorMax.x, want.max.x, 1e-6f);
        EXPECT_NEAR(rt->anchorMax.y, want.max.y, 1e-6f);
    }
};

TEST_F(SafeAreaTest, AnchorsFollowTheSafeAreaAtThreeWindowShapes) {
    struct Shape {
        const char* name;
        int w, h;
    };
    const Shape shapes[] = {{"16:9", 1080, 1920}, {"19.5:9", 1080, 2340}, {"4:3", 1536, 2048}};
    struct Case {
        const char* name;
        bool conformX, conformY;
        // The safe area and the expected anchors, given the screen's width and height.
        ScreenRect (*area)(float w, float h);
        // Both functions take floats, so that a quotient such as 50 / h isn't cut to 0 by integer
        // division. The lambdas below capture nothing, which is what lets them convert to plain
        // function pointers.
        Anchors (*anchors)(float w, float h);
    };
    // An axis with its conform flag off spans the full 0 to 1. For the side insets at 1080 by
    // 1920, the minimum is 40/1080 = 0.037 and 60/1920 = 0.03125, the maximum 1040/1080 = 0.963
    // and 1860/1920 = 0.96875.
    const Case cases[] = {
        {"full screen", true, true, [](float w, float h) { return ScreenRect{0, 0, w, h}; },
         [](float, float) { return Anchors{{0, 0}, {1, 1}}; }},
        {"home bar below", true, true, [](float w, float h) { return ScreenRect{0, 0, w, h - 50}; },
         [](float, float h) { return Anchors{{0, 0}, {1, (h - 50) / h}}; }},
        {"notch above, moved up", true, true, [](float w, float h) { return ScreenRect{0, 50, w, h - 50}; },
         [](float, float h) { return Anchors{{0, 50 / h}, {1, 1}}; }},
        {"side insets", true, true, [](float w, float h) { return ScreenRect{40, 60, w - 80, h - 120}; },
         [](float w, float h) { return Anchors{{40 / w, 60 / h}, {(w - 40) / w, (h - 60) / h}}; }},
        {"ConformY off", true, false, [](float w, float h) { return ScreenRect{40, 60, w - 80, h - 120}; },
         [](float w, float) { return Anchors{{40 / w, 0}, {(w - 40) / w, 1}}; }},
        {"ConformX off", false, true, [](float w, float h) { return ScreenRect{40, 60, w - 80, h - 120}; },
         [](float, float h) { return Anchors{{0, 60 / h}, {1, (h - 60) / h}}; }},
        {"both off", false, false, [](float w, float h) { return ScreenRect{40, 60, w - 80, h - 120}; },
         [](float, float) { return Anchors{{0, 0}, {1, 1}}; }},
        // Negative anchors are refused: the authored anchors stay.
        {"area left of the screen", true, true, [](float w, float h) { return ScreenRect{-10, 0, w, h}; },
         [](float, float) { return Anchors{{0.25f, 0.25f}, {0.75f, 0.75f}}; }},
    };
    for (const Shape& s : shapes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + ", " + c.name);
            Screen::SetSize(s.w, s.h);
            // Size and area are both in place before the fitter wakes, so its first apply already
            // sees the whole case.
            Screen::SetSafeArea(c.area(static_cast<float>(s.w), static_cast<float>(s.h)));
            Utils::SafeArea* sa = Fitter(c.conformX, c.conformY);
            ExpectAnchors(sa, c.anchors(static_cast<float>(s.w), static_cast<float>(s.h)));
            // The old panel must be gone before the next case changes the screen, or it would
            // react to that change as well.
            engine::Destroy(sa->gameObject);
            Step();
        }
    }
}

TEST_F(SafeAreaTest, TheSpecificNotchOnA1920PixelScreenAndItsLogLine) {
    Screen::SetSize(1080, 1920);
    // 50 + 1870 = 1920, so the area reaches the far edge: only the minimum moves, to 50/1920 =
    // 0.026, and the maximum stays 1.
    Screen::SetSafeArea({0, 50, 1080, 1870});
    LogCapture log;
    Utils::SafeArea* sa = Fitter(true, true, true);
    ExpectAnchors(sa, {{0, 50.0f / 1920}, {1, 1}});
    ASSERT_EQ(log.Count(LogLevel::Log, "New safe area applied"), 1);
    EXPECT_TRUE(log.Contains("New safe area applied to Panel: x=0, y=50, w=1080, h=1870 on full extents w=1080, h=1920"));

    log.Clear();
    // With ConformY off the y range is widened to the whole screen before the anchors are worked
    // out, which turns y=50, h=1870 into y=0, h=1920 in the log line.
    Utils::SafeArea* loose = Fitter(true, false, true);
    ExpectAnchors(loose, {{0, 0}, {1, 1}});
    EXPECT_TRUE(log.Contains("x=0, y=0, w=1080, h=1920 on full extents"))
        << "the line gives the area after the conform steps";
    EXPECT_EQ(loose->LastSafeArea, (ScreenRect{0, 50, 1080, 1870})) << "but keeps the area it was given";
}

TEST_F(SafeAreaTest, ChangesApplyInTheFirstFrameThatSeesThemAndNothingElseReapplies) {
    Screen::SetSize(1080, 1920);
    Screen::SetSafeArea({0, 0, 1080, 1870});
    LogCapture log;
    Utils::SafeArea* sa = Fitter(true, true, true);
    // With logging on, each apply writes one such line, so counting lines counts applies. The
    // first comes from waking, before any frame.
    auto applied = [&] { return log.Count(LogLevel::Log, "New safe area applied"); };
    EXPECT_EQ(applied(), 1);
    Step(10);
    EXPECT_EQ(applied(), 1) << "nothing changed, nothing re-applied";
    sa->Panel->anchorMin = {0.1f, 0.1f};  // a hand edit survives while nothing changes
    Step(3);
    EXPECT_EQ(sa->Panel->anchorMin, Vector2(0.1f, 0.1f));

    Screen::SetSafeArea({0, 50, 1080, 1870});
    Step();
    EXPECT_EQ(applied(), 2);
    ExpectAnchors(sa, {{0, 50.0f / 1920}, {1, 1}});

    // The area stays as it was, so the orientation alone has to trigger this apply.
    Screen::SetOrientation(engine::ScreenOrientation::PortraitUpsideDown);  // same area, turned device
    Step();
    EXPECT_EQ(applied(), 3);

    Screen::SetSize(1920, 1080);  // turned to landscape: size and area change together
    Screen::SetSafeArea({50, 0, 1870, 1080});
    Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    Step();
    EXPECT_EQ(applied(), 4) << "one apply for the frame, however many things changed";
    ExpectAnchors(sa, {{50.0f / 1920, 0}, {1, 1}});

    // The area and orientation keep their landscape values here. Only the count is checked, as
    // that area no longer fits the narrower screen.
    Screen::SetSize(1080, 1920);  // only the size changes
    Step();
    EXPECT_EQ(applied(), 5);
    Step(5);
    EXPECT_EQ(applied(), 5);
}

TEST_F(SafeAreaTest, TheEditorSimulatesADeviceByOrientation) {
    Screen::SetSafeArea({0, 0, 10, 10});  // ignored while a device is simulated
    engine::Application::SetIsEditor(true);
    Utils::SafeArea::Sim = Utils::SafeArea::SimDevice::iPhoneX;
    Screen::SetSize(1125, 2436);
    Utils::SafeArea* sa = Fitter();
    ExpectAnchors(sa, {{0, 0.041872f}, {1, 0.041872f + 0.903941f}});
    // LastSafeArea is in pixels while the simulated rectangles are fractions: 0.041872 of 2436 is
    // about 102.
    EXPECT_NEAR(sa->LastSafeArea.y, 0.041872f * 2436, 1e-3f);

    Screen::SetSize(2436, 1125);  // wider than tall: the second rectangle
    Step();
    ExpectAnchors(sa, {{0.054187f, 0.056f}, {0.054187f + 0.891626f, 0.056f + 0.944f}});

    // Nothing about the screen changes, so the fitter must notice the new device by itself in the
    // next frame.
    Utils::SafeArea::Sim = Utils::SafeArea::SimDevice::Pixel3XL_LSR;
    Step();
    ExpectAnchors(sa, {{0.05777f, 0}, {1, 1}});

    engine::Application::SetIsEditor(false);  // outside the editor the screen's own area holds
    Step();
    // The 10 by 10 area set at the top of the test now counts, giving maxima of about 0.0041 and
    // 0.0089.
    ExpectAnchors(sa, {{0, 0}, {10.0f / 2436, 10.0f / 1125}});
}

TEST_F(SafeAreaTest, WithoutALayoutRectangleItReportsAndRemovesItsObject) {
    LogCapture log;
    GameObject* g = GameObject::Create("Loose");
    // Tells after the frame whether the object still exists; the raw pointer g can't be used for
    // that once the object is destroyed.
    engine::Ref<GameObject> ref(g);
    // The object is awake and has no rectangle, so the error is logged during this call. The
    // object itself is gone after the next frame.
    g->AddComponent<Utils::SafeArea>();
    EXPECT_EQ(log.Count(LogLevel::Error, "Cannot apply safe area - no RectTransform found on Loose"), 1);
    Step();
    EXPECT_TRUE(ref.IsNone());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace

// ---- the widgets where the game places them ----

// The home screen's own panel, in a frame like the main camera's: the aspect-ratio layout moves its two
// groups at the tuned shapes, and at every shape the carousel, the play buttons and the corner buttons
// stay apart and inside the frame.
TEST_F(WidgetsTest, TheHomePanelsGroupsFollowTheShapeAndStayApart) {
    RegisterGameTypes();
    // The resource roots are global, so the old ones are kept here and put back after the loop.
    const auto roots = engine::Resources::Roots();
    engine::Resources::SetRoots({GAME_ASSETS_DIR, GAME_GENERATED_DIR});
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<engine::Camera>();
    // These limits hold the frame between 9:19.5 and 9:16. A 1200 by 1600 window is wider than
    // that, so its frame is 900 by 1600.
    cam->minAspect = 9.0f / 19.5f;
    cam->maxAspect = 9.0f / 16.0f;
    struct Case {
        int width, height;
        bool tuned;
        Vector2 menu, buttons;
        float scale;
    };
    // The layout is chosen by the window's shape and not by the frame's: 1200 by 1920 gets the
    // 16:10 values although its frame is 9:16.
    const Case cases[] = {
        {1080, 1920, true, {0, 517}, {0, 325}, 0.8f},
        {1080, 2160, true, {0, 626}, {0, 274}, 0.9f},
        {1200, 1920, true, {0, 440}, {0, 368}, 0.75f},  // 16:10, drawn in a 9:16 frame
        {1080, 2340, false, {0, 500}, {0, 300}, 0.9f},  // as authored
        {1200, 1600, false, {0, 500}, {0, 300}, 0.9f},  // 3:4, as authored, in a 9:16 frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        auto prefab = engine::Resources::LoadTemplate("Prefabs/Home/HomePanel");
        ASSERT_TRUE(prefab);
        GameObject* ui = engine::Instantiate(prefab);
        ASSERT_NE(ui, nullptr);
        Step(2);
        auto* ar = ui->transform->Find("HomePanel")->gameObject->GetComponent<Ui::AspectRatio>();
        ASSERT_NE(ar, nullptr);
        ASSERT_TRUE(ar->homeMenuContainer && ar->homeButtonGroups);
        EXPECT_EQ(ar->homeMenuContainer->gameObject->name, "HomeMenuContainer");
        EXPECT_EQ(ar->homeMenuContainer->anchoredPosition, c.menu);
        EXPECT_EQ(ar->homeButtonGroups->anchoredPosition, c.buttons);
        EXPECT_EQ(ar->homeButtonGroups->localScale(), Vector3(c.scale, c.scale, 1));

        const engine::Rect frame(cam->pixelRect().x, cam->pixelRect().y, cam->pixelRect().width, cam->pixelRect().height);
        // Gives a widget's rectangle in screen pixels. Each path must exist in the prefab, as the
        // result of Find is used unchecked.
        auto rectOf = [&](const char* path) { return ui->transform->Find(path)->gameObject->GetComponent<RectTransform>()->screenRect(); };
        const engine::Rect carousel = rectOf("HomePanel/HomeMenuContainer/DuskhandCarousel/SkinCarousel_Duskhand/ScrollView");
        const engine::Rect play = rectOf("HomePanel/HomeButtonGroups/PlayButton");
        const engine::Rect levels = rectOf("HomePanel/HomeButtonGroups/LevelButton");
        const engine::Rect settings = rectOf("HomePanel/SettingsButton");
        const engine::Rect next = rectOf("HomePanel/NextHeroButton");
        const engine::Rect bar = rectOf("HomePanel/HomeMenuContainer/DuskhandCarousel/SkinCarousel_Duskhand/Scrollbar");
        // Screen y grows upwards, so "above" means that the lower edge of one lies over the upper
        // edge of the other.
        EXPECT_GT(carousel.yMin(), play.yMax()) << "the skins above PLAY";
        EXPECT_GT(bar.yMin(), play.yMax()) << "the scroll bar between PLAY and the skins";
        EXPECT_LT(bar.yMax(), carousel.yMin());
        EXPECT_LE(levels.xMax(), play.xMin()) << "LEVELS beside PLAY";
        EXPECT_GT(next.yMin(), carousel.yMax()) << "the next-hero arrow above the skins";
        EXPECT_GT(settings.yMin(), next.yMax());
        for (const engine::Rect& r : {play, levels, settings, next}) {
            EXPECT_GE(r.xMin(), frame.xMin() - 0.5f);
            EXPECT_LE(r.xMax(), frame.xMax() + 0.5f);
            // The 150 is measured at a frame width of 1080 and shrinks with the frame: at 900 wide
            // it is 125 pixels. The half pixel on each side allows for rounding.
            EXPECT_GE(r.yMin(), frame.yMin() + 150.0f * frame.width / 1080.0f - 0.5f) << "clear of the banner";
            EXPECT_LE(r.yMax(), frame.yMax() + 0.5f);
        }
        // Removed, with a frame to finish it, so the next shape starts with a single fresh panel.
        engine::Destroy(ui);
        Step();
    }
    engine::Resources::SetRoots(roots);
}
