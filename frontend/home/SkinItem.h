#pragma once
// One cell of a skin carousel: the lock icon, and the frame that marks the cell the carousel rests on
// (the other cells show their normal frame). A click only lights the frame; the carousel's next pass
// turns it off again unless it rests on this cell.
#include <cstdint>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Ui {

class SkinItem : public engine::Component {
public:
    int32_t id = 0;  // the skin id; must equal the cell's child index in its carousel
    engine::Ref<engine::Image> lockImage;
    engine::Ref<engine::Image> activeContainerImage;
    engine::Ref<engine::Image> containerImage;
    engine::Ref<engine::Button> _button;  // the button on this object, taken when it wakes

    void Awake() override;
    // Lock icon shown iff value.
    void SetLockStatus(bool value);
    // Active frame iff value, normal frame iff not.
    void SetActive(bool value);
};

}  // namespace Ui
