#pragma once
// The full-screen level transition: the selected hero's skin logo grows and fades in, the caller's load
// action runs while the screen is covered, then the logo fades out while the mask grows from 1 to 15
// and opens the view onto the new screen; the transition then hides itself.
#include <functional>
#include <memory>
#include <vector>

#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/base/Object.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSprite.h"

namespace Ui {

class LoadingLevel : public engine::Behaviour {
public:
    using LoadAction = std::function<void()>;

    std::vector<std::shared_ptr<engine::UiSprite>> duskhandSprites;  // by skin id
    std::vector<std::shared_ptr<engine::UiSprite>> voltcladSprites;  // by skin id
    engine::Ref<engine::Image> logo;
    engine::AnimationCurve scaleCurve;
    engine::AnimationCurve fadeCurve;
    engine::Ref<engine::RectTransform> maskRectTransform;
    engine::Ref<engine::RectTransform> logoRectTransform;
    float showDuration = 0.65f;
    float closeDuration = 0.2f;
    bool isShowing = false;

    // Pause between the load action and the close; fixed, not closeDuration.
    static constexpr double kWaitBeforeClose = 0.2;
    static constexpr float kLogoShownScale = 1.1f;
    static constexpr float kLogoClosedScale = 1.5f;
    static constexpr float kMaskClosedScale = 15.0f;

    // One transition; LoadAction (may be empty) runs showDuration + idleTime seconds after the call.
    void Play(float idleTime, LoadAction loadAction);
    void Show();
    void Close();

    void LateUpdate() override;

private:
    engine::Routine PlayRoutine(float idleTime, LoadAction loadAction);
    void SetLogoForSelectedSkin();
};

}  // namespace Ui
