#include "sdk/AdsOverlayView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/device/Screen.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Template.h"
#include "engine/ui/Canvas.h"
#include "sdk/LocalAdsSdk.h"
#include "sdk/Sdks.h"

namespace sdk {
namespace {
// The default also takes the banner and medium rectangle formats, which have no full-screen label
// of their own.
const char* KindLabel(AdFormat f) {
    switch (f) {
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::AppOpen: return "APP OPEN";
        default: return "INTERSTITIAL";
    }
}

// Places an ad view's rectangle at its screen position, sized in density-independent units.
void Place(engine::RectTransform* rt, const AdViewOverlay& view, float dpToCanvas, float defaultWidthDp) {
    // A width of 0 means the caller's default, a negative one the full width. The banner passes -1
    // as its default, so a banner without a width stretches across the parent.
    const float widthDp = view.widthDp > 0 ? view.widthDp : defaultWidthDp;
    const bool fullWidth = view.widthDp < 0 || widthDp <= 0;
    // Fractions of the parent, 0 at the left or bottom and 1 at the right or top. The starting
    // values equal bottom centre.
    float ax = 0.5f, ay = 0.0f;
    switch (view.position) {
        case AdViewPosition::TopLeft: ax = 0.0f; ay = 1.0f; break;
        case AdViewPosition::TopCenter: ax = 0.5f; ay = 1.0f; break;
        case AdViewPosition::TopRight: ax = 1.0f; ay = 1.0f; break;
        case AdViewPosition::CenterLeft: ax = 0.0f; ay = 0.5f; break;
        case AdViewPosition::Centered: ax = 0.5f; ay = 0.5f; break;
        case AdViewPosition::CenterRight: ax = 1.0f; ay = 0.5f; break;
        case AdViewPosition::BottomLeft: ax = 0.0f; ay = 0.0f; break;
        case AdViewPosition::BottomCenter: ax = 0.5f; ay = 0.0f; break;
        case AdViewPosition::BottomRight: ax = 1.0f; ay = 0.0f; break;
    }
    const float height = (view.heightDp > 0 ? view.heightDp : 50.0f) * dpToCanvas;
    if (fullWidth) {
        // With the anchors on both sides, sizeDelta is added to the distance between them, so a
        // width of 0 fills the parent exactly. Only the row of the position matters here.
        rt->anchorMin = {0.0f, ay};
        rt->anchorMax = {1.0f, ay};
        rt->sizeDelta = {0.0f, height};
    } else {
        rt->anchorMin = rt->anchorMax = {ax, ay};
        rt->sizeDelta = {widthDp * dpToCanvas, height};
    }
    // The pivot equals the anchor point, which keeps the view flush with its edge: at top right,
    // its own top right corner sits on the parent's.
    rt->pivot = {ax, ay};
    rt->anchoredPosition = {0.0f, 0.0f};
}
}  // namespace

// Returns null without a message when nothing could be instantiated, and null after an error line
// when the prefab's root lacks the component.
AdsOverlayView* AdsOverlayView::Create() {
    auto prefab = engine::Resources::LoadTemplate(kPrefab);
    engine::GameObject* g = engine::Instantiate(prefab);
    if (!g) return nullptr;
    engine::DontDestroyOnLoad(g);
    auto* view = g->GetComponent<AdsOverlayView>();
    if (!view) engine::LogError(std::string(kPrefab) + ": no AdsOverlayView on its root");
    return view;
}

void AdsOverlayView::Awake() {
    if (engine::Button* b = closeButton.Get())
        b->onClick.AddListener([] {
            if (LocalAdsSdk* ads = Sdks::localAds()) ads->CloseFullscreenAd();
        });
    if (engine::Button* b = adButton.Get())
        b->onClick.AddListener([] {
            if (LocalAdsSdk* ads = Sdks::localAds()) ads->ClickAd(ads->overlay().fullscreen.format);
        });
}

void AdsOverlayView::Sync() {
    LocalAdsSdk* ads = Sdks::localAds();
    const AdsOverlay state = ads ? ads->overlay() : AdsOverlay{};

    if (engine::GameObject* f = fullscreen.Get()) f->SetActive(state.fullscreen.shown);
    if (state.fullscreen.shown) {
        if (engine::Text* t = kindText.Get()) t->text = std::string("TEST ADVERTISEMENT · ") + KindLabel(state.fullscreen.format);
        const bool rewarded = state.fullscreen.format == AdFormat::Rewarded;
        if (engine::Text* t = countdownText.Get()) {
            // Rounded up, so 4.2 seconds left reads 5 and 0.3 reads 1; the text changes to granted
            // only once nothing is left.
            t->text = rewarded && state.fullscreen.rewardSecondsLeft > 0
                          ? "Reward in " + std::to_string(static_cast<int>(std::ceil(state.fullscreen.rewardSecondsLeft))) + " s"
                          : (rewarded ? "Reward granted" : "");
        }
        // Formats other than rewarded can be closed at once; a rewarded one waits for
        // closeAvailable.
        if (engine::Button* b = closeButton.Get()) b->gameObject->SetActive(!rewarded || state.fullscreen.closeAvailable);
    }

    // Ad views are sized in density-independent units: dp × dpi / 160 pixels, then canvas units.
    auto* canvas = GetComponent<engine::Canvas>();
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    // At 320 dpi and a canvas scale of 2, one dp is 320 / 160 / 2 = 1 canvas unit. On a canvas 270
    // units wide the limit below lowers that to 0.75.
    float dpToCanvas = engine::Screen::dpi() / 160.0f / scale;
    // No view is drawn larger than on the narrowest phone (360 dp across the frame): a small desktop
    // window would otherwise get a medium rectangle wider and taller than any phone shows.
    if (canvas) dpToCanvas = std::min(dpToCanvas, canvas->Layout().rect.width / 360.0f);
    if (engine::RectTransform* b = banner.Get()) {
        const bool show = state.banner.created && state.banner.shown && state.banner.loaded;
        b->gameObject->SetActive(show);
        if (show) Place(b, state.banner, dpToCanvas, -1.0f);
    }
    if (engine::RectTransform* m = mrec.Get()) {
        const bool show = state.mrec.created && state.mrec.shown && state.mrec.loaded;
        m->gameObject->SetActive(show);
        if (show) {
            // Filled in on a copy because state is const. Without this, Place would take 50 dp for
            // a missing height and stretch a negative width across the parent.
            AdViewOverlay v = state.mrec;
            if (v.widthDp <= 0) v.widthDp = 300;
            if (v.heightDp <= 0) v.heightDp = 250;
            Place(m, v, dpToCanvas, 300.0f);
        }
    }
}

// Registers the reference fields under the given names. Awake and Sync test each reference before
// use, so an unset one only drops its own part of the overlay.
void RegisterSdkComponents() {
    engine::Reflect<AdsOverlayView>("AdsOverlayView")
        .Field("fullscreen", &AdsOverlayView::fullscreen)
        .Field("kindText", &AdsOverlayView::kindText)
        .Field("countdownText", &AdsOverlayView::countdownText)
        .Field("closeButton", &AdsOverlayView::closeButton)
        .Field("adButton", &AdsOverlayView::adButton)
        .Field("banner", &AdsOverlayView::banner)
        .Field("mrec", &AdsOverlayView::mrec);
}

}  // namespace sdk
