#pragma once
// Binds a button of a panel to an operation of the game manager, by the operation's name, so panel
// files say what their buttons do: "NextLevel", "Retry", "GoHome" (with `highlight`), "ShowSniperRiflePanel",
// "HideSniperRiflePanel", "UseSniperRifle", "ShowSettingPanel", "HideNotKillHostagePanel", or "None"
// (only hides `hidePanel`). `hidePanel`, when set, is hidden first (a plain panel closing itself).
#include <string>

#include "engine/async/Behaviour.h"
#include "engine/base/Object.h"
#include "frontend/panels/Panel.h"

namespace Panel {

class GameManagerButton : public engine::Behaviour {
public:
    std::string action;
    bool highlight = false;  // GoHome's argument
    engine::Ref<Panel> hidePanel;

    // False for a name that is not one of the operations above.
    static bool IsKnownAction(const std::string& action);

    void Awake() override;
    // What a click does.
    void Invoke();
};

}  // namespace Panel
