/*
 * Ends a button's pulse on its first click, or straight away in Start when this is not the first
 * session. Both ways lead to DisableAnimator, which relies on the references and scale taken in
 * Awake.
 */
#include "frontend/widgets/HighLightButton.h"

#include "core/GlobalVariable.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Ui {

void HighLightButton::Awake() {
    _animator = GetComponent<engine::Animator>();
    _button = GetComponent<engine::Button>();
    // Taken on waking, because the pulse can leave the scale at an in-between size when it is
    // stopped.
    _initScale = transform->localScale();
    if (!_animator) engine::LogWarning(name() + ": a highlight has no animator on its object to stop");
    engine::Button* button = _button.Get();
    if (!button) {
        engine::LogError(name() + ": a highlight needs a button on its object");
        return;
    }
    // The button's listeners outlive this component unless removed; the handle keeps a late click harmless.
    engine::Ref<HighLightButton> self(this);
    button->onClick.AddListener([self] {
        if (HighLightButton* h = self.Get()) h->DisableAnimator();
    });
}

void HighLightButton::Start() {
    if (!GlobalVariable::IsFirstSession) DisableAnimator();
}

// Can run repeatedly: further clicks just set the same state again.
void HighLightButton::DisableAnimator() {
    if (engine::Animator* animator = _animator.Get()) animator->SetEnabled(false);
    transform->SetLocalScale(_initScale);
}

}  // namespace Ui
