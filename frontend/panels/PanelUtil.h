#pragma once
// Small helpers the panels share: switching a referenced object, and the pulse animator of a button.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"

namespace Panel::detail {

// Scene content that is missing is reported and skipped, so one unwired field does not end the panel.
inline bool Wired(const void* p, const engine::Component* owner, const char* field) {
    if (p) return true;
    engine::LogError(std::string(owner->name()) + ": " + field + " is not set");
    return false;
}

inline void SetObjectActive(engine::GameObject* g, bool on, const engine::Component* owner, const char* field) {
    if (Wired(g, owner, field)) g->SetActive(on);
}

// The pulse is an animator on the button's object; stopping it puts the button back at rest size.
inline void SetButtonPulse(engine::Button* button, bool on, bool resetScale) {
    if (!button) return;
    if (auto* animator = button->GetComponent<engine::Animator>()) animator->SetEnabled(on);
    if (resetScale) button->transform->SetLocalScale(engine::Vector3(1, 1, 1));
}

}  // namespace Panel::detail
