/*
 * Builds small UI trees in code, sets a screen size and checks where rectangles land, what the
 * pointer hits and what gets drawn. Box and MakeButton place graphics under a canvas; Press, Hold
 * and Release hand pointer states straight to EventSystem::Process, so many tests need no frame.
 * Tests of scroll views, OnGUI or the installed stages call testing_support::Step to run one.
 * Drawing goes into a RecordingUiRenderer, whose command list is compared in order. Screen
 * positions are y-up for layout and pointer, while the renderer's rectangles and the text layout
 * are y-down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RecordingUiRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Ui.h"
#include "support/Frames.h"

using namespace engine;

namespace {

struct UiTest : testing_support::WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        Ui::Reset();
        RegisterUiComponents();
        // At this size the canvas scale is 1, so canvas units are pixels and the centre of the
        // screen is (540, 960), the numbers that many tests below count on.
        Screen::SetSize(1080, 1920);
    }
    void TearDown() override {
        Ui::Reset();
        WorldTest::TearDown();
    }

    GameObject* MakeCanvas(int order = 0, const std::string& name = "Canvas") {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<RectTransform>();
        g->AddComponent<Canvas>()->sortingOrder = order;
        return g;
    }
    // A box of the given size at a position from the parent's centre (canvas units).
    template <class G = Image>
    G* Box(GameObject* parent, Vector2 pos, Vector2 size, const std::string& name = "Box") {
        // The parent is given at creation, so a later box is a later sibling and is drawn over the
        // earlier ones. The anchors keep their defaults; tests that need others set them
        // afterwards.
        GameObject* g = GameObject::Create(name, parent->transform);
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return g->AddComponent<G>();
    }
    Button* MakeButton(GameObject* parent, Vector2 pos, Vector2 size, std::vector<std::string>* log, const std::string& name) {
        // The listener added below copies the name and the pointer to the log, so the log has to
        // outlive the button. With a null log no listener is added, and a test can add its own.
        Image* img = Box(parent, pos, size, name);
        auto* b = img->gameObject->AddComponent<Button>();
        if (log) b->onClick.AddListener([log, name] { log->push_back(name); });
        return b;
    }
    static void Press(Vector2 p) { EventSystem::Process({true, true, false, p}); }
    static void Hold(Vector2 p) { EventSystem::Process({false, true, false, p}); }
    static void Release(Vector2 p) { EventSystem::Process({false, false, true, p}); }
    static void Tap(Vector2 p) {
        Press(p);
        Release(p);
    }
};

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.width, w, 0.01f) << what;
    EXPECT_NEAR(r.height, h, 0.01f) << what;
}

// ---- layout ----

TEST_F(UiTest, AnchorsPivotAndSizeLayOutAtTwoScreenSizes) {
    struct Case {
        const char* name;
        Vector2 aMin, aMax, pivot, pos, size;
        Rect at1080x1920, at720x1560;  // screen pixels, y-up
    };
    // 720 × 1560 matches the reference width at a scale of 2/3, so the canvas is 1080 × 2340 units.
    const float k = 2.0f / 3.0f;
    // sizeDelta adds to the span between the anchors. Stretched: 1080 - 40 = 1040 wide and
    // centred, so x is 20. Upper left: anchor and pivot are both the top left corner, so the top
    // is 1920 - 50 = 1870 and the bottom 1870 - 120 = 1750; on the taller canvas of 2340 units the
    // bottom is 2170.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100},
         {440, 910, 200, 100}, {360 - 100 * k, 780 - 50 * k, 200 * k, 100 * k}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40},
         {20, 20, 1040, 1880}, {20 * k, 20 * k, 1040 * k, 2300 * k}},
        {"upper left corner", {0, 1}, {0, 1}, {0, 1}, {30, -50}, {300, 120},
         {30, 1750, 300, 120}, {30 * k, 2170 * k, 300 * k, 120 * k}},
        {"bottom band", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {-100, 200},
         {50, 100, 980, 200}, {50 * k, 100 * k, 980 * k, 200 * k}},
        {"lower right, pivot at its corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50},
         {970, 10, 100, 50}, {970 * k, 10 * k, 100 * k, 50 * k}},
    };
    GameObject* canvas = MakeCanvas();
    for (const Case& c : cases) {
        Image* img = Box(canvas, c.pos, c.size, c.name);
        auto* rt = img->GetComponent<RectTransform>();
        rt->anchorMin = c.aMin;
        rt->anchorMax = c.aMax;
        rt->pivot = c.pivot;
        Screen::SetSize(1080, 1920);
        const Rect a = c.at1080x1920;
        ExpectRect(rt->screenRect(), a.x, a.y, a.width, a.height, std::string(c.name) + " at 1080x1920");
        Screen::SetSize(720, 1560);
        const Rect b = c.at720x1560;
        ExpectRect(rt->screenRect(), b.x, b.y, b.width, b.height, std::string(c.name) + " at 720x1560");
        // The local rectangle is in canvas units around the pivot, whatever the screen.
        EXPECT_NEAR(rt->rect().x, -c.pivot.x * rt->rect().width, 0.01f) << c.name;
    }
}

TEST_F(UiTest, CanvasStandsInTheMainCamerasFrameAndClicksLandWhereDrawn) {
    RegisterRenderComponents();
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<Camera>();
    // The frame may be no narrower than 9:19.5 and no wider than 9:16. Outside that range bars are
    // left beside or above and below it, and the canvas is laid out in what remains.
    cam->minAspect = 9.0f / 19.5f;
    cam->maxAspect = 9.0f / 16.0f;
    GameObject* canvas = MakeCanvas();
    std::vector<std::string> clicks;
    Button* corner = MakeButton(canvas, {0, 0}, {200, 100}, &clicks, "corner");
    auto* rt = corner->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {1, 0};  // the lower right corner of the frame
    // A landscape window: the 608 × 1080 frame stands in the middle, 1080 canvas units wide.
    Screen::SetSize(1920, 1080);
    // 9/16 of 1080 is 607.5, taken as 608 pixels. The bars are (1920 - 608) / 2 = 656 wide, so the
    // frame and the button end at x = 1264: of the two taps below, 1260 hits and 1280 misses.
    const float s = 608.0f / 1080.0f;
    ExpectRect(rt->screenRect(), 656 + 608 - 200 * s, 0, 200 * s, 100 * s, "landscape");
    Tap({1260, 10});
    Tap({1280, 10});  // in the bar to its right: nothing
    EXPECT_EQ(clicks, std::vector<std::string>{"corner"});
    // A window taller than 9:19.5: bars above and below, the button on the frame's lower edge.
    Screen::SetSize(400, 1000);
    // A width of 400 allows a height of 400 * 19.5 / 9 = 866.7, taken as 867, which leaves a lower
    // bar of 66 pixels after rounding down. The button covers y from 66 to about 103, so the tap
    // at 60 falls in the bar and the one at 70 clicks.
    ExpectRect(rt->screenRect(), 400 - 200 * (400.0f / 1080), 66, 200 * (400.0f / 1080), 100 * (400.0f / 1080), "tall");
    Tap({395, 60});
    Tap({395, 70});
    EXPECT_EQ(clicks, (std::vector<std::string>{"corner", "corner"}));
}

TEST_F(UiTest, NestedRectanglesFollowTheParentAndItsFlatScale) {
    GameObject* canvas = MakeCanvas();
    // The parent's centre is (540 + 100, 960), and its 400 x 200 units at half scale span x from
    // 540 to 740 and y from 910 to 1010.
    Image* parent = Box(canvas, {100, 0}, {400, 200}, "Parent");
    parent->transform->SetLocalScale({0.5f, 0.5f, 0});  // a UI scale with z = 0 still hits in 2D
    Image* child = Box(parent->gameObject, {0, 0}, {0, 0}, "Child");
    auto* crt = child->GetComponent<RectTransform>();
    crt->anchorMin = {0.5f, 0};
    crt->anchorMax = {1, 1};
    // Right half of the parent, which is 200 × 100 on screen around (640, 960).
    ExpectRect(crt->screenRect(), 640, 910, 100, 100, "child");
    auto corners = crt->GetWorldCorners();
    EXPECT_EQ(corners[0], Vector2(640, 910));  // lower left
    EXPECT_EQ(corners[1], Vector2(640, 1010));  // upper left
    EXPECT_EQ(corners[2], Vector2(740, 1010));
    EXPECT_EQ(corners[3], Vector2(740, 910));
    // The child wins in the half it covers, and the parent is hit in the other. x = 800 is past
    // both; it would lie inside only if the parent's scale were ignored.
    EXPECT_EQ(Ui::Raycast({700, 950}), child->gameObject);
    EXPECT_EQ(Ui::Raycast({600, 950}), parent->gameObject);
    EXPECT_EQ(Ui::Raycast({800, 950}), nullptr);
}

TEST_F(UiTest, CanvasScalesTheReferenceResolutionByWidthHeightOrBetween) {
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    // A match of 0 takes the width ratio and 1 the height ratio; between them the mix is
    // geometric. At 2160 x 1920 the ratios are 2 and 1, and 0.5 gives the square root of 2, not
    // the average 1.5.
    const Case cases[] = {
        {1080, 1920, 0, 1},     {540, 960, 0, 0.5f},   {540, 960, 1, 0.5f},
        {2160, 1920, 0, 2},     {2160, 1920, 1, 1},    {2160, 1920, 0.5f, 1.41421356f},
        {1080, 2340, 0, 1},     {1080, 2340, 1, 2340.0f / 1920.0f},
    };
    Canvas* c = MakeCanvas()->GetComponent<Canvas>();
    for (const Case& k : cases) {
        Screen::SetSize(k.w, k.h);
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-4f) << k.w << "x" << k.h << " match " << k.match;
        const Rect r = c->Layout().ScreenRect();
        ExpectRect(r, 0, 0, static_cast<float>(k.w), static_cast<float>(k.h), "canvas covers the screen");
    }
    c->scaleWithScreenSize = false;
    EXPECT_EQ(c->scaleFactor(), 1.0f);
}

// ---- raycasts ----

TEST_F(UiTest, TheTopmostTargetInDrawOrderWins) {
    GameObject* low = MakeCanvas(0, "Low");
    GameObject* high = MakeCanvas(5, "High");
    Image* a = Box(low, {0, 0}, {400, 400}, "A");
    Image* b = Box(low, {0, 0}, {200, 200}, "B");
    const Vector2 centre(540, 960);
    EXPECT_EQ(Ui::Raycast(centre), b->gameObject) << "the later sibling is drawn over the earlier";
    b->transform->SetAsFirstSibling();
    EXPECT_EQ(Ui::Raycast(centre), a->gameObject);

    // A canvas of higher sort order is on top though it holds the first-made object.
    Image* top = Box(high, {0, 0}, {100, 100}, "Top");
    EXPECT_EQ(Ui::Raycast(centre), top->gameObject);
    auto all = Ui::RaycastAll(centre);
    ASSERT_EQ(all.size(), 3u);
    // RaycastAll lists hits from the top down: Top, then A, then B, which went under A above.
    // Ui::Canvases, read at the end of the test, runs the other way, with the canvas drawn first
    // at the front.
    EXPECT_EQ(all[0], top->gameObject);
    EXPECT_EQ(all[2], b->gameObject);

    // Not a target: switched off, or not a raycast target (a label) — the press goes through.
    top->raycastTarget = false;
    EXPECT_EQ(Ui::Raycast(centre), a->gameObject);
    a->gameObject->SetActive(false);
    EXPECT_EQ(Ui::Raycast(centre), b->gameObject);
    high->GetComponent<Canvas>()->sortingOrder = -1;
    top->raycastTarget = true;
    EXPECT_EQ(Ui::Raycast(centre), b->gameObject) << "the lower canvas is now on top";
    EXPECT_EQ(Ui::Canvases().front()->gameObject, high);
}

// The hits one gets by asking each object's components with dynamic_cast which graphic it has and
// each graphic on its own whether it holds the point, in draw order and with the mask rule: what the
// pointer's walk (through the kept per-type casts) must agree with, on every kind of object a canvas
// holds.
void ReferenceHits(GameObject* g, Vector2 p, bool clipped, std::vector<GameObject*>& hits) {
    // An inactive object ends the walk for its whole subtree, unlike a disabled graphic, whose
    // children are still visited.
    if (!g->activeInHierarchy()) return;
    Graphic* graphic = nullptr;
    for (auto& c : g->components())
        if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && gr->enabled() && !gr->destroyRequested()) {
            graphic = gr;
            break;
        }
    // The object's own hit is decided before its mask is looked at, so a mask clips its children
    // and never itself.
    if (graphic && !clipped && graphic->raycastTarget && graphic->Raycast(p)) hits.push_back(g);
    Mask* mask = g->GetComponent<Mask>();
    // clipped is a copy, so setting it reaches the descendants but not the siblings that the
    // caller visits next. A mask without an enabled graphic clips nothing here, as it has no shape
    // to clip to.
    if (graphic && mask && mask->enabled() && !graphic->Raycast(p)) clipped = true;
    // Objects are added before their children, and children in sibling order, which is the draw
    // order; the caller reverses the list to get the topmost hit first.
    for (Transform* child : g->transform->children()) ReferenceHits(child->gameObject, p, clipped, hits);
}

TEST_F(UiTest, RaycastAllAgreesWithAskingEachGraphicOnItsOwn) {
    GameObject* low = MakeCanvas(0, "Low");
    GameObject* high = MakeCanvas(1, "High");
    // At 720 x 1600 this canvas scales by height, 1600 / 1920 = 0.83, and Low by width, 720 / 1080
    // = 0.67, so a walk that carried one canvas's scale into the other would be caught.
    high->GetComponent<Canvas>()->matchWidthOrHeight = 1;

    // Stretched, scaled, nested three deep, with a pivot off the centre.
    Image* panel = Box(low, {-100, 200}, {-200, -600}, "Panel");
    panel->GetComponent<RectTransform>()->anchorMin = {0, 0};
    panel->GetComponent<RectTransform>()->anchorMax = {1, 1};
    panel->transform->SetLocalScale({0.8f, 1.25f, 1});
    Image* row = Box(panel->gameObject, {30, -150}, {500, 120}, "Row");
    row->GetComponent<RectTransform>()->pivot = {0, 1};
    row->transform->SetLocalScale({-1, 1, 1});  // mirrored
    Image* cell = Box(row->gameObject, {60, 0}, {90, 90}, "Cell");
    cell->GetComponent<RectTransform>()->anchorMin = cell->GetComponent<RectTransform>()->anchorMax = {1, 0.5f};
    // A plain object in between: what is under it lays out in the screen, not in the panel.
    GameObject* plain = GameObject::Create("Plain", panel->transform);
    Image* loose = Box(plain, {-300, -500}, {250, 250}, "Loose");
    // A canvas inside a canvas lays out in its parent's rectangle.
    GameObject* inner = GameObject::Create("Inner", row->transform);
    inner->AddComponent<Canvas>();
    Image* innerBox = Box(inner, {0, 0}, {200, 60}, "InnerBox");
    // A mask that clips its children, a child past it, a graphic that is no target, one disabled, one
    // switched off, and a graphic without a rectangle.
    Image* mask = Box(low, {250, -400}, {300, 300}, "Mask");
    mask->gameObject->AddComponent<Mask>();
    Image* spill = Box(mask->gameObject, {100, 100}, {600, 600}, "Spill");
    Image* ghost = Box(spill->gameObject, {0, 0}, {100, 100}, "Ghost");
    ghost->raycastTarget = false;
    Box(ghost->gameObject, {20, 0}, {100, 100}, "UnderGhost");
    Image* off = Box(spill->gameObject, {-50, 0}, {400, 400}, "Disabled");
    off->SetEnabled(false);
    Box(off->gameObject, {0, 0}, {80, 80}, "UnderDisabled");
    Box(low, {0, 0}, {700, 700}, "Hidden")->gameObject->SetActive(false);
    GameObject* bare = GameObject::Create("Bare", low->transform);
    // Has no RectTransform, so the walk must cope with a graphic that has no rectangle of its own
    // and agree with what that graphic answers.
    bare->AddComponent<Image>();
    Image* top = Box(high, {0, -700}, {900, 200}, "Top");
    Box(top->gameObject, {0, 0}, {100, 400}, "TopChild");
    (void)cell, (void)loose, (void)innerBox;

    for (Vector2 size : {Vector2(1080, 1920), Vector2(720, 1600)}) {
        Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
        int hitPoints = 0, deepHits = 0;
        // The uneven steps put points at changing offsets from the edges of the boxes: 110 rows of
        // 82 points at 1080 x 1920, and 92 rows of 55 at 720 x 1600.
        for (float y = 2; y < size.y; y += 17.5f)
            for (float x = 3; x < size.x; x += 13.25f) {
                const Vector2 p(x, y);
                std::vector<GameObject*> want;
                // Low is walked before High because it is drawn first; one reversal of the joined
                // list then gives the order of RaycastAll.
                ReferenceHits(low, p, false, want);
                ReferenceHits(high, p, false, want);
                std::reverse(want.begin(), want.end());
                const auto got = Ui::RaycastAll(p);
                ASSERT_EQ(got, want) << "at " << x << ", " << y << " on " << size.x << " x " << size.y;
                hitPoints += !got.empty();
                deepHits += got.size() >= 3;
            }
        // The table is only worth something where the shapes are hit, and stacked.
        EXPECT_GT(hitPoints, 1000) << size.x;
        EXPECT_GT(deepHits, 50) << size.x;
    }
}

TEST_F(UiTest, PointerOverUiFollowsTheLastPointerPosition) {
    GameObject* canvas = MakeCanvas();
    Box(canvas, {0, 0}, {200, 200});
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject()) << "no pointer seen yet";
    Hold({540, 960});
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    Hold({10, 10});
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

// ---- clicks ----

TEST_F(UiTest, AClickIsDownAndUpOnTheSameInteractableTarget) {
    GameObject* canvas = MakeCanvas();
    std::vector<std::string> log;
    Button* ok = MakeButton(canvas, {0, 0}, {300, 150}, &log, "ok");
    ok->onClick.AddListener([&] { log.push_back("ok second"); });
    MakeButton(canvas, {0, 400}, {300, 150}, &log, "other");
    const Vector2 onOk(540, 960), onOther(540, 1360), nowhere(50, 50);

    Tap(onOk);
    EXPECT_EQ(log, (std::vector<std::string>{"ok", "ok second"})) << "listeners run in the order added";

    log.clear();
    Press(onOk);
    EXPECT_TRUE(ok->pressed());
    Release(nowhere);
    EXPECT_FALSE(ok->pressed()) << "the pressed button hears the release wherever it is";
    // Two ways to leave the target: pressed on ok and released on the other, then pressed on the
    // other and dragged to ok. A click needs both ends on the same button, so no listener of
    // either may run.
    Press(onOk);
    Release(onOther);
    Press(onOther);
    Hold(onOk);
    Release(onOk);
    EXPECT_TRUE(log.empty()) << "a release away from the pressed target clicks nothing";

    // A press on a label inside the button is the button's press.
    Text* label = Box<Text>(ok->gameObject, {0, 0}, {300, 150}, "Label");
    // As a target the label is the topmost hit, so the press has to find the button on the label's
    // parent. The two log entries come from ok's two listeners.
    label->raycastTarget = true;
    Tap(onOk);
    EXPECT_EQ(log.size(), 2u);

    log.clear();
    ok->SetInteractable(false);
    Tap(onOk);
    EXPECT_TRUE(log.empty()) << "not interactable: no click";
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject()) << "but it still stands over the UI";
    Tap(onOther);
    EXPECT_EQ(log, std::vector<std::string>{"other"});
}

TEST_F(UiTest, AThrowingListenerIsLoggedAndTheNextStillRuns) {
    GameObject* canvas = MakeCanvas();
    Button* b = MakeButton(canvas, {0, 0}, {300, 150}, nullptr, "b");
    int later = 0;
    b->onClick.AddListener([] { throw std::runtime_error("boom"); });
    b->onClick.AddListener([&] { ++later; });
    // Has to stand before the tap to see the error. The exception must not leave Tap either: it
    // would end the test and skip the second listener.
    LogCapture capture;
    Tap({540, 960});
    EXPECT_EQ(later, 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "boom"), 1);
}

TEST_F(UiTest, ButtonTintShowsPressedAndDisabledStates) {
    GameObject* canvas = MakeCanvas();
    Button* b = MakeButton(canvas, {0, 0}, {300, 150}, nullptr, "b");
    b->GetComponent<Image>()->color = Color(1, 0.5f, 0, 1);
    RecordingUiRenderer rec;
    auto drawnColour = [&] {
        rec.Clear();
        Ui::DrawCanvases(rec);
        return rec.commands.at(0).color;
    };
    EXPECT_EQ(drawnColour(), Color(1, 0.5f, 0, 1));
    Press({540, 960});
    // The tint multiplies the image's own colour rather than replacing it, so a green of 0.5
    // becomes half of the pressed green. The image's alpha is 1, so in the disabled state the
    // drawn alpha is that of disabledColor itself.
    EXPECT_NEAR(drawnColour().g, 0.5f * b->pressedColor.g, 1e-6f);
    Release({540, 960});
    b->interactable = false;  // written directly: the draw pass still picks it up
    EXPECT_NEAR(drawnColour().a, b->disabledColor.a, 1e-6f);
}

// ---- dragging a scroll view ----

TEST_F(UiTest, ADragPastTheThresholdScrollsClampedAndCancelsTheButtonsClick) {
    struct Case {
        int screenW, screenH;
        float move;  // screen pixels, leftwards
        bool drags;
    };
    // 10 reference pixels: 10 screen pixels at 1080 wide, 5 at 540 wide.
    const Case cases[] = {{1080, 1920, 9, false}, {1080, 1920, 11, true}, {540, 960, 4, false}, {540, 960, 6, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.screenW) + " wide, move " + std::to_string(k.move));
        // The fixture sets up once for all four cases, so each round clears the scenes and the
        // event system itself; a canvas or press from the round before would otherwise be in the
        // way.
        SceneManager::ResetAll();
        EventSystem::Reset();
        Screen::SetSize(k.screenW, k.screenH);
        GameObject* canvas = MakeCanvas();
        Image* view = Box(canvas, {0, 0}, {400, 200}, "View");
        view->gameObject->AddComponent<Mask>();
        auto* sr = view->gameObject->AddComponent<ScrollRect>();
        sr->vertical = false;
        Image* content = Box(view->gameObject, {0, 0}, {1000, 200}, "Content");
        auto* crt = content->GetComponent<RectTransform>();
        // The content's left edge sits on the view's, and it is 1000 units wide in a view of 400,
        // which leaves 600 units to scroll.
        crt->anchorMin = crt->anchorMax = {0, 0.5f};
        crt->pivot = {0, 0.5f};
        sr->content = crt;
        int clicks = 0;
        // 300 to the left of the content's centre is 500 - 300 = 200 units from its left edge, the
        // middle of the 400-unit view. The cell spans 125 to 275, so it is in sight at the start.
        Button* b = MakeButton(content->gameObject, {-300, 0}, {150, 150}, nullptr, "Cell");
        b->onClick.AddListener([&] { ++clicks; });
        testing_support::Step();  // starts the scroll view

        const float s = canvas->GetComponent<Canvas>()->scaleFactor();
        const Rect viewRect = view->GetComponent<RectTransform>()->screenRect();
        const Vector2 onCell = b->GetComponent<RectTransform>()->screenRect().center();
        EXPECT_EQ(Ui::Raycast(onCell), b->gameObject);
        const float startX = crt->screenRect().x;
        EXPECT_FLOAT_EQ(startX, viewRect.x);
        Press(onCell);
        Hold(onCell - Vector2(k.move, 0));
        EXPECT_EQ(sr->dragging(), k.drags);
        // Another 20 units on: 9 + 20 = 29 pixels at full width and 4 + 10 = 14 at half, past the
        // threshold of 10 or 5 in each case.
        Hold(onCell - Vector2(k.move + 20 * s, 0));
        if (!k.drags) {
            // Below the threshold the first step; the second passes it, so the drag starts then.
            EXPECT_TRUE(sr->dragging());
        }
        EXPECT_LT(crt->screenRect().x, startX) << "the content follows the pointer left";
        EXPECT_FLOAT_EQ(crt->screenRect().y, viewRect.y) << "a horizontal-only view never moves vertically";
        Release(onCell - Vector2(k.move + 20 * s, 0));
        EXPECT_EQ(clicks, 0) << "a drag is not a click";
        EXPECT_FALSE(b->pressed());

        // Far past either end the content stops at the view's edge.
        Press(onCell);
        // 3000 units is five times the 600 of travel, so the content must stop at its end, where
        // its right edge meets the view's and the normalized position is 1.
        Hold(onCell - Vector2(3000 * s, 0));
        Release(onCell - Vector2(3000 * s, 0));
        EXPECT_NEAR(crt->screenRect().xMax(), viewRect.xMax(), 0.01f);
        EXPECT_NEAR(sr->horizontalNormalizedPosition(), 1, 1e-5f);
        Press(viewRect.center());
        Hold(viewRect.center() + Vector2(3000 * s, 0));
        Release(viewRect.center() + Vector2(3000 * s, 0));
        EXPECT_NEAR(crt->screenRect().x, viewRect.x, 0.01f);
        EXPECT_NEAR(sr->horizontalNormalizedPosition(), 0, 1e-5f);

        // A tap with no drag still clicks the cell inside the view.
        Tap(crt->screenRect().min() + Vector2(150, 100) * s);
        // The tap is 150 units from the content's left edge, inside the cell's 125 to 275. The
        // count runs from the start of the round, so it also shows that none of the three drags
        // clicked.
        EXPECT_EQ(clicks, 1);
    }
}

TEST_F(UiTest, ScrollbarAndScrollViewDriveEachOther) {
    GameObject* canvas = MakeCanvas();
    Image* view = Box(canvas, {0, 0}, {400, 200}, "View");
    auto* sr = view->gameObject->AddComponent<ScrollRect>();
    sr->vertical = false;
    Image* content = Box(view->gameObject, {0, 0}, {1000, 200}, "Content");
    auto* crt = content->GetComponent<RectTransform>();
    crt->anchorMin = crt->anchorMax = crt->pivot = {0, 0.5f};
    sr->content = crt;
    Image* barImg = Box(canvas, {0, -200}, {400, 30}, "Bar");
    auto* bar = barImg->gameObject->AddComponent<Scrollbar>();
    Image* handle = Box(barImg->gameObject, {0, 0}, {0, 0}, "Handle");
    bar->handleRect = handle->GetComponent<RectTransform>();
    sr->horizontalScrollbar = bar;
    testing_support::Step();

    const Rect viewRect = view->GetComponent<RectTransform>()->screenRect();
    // The content is 1000 wide in a view of 400, so it can travel 600: half of that is 300 to the
    // left, and the visible share is 400 / 1000 = 0.4.
    bar->SetValue(0.5f);
    EXPECT_NEAR(crt->screenRect().x, viewRect.x - 300, 0.01f) << "half of the 600 units of travel";
    EXPECT_NEAR(bar->size, 0.4f, 1e-5f) << "the handle shows the visible share";
    bar->SetValue(7);
    EXPECT_EQ(bar->value(), 1.0f);
    EXPECT_NEAR(crt->screenRect().xMax(), viewRect.xMax(), 0.01f);

    // Dragging the view moves the bar (and its handle).
    Press(viewRect.center());
    // The first 20 pixels pass the threshold of 10 and begin the drag. The next position is
    // measured from the press, not from here, so the travel is 170 and the bar ends at 1 - 170 /
    // 600 = 0.717.
    Hold(viewRect.center() + Vector2(20, 0));
    Hold(viewRect.center() + Vector2(170, 0));
    Release(viewRect.center() + Vector2(170, 0));
    EXPECT_NEAR(bar->value(), 1 - 170.0f / 600.0f, 1e-4f) << "the whole way from the press, once it is a drag";
    // The handle covers 0.4 of the bar, so its left anchor has only 0.6 to move in: 0.717 * 0.6 =
    // 0.43.
    EXPECT_NEAR(handle->GetComponent<RectTransform>()->anchorMin.x, bar->value() * (1 - bar->size), 1e-5f);
}

TEST_F(UiTest, AutoHiddenScrollbarShowsOnlyWhileItsContentIsShownAndLargerThanTheView) {
    GameObject* canvas = MakeCanvas();
    Image* view = Box(canvas, {0, 0}, {400, 200}, "View");
    auto* sr = view->gameObject->AddComponent<ScrollRect>();
    sr->vertical = false;
    sr->autoHideScrollbars = true;
    Image* content = Box(view->gameObject, {0, 0}, {1000, 200}, "Content");
    auto* crt = content->GetComponent<RectTransform>();
    crt->anchorMin = crt->anchorMax = crt->pivot = {0, 0.5f};
    sr->content = crt;
    Image* barImg = Box(canvas, {0, -200}, {400, 30}, "Bar");
    auto* bar = barImg->gameObject->AddComponent<Scrollbar>();
    sr->horizontalScrollbar = bar;
    testing_support::Step();
    EXPECT_TRUE(bar->gameObject->activeSelf()) << "1000 units of content in a 400-unit view";
    content->gameObject->SetActive(false);  // the page hides the carousel's cells
    testing_support::Step();
    // The content's size has not changed, so being inactive is enough to hide the bar. The view
    // itself stays active and shows the bar again once the content is back.
    EXPECT_FALSE(bar->gameObject->activeSelf());
    content->gameObject->SetActive(true);
    testing_support::Step();
    EXPECT_TRUE(bar->gameObject->activeSelf());
    crt->sizeDelta = {300, 200};  // everything fits: nothing to scroll
    testing_support::Step();
    EXPECT_FALSE(bar->gameObject->activeSelf());
}

// ---- masks ----

class InvertedImage : public Image {
public:
    // Takes the stencil settings the base class worked out and replaces the comparison alone, so
    // the reference value still follows the number of masks around the image.
    UiMaterial GetMaterialForRendering() const override {
        UiMaterial m = Image::GetMaterialForRendering();
        m.SetInt("_StencilComp", stencil::kNotEqual);
        return m;
    }
};

TEST_F(UiTest, MasksWriteTheStencilAndChildrenTestIt) {
    GameObject* canvas = MakeCanvas();
    Image* plain = Box(canvas, {0, 600}, {100, 100}, "Plain");
    Image* maskImg = Box(canvas, {0, 0}, {400, 400}, "Mask");
    maskImg->gameObject->AddComponent<Mask>()->showMaskGraphic = false;
    Image* inside = Box(maskImg->gameObject, {0, 0}, {1000, 1000}, "Inside");
    Image* outside = Box<InvertedImage>(maskImg->gameObject, {0, 0}, {1000, 1000}, "Outside");
    Image* inner = Box(maskImg->gameObject, {0, 0}, {200, 200}, "InnerMask");
    inner->gameObject->AddComponent<Mask>();
    Image* deep = Box(inner->gameObject, {0, 0}, {50, 50}, "Deep");
    (void)plain, (void)inside, (void)outside, (void)deep;

    RecordingUiRenderer rec;
    Ui::DrawCanvases(rec);
    struct Want {
        int comp, ref;
        StencilOp op;
        bool colorWrite;
    };
    // Each mask adds one to the stencil inside its shape and takes it away after its children. A
    // pixel under Deep goes from 0 to 1 with Mask and 2 with InnerMask, then back to 1 and 0, so
    // whatever is drawn later finds it at 0 again. ref is the number of masks around the object;
    // for an undo it counts the mask itself.
    const Want want[] = {
        {stencil::kAlways, 0, StencilOp::Keep, true},         // Plain
        {stencil::kAlways, 0, StencilOp::Increment, false},   // Mask writes, its graphic hidden
        {stencil::kEqual, 1, StencilOp::Keep, true},          // Inside: only inside the mask
        {stencil::kNotEqual, 1, StencilOp::Keep, true},       // Outside: the inverted mask
        {stencil::kEqual, 1, StencilOp::Increment, true},     // InnerMask writes within the outer one
        {stencil::kEqual, 2, StencilOp::Keep, true},          // Deep
        {stencil::kEqual, 2, StencilOp::Decrement, false},    // InnerMask undone
        {stencil::kEqual, 1, StencilOp::Decrement, false},    // Mask undone
    };
    ASSERT_EQ(rec.commands.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const UiStencil& s = rec.commands[i].stencil;
        EXPECT_EQ(s.comp, want[i].comp) << i;
        EXPECT_EQ(s.ref, want[i].ref) << i;
        EXPECT_EQ(s.op, want[i].op) << i;
        EXPECT_EQ(s.colorWrite, want[i].colorWrite) << i;
    }
    // The renderer's rectangles are y-down: "Plain" sits 600 units above the centre.
    ExpectRect(rec.commands[0].rect, 490, 960 - 600 - 50, 100, 100, "plain in renderer space");

    // Hits inside a mask are clipped to its shape.
    EXPECT_EQ(Ui::Raycast({540 + 300, 960}), nullptr) << "Inside spreads past the mask, but is not hit there";
    // x = 690 is inside Mask, which covers 340 to 740, and past InnerMask, which ends at 640.
    // Inside and Outside both cover the point, and Outside is the later sibling. It is hit here
    // although its inverted test draws it only beyond the mask: hits go by the mask's shape, not
    // by the stencil comparison.
    EXPECT_EQ(Ui::Raycast({540 + 150, 960}), outside->gameObject);
}

TEST_F(UiTest, ABorderedSpriteIsNineSlicedWithUnstretchedCorners) {
    GameObject* canvas = MakeCanvas();
    Image* img = Box(canvas, {0, 0}, {600, 200}, "Button");
    img->sprite = UiSprite::MakeProcedural(SpriteShape::RoundedRect);
    ASSERT_TRUE(img->sprite->hasBorder());
    RecordingUiRenderer rec;
    Ui::DrawCanvases(rec);
    ASSERT_EQ(rec.commands.size(), 9u);
    // As the checks below use it, x is the width of the left border, z that of the right and w the
    // height of the first row. Piece 4 of 0 to 8 is the middle one, which takes the width the two
    // borders leave.
    const Vector4 b = img->sprite->border;
    EXPECT_FLOAT_EQ(rec.commands[0].rect.width, b.x);
    EXPECT_FLOAT_EQ(rec.commands[0].rect.height, b.w);
    EXPECT_FLOAT_EQ(rec.commands[4].rect.width, 600 - b.x - b.z);
    // The nine areas have to add up to the whole image, 600 * 200 = 120000, so a gap or an overlap
    // between slices would show.
    float area = 0;
    for (auto& c : rec.commands) area += c.rect.width * c.rect.height;
    EXPECT_FLOAT_EQ(area, 600 * 200);
    const UiTexture* tex = rec.commands[0].texture;
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->pixels.size(), static_cast<size_t>(tex->width * tex->height * 4));
    // Procedural shapes: opaque in the middle, clear in the rounded corner.
    auto alpha = [&](int x, int y) { return tex->pixels[(static_cast<size_t>(y) * tex->width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(tex->width / 2, tex->height / 2), 255);
    EXPECT_EQ(alpha(0, 0), 0);
}

// ---- text ----

TEST_F(UiTest, TextIsMeasuredWrappedAndAlignedWithTheRealFont) {
    Font* font = Font::Default(true);
    ASSERT_NE(font, nullptr) << Font::kBoldPath;
    EXPECT_GT(MeasureLine(*font, U"WWW", 50), MeasureLine(*font, U"iii", 50));
    EXPECT_NEAR(MeasureLine(*font, U"ab", 100), 2 * MeasureLine(*font, U"ab", 50), 0.01f);

    // The box is five pixels wider than the first two words, so the third has to wrap. Measuring
    // them instead of writing a number keeps the test independent of the font's exact widths.
    const float wordSpace = MeasureLine(*font, U"hello world", 40);
    const Rect box(100, 50, wordSpace + 5, 400);
    auto lay = LayoutText(*font, "hello world again", 40, box, TextAnchor::UpperLeft, true);
    ASSERT_EQ(lay.lines.size(), 2u);
    EXPECT_EQ(lay.lines[0].text, U"hello world");
    EXPECT_EQ(lay.lines[1].text, U"again");
    EXPECT_FLOAT_EQ(lay.lines[0].x, 100);
    EXPECT_NEAR(lay.lines[1].baseline - lay.lines[0].baseline, font->LineHeight(40), 1e-3f);
    // y runs downwards here, so the first baseline lies the font's ascent below the top of the
    // box, which is at 50.
    EXPECT_NEAR(lay.lines[0].baseline, 50 + font->Ascent(40), 1e-3f);

    auto noWrap = LayoutText(*font, "hello world again", 40, box, TextAnchor::UpperLeft, false);
    EXPECT_EQ(noWrap.lines.size(), 1u);
    auto breaks = LayoutText(*font, "a\nb\n", 40, box, TextAnchor::UpperLeft, true);
    EXPECT_EQ(breaks.lines.size(), 3u) << "each line break starts a line, a last empty one too";
    auto longWord = LayoutText(*font, "x supercalifragilistic y", 40, Rect(0, 0, 60, 400), TextAnchor::UpperLeft, true);
    ASSERT_EQ(longWord.lines.size(), 3u) << "a word wider than the box stands alone rather than being cut";
    EXPECT_GT(longWord.lines[1].width, 60);

    struct Case {
        TextAnchor anchor;
        float x;    // where the line starts, as a share of the free width
        float top;  // where the block starts, as a share of the free height
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},     {TextAnchor::UpperCenter, 0.5f, 0}, {TextAnchor::MiddleRight, 1, 0.5f},
                          {TextAnchor::LowerCenter, 0.5f, 1}, {TextAnchor::LowerRight, 1, 1}};
    const Rect wide(0, 0, 1000, 500);
    for (const Case& c : cases) {
        auto l = LayoutText(*font, "FPS: 30", 50, wide, c.anchor, true);
        ASSERT_EQ(l.lines.size(), 1u);
        EXPECT_NEAR(l.lines[0].x, (1000 - l.lines[0].width) * c.x, 1e-3f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(l.lines[0].baseline - font->Ascent(50), (500 - l.height) * c.top, 1e-3f) << static_cast<int>(c.anchor);
    }
}

TEST_F(UiTest, TextDrawsAtItsCanvasScaledSizeAsGlyphsFromTheAtlas) {
    // Half of the reference size, so the scale is 0.5. The 800 x 200 box becomes 400 x 100 pixels
    // around (270, 480), which puts its corner at (70, 430), and a font size of 80 becomes 40
    // pixels.
    Screen::SetSize(540, 960);
    GameObject* canvas = MakeCanvas();
    Text* t = Box<Text>(canvas, {0, 0}, {800, 200}, "Label");
    t->text = "Play";
    t->fontSize = 80;
    t->alignment = TextAnchor::MiddleCenter;
    RecordingUiRenderer rec;
    rec.expandText = true;
    Ui::DrawCanvases(rec);
    auto texts = rec.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_FLOAT_EQ(texts[0]->text.pixelSize, 40) << "80 canvas units at half scale";
    ExpectRect(texts[0]->rect, 70, 430, 400, 100, "text rectangle in renderer space");
    ASSERT_EQ(rec.commands.size(), 5u) << "the text, then one rectangle per glyph";
    for (size_t i = 1; i < rec.commands.size(); ++i) {
        const auto& g = rec.commands[i];
        ASSERT_NE(g.texture, nullptr);
        EXPECT_EQ(g.texture->channels, 1);
        EXPECT_TRUE(texts[0]->rect.Contains(g.rect.min())) << "glyph " << i << " inside the centred box";
        if (i > 1) {
            EXPECT_GT(g.rect.x, rec.commands[i - 1].rect.x);
        }
    }
}

TEST_F(UiTest, GuiLabelsDrawOnlyInTheGuiPassOnTopOfCanvases) {
    class Overlay : public Component {
    public:
        void OnGUI() override {
            GuiStyle s;
            s.fontSize = 30;
            s.fontStyle = FontStyle::Bold;
            s.normal.textColor = Color(1, 0, 0, 1);
            s.alignment = TextAnchor::LowerRight;
            s.wordWrap = true;
            Gui::Label(Rect(10, 20, 300, 40), "hi", s);
        }
    };
    Gui::Label(Rect(0, 0, 10, 10), "outside any pass");  // nothing to draw into: ignored
    GameObject* canvas = MakeCanvas();
    Box(canvas, {0, 0}, {100, 100});
    GameObject::Create("Overlay")->AddComponent<Overlay>();
    RecordingUiRenderer rec;
    Ui::Install();
    Ui::Install();  // a second install adds nothing
    Ui::SetRenderer(&rec);
    testing_support::Step();
    ASSERT_EQ(rec.frames, 1);
    // The frame draws the image first and the label last, which puts the label on top. A count of
    // two also shows that the label outside the pass and the second Install added nothing.
    ASSERT_EQ(rec.commands.size(), 2u);
    EXPECT_EQ(rec.commands[0].kind, RecordingUiRenderer::Command::Rect);
    const auto& t = rec.commands[1];
    ASSERT_EQ(t.kind, RecordingUiRenderer::Command::Text);
    EXPECT_EQ(t.text.text, "hi");
    EXPECT_EQ(t.text.rect, Rect(10, 20, 300, 40));
    EXPECT_EQ(t.text.pixelSize, 30);
    EXPECT_TRUE(t.text.bold);
    EXPECT_TRUE(t.text.wrap);
    EXPECT_EQ(t.text.anchor, TextAnchor::LowerRight);
    EXPECT_EQ(t.color, Color(1, 0, 0, 1));
    // Also makes the UI let go of rec, a local that is gone after this test.
    Ui::SetRenderer(nullptr);
    testing_support::Step();
    EXPECT_EQ(rec.frames, 1) << "no renderer (headless): nothing drawn";
}

TEST_F(UiTest, TheInstalledEventStageReadsThePointerSource) {
    GameObject* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton(canvas, {0, 0}, {300, 150}, nullptr, "b");
    b->onClick.AddListener([&] { ++clicks; });
    PointerState next;
    // The source captures next by reference, so the test plays the pointer by setting it before
    // each Step: pressed in the first frame, released in the second. Together they make one click.
    EventSystem::SetPointerSource([&] { return next; });
    Ui::Install();
    next = {true, true, false, {540, 960}};
    testing_support::Step();
    next = {false, false, true, {540, 960}};
    testing_support::Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, UiComponentsLoadFromJson) {
    // Play's layout is the bottom band of the first layout test: 1080 - 100 = 980 wide, so x is
    // 50, and 100 above the lower edge. Matching the height changes nothing here, as 1080 x 1920
    // gives a scale of 1 either way.
    auto node = nlohmann::json::parse(R"({"name":"Canvas","components":[
        {"type":"RectTransform"},{"type":"Canvas","sortingOrder":3,"matchWidthOrHeight":1}],
      "children":[{"name":"Play","components":[
        {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,0],"pivot":[0.5,0],"anchoredPosition":[0,100],"sizeDelta":[-100,200]},
        {"type":"Image","sprite":"Procedural/RoundedRect","color":"#3c9d5a"},
        {"type":"Button","interactable":false}]}]})");
    GameObject* root = InstantiateJson(node, "inline.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<Canvas>()->sortingOrder, 3);
    GameObject* play = root->transform->Find("Play")->gameObject;
    ExpectRect(play->GetComponent<RectTransform>()->screenRect(), 50, 100, 980, 200, "loaded layout");
    ASSERT_NE(play->GetComponent<Image>()->sprite, nullptr);
    EXPECT_EQ(play->GetComponent<Image>()->sprite->shape, SpriteShape::RoundedRect);
    EXPECT_FALSE(play->GetComponent<Button>()->interactable);
    // The JSON names no target graphic, so the button has to find the Image on its own object.
    EXPECT_EQ(play->GetComponent<Button>()->targetGraphic.Get(), play->GetComponent<Image>());
}

}  // namespace
