#pragma once
// One cell of a level list: locked, current or played with 0 to 3 stars. A click on an open cell (up to
// the current level) closes the list and plays the cell's level through the home manager's transition.
#include <cstdint>

#include "engine/base/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Panel {
class LevelPanel;
}

namespace Ui {

class LevelItem : public engine::Component {
public:
    // Editor-set.
    engine::Ref<engine::Image> LockedImage;
    engine::Ref<engine::Image> InProgressImage;
    engine::Ref<engine::Image> PlayedImage;
    engine::Ref<engine::Image> Star1;
    engine::Ref<engine::Image> Star2;
    engine::Ref<engine::Image> Star3;
    engine::Ref<engine::Text> text;  // the level number
    int32_t levelId = 1;             // the level this cell plays, from 1

    // Set by the panel when it wakes.
    engine::Ref<Panel::LevelPanel> levelPanel;
    engine::Ref<engine::Button> _button;  // the button on this object, taken when it wakes

    void Awake() override;
    // Plays this cell's level if it is open (levelId ≤ recorded levels + 1).
    void PlayLevel();
    // Current-level look; the stars are not touched.
    void SetIsCurrent();
    // Played look with 0 to 3 stars; any other value changes nothing.
    void SetStar(int32_t star);
};

}  // namespace Ui
