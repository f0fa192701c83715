#pragma once
// A panel of the main scene: the game shows and hides it only through these two calls, which switch the
// panel's own object on and off. Plain panels (hint, end, new hero, continue with the old hero, sniper
// rifle) are this class as it is; the others derive from it.
//
// The class shares the namespace's name: inside `namespace Panel` it is `Panel`, elsewhere `Panel::Panel`.
#include "engine/async/Behaviour.h"

namespace Panel {

class Panel : public engine::Behaviour {
public:
    virtual void Show();
    virtual void Hide();
};

}  // namespace Panel
