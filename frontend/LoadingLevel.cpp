/*
 * Drives the level transition with tweens and one coroutine. Play activates the object and starts
 * PlayRoutine, which calls Show, waits, runs the load action, waits again and calls Close. Between
 * Show and Close the isShowing flag makes LateUpdate copy the logo's scale to the mask; Close
 * clears the flag so that the mask can grow by its own tween, whose completion deactivates the
 * object.
 */
#include "frontend/LoadingLevel.h"

#include <string>

#include "core/Enums.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"

namespace Ui {

namespace {
// Both are white, so a fade between them changes only alpha, and the image's own tint is replaced.
const engine::Color kOpaque(1, 1, 1, 1);
const engine::Color kClear(1, 1, 1, 0);

engine::Tween& Eased(engine::Tween& t, const engine::AnimationCurve& curve) {
    // A curve without keys would hold the value at its start for the whole tween.
    if (!curve.empty()) t.SetEase(curve);
    return t;
}

// Sets the start colour at once, then tweens to the end colour. The closures hold a Ref and test
// it, so a tween that outlives the image changes nothing.
engine::Tween FadeTo(engine::Image* image, const engine::Color& from, const engine::Color& to, float duration) {
    image->SetColor(from);
    engine::Ref<engine::Image> ref(image);
    return engine::Tweens::To(
        image, [ref] { return ref ? ref->GetColor() : kClear; },
        [ref](engine::Color c) {
            if (ref) ref->SetColor(c);
        },
        to, duration);
}
}  // namespace

void LoadingLevel::Play(float idleTime, LoadAction loadAction) {
    gameObject->SetActive(true);
    StartCoroutine(PlayRoutine(idleTime, std::move(loadAction)));
}

engine::Routine LoadingLevel::PlayRoutine(float idleTime, LoadAction loadAction) {
    Show();
    co_await engine::WaitForSeconds(static_cast<double>(showDuration) + idleTime);
    if (loadAction) loadAction();
    co_await engine::WaitForSeconds(kWaitBeforeClose);
    Close();
}

void LoadingLevel::SetLogoForSelectedSkin() {
    const HeroGameData* record = Utils::Util::GetCurrentHeroGameData();
    if (!record) return;  // no selected hero's record: the logo keeps its sprite
    const auto& sprites = record->Hero == ::Hero::Duskhand ? duskhandSprites : voltcladSprites;
    // Kept signed so that a negative id is caught before the cast to size_t. With three sprites,
    // ids 0 to 2 pass the range test and 3 does not.
    const int32_t skin = record->CurrentSkinId;
    // A skin without a logo keeps the last one: the transition must still run and call the load action.
    if (skin < 0 || static_cast<size_t>(skin) >= sprites.size() || !sprites[static_cast<size_t>(skin)]) {
        engine::LogWarning("LoadingLevel: no logo for skin " + std::to_string(skin) + " of " +
                           EnumNames::Name(EnumNames::kHero, record->Hero) + "; the last logo stays");
        return;
    }
    if (engine::Image* image = logo.Get()) image->SetSprite(sprites[static_cast<size_t>(skin)]);
    else engine::LogError("LoadingLevel: logo is not set");
}

void LoadingLevel::Show() {
    SetLogoForSelectedSkin();
    gameObject->SetActive(true);
    if (engine::RectTransform* rt = logoRectTransform.Get()) {
        rt->SetLocalScale(engine::Vector3(0));
        engine::Tween grow = engine::Tweens::Scale(rt->transform, kLogoShownScale, showDuration);
        Eased(grow, scaleCurve);
        if (auto* image = rt->GetComponent<engine::Image>()) {
            engine::Tween fade = FadeTo(image, kClear, kOpaque, showDuration);
            Eased(fade, fadeCurve);
        }
    } else {
        engine::LogError("LoadingLevel: logoRectTransform is not set");
    }
    isShowing = true;
}

void LoadingLevel::Close() {
    if (engine::RectTransform* rt = logoRectTransform.Get()) {
        if (auto* image = rt->GetComponent<engine::Image>()) {
            // With closeDuration at 0.2 the logo fades in 0.03 s and grows for 0.1 s, so both end
            // before the mask's 0.2 s tween hides the object.
            engine::Tween fade = FadeTo(image, kOpaque, kClear, closeDuration * 0.15f);
            Eased(fade, fadeCurve);
        }
        // Show took the logo to 1.1 and LateUpdate took the mask with it; both restart from 1
        // here.
        rt->SetLocalScale(engine::Vector3(1));
        engine::Tweens::Scale(rt->transform, kLogoClosedScale, closeDuration * 0.5f);
    } else {
        engine::LogError("LoadingLevel: logoRectTransform is not set");
    }
    // The completion captures this Ref rather than the component, so it does nothing once the
    // object is gone.
    engine::Ref<engine::GameObject> root(gameObject);
    if (engine::RectTransform* mask = maskRectTransform.Get()) {
        mask->SetLocalScale(engine::Vector3(1));
        engine::Tweens::Scale(mask->transform, kMaskClosedScale, closeDuration).OnComplete([root] {
            if (root) root->SetActive(false);
        });
    } else {
        // Without a mask nothing opens the view; hide at once rather than cover the new screen for ever.
        engine::LogError("LoadingLevel: maskRectTransform is not set");
        gameObject->SetActive(false);
    }
    isShowing = false;
}

void LoadingLevel::LateUpdate() {
    if (!isShowing) return;
    engine::RectTransform* mask = maskRectTransform.Get();
    engine::RectTransform* logoRt = logoRectTransform.Get();
    if (mask && logoRt) mask->SetLocalScale(logoRt->localScale());
}

}  // namespace Ui
