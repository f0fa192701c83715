#pragma once
// A root of UI: scales a reference resolution onto the main camera's viewport (the whole screen when
// there are no bars) and sorts against other canvases (higher sortingOrder draws later, on top, and
// is hit first).
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas : public Component {
public:
    int sortingOrder = 0;
    bool scaleWithScreenSize = true;              // false: one canvas unit is one pixel
    Vector2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;                  // 0 matches the width, 1 the height, between blends

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The main camera's viewport in canvas units, centred on it.
    UiLayout Layout() const;
    // False for a canvas inside another one: it is laid out and drawn as part of that one.
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
