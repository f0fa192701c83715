#pragma once
// Moves and scales the home screen's menu container and button group for the screen's shape, once,
// when it wakes; shapes without a tuned layout keep the one authored in the scene.
#include "core/Enums.h"
#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace Ui {

class AspectRatio : public engine::Component {
public:
    engine::Ref<engine::RectTransform> homeMenuContainer;
    engine::Ref<engine::RectTransform> homeButtonGroups;

    void Awake() override;

private:
    // Applies the layout of a shape class (nothing for a class without one).
    void Apply(ScreenAspectRatio shape);
};

}  // namespace Ui
