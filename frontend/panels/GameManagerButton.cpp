/*
 * Turns a button click into the game manager call named by a string. Awake checks the name and
 * attaches the listener; Invoke then plays the click, hides the optional panel and compares the
 * name down a chain to find the call.
 */
#include "frontend/panels/GameManagerButton.h"

#include <array>
#include <string_view>

#include "core/SoundManager.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "level/GameManager.h"

namespace Panel {

namespace {
// Each name other than "None" needs its own branch in Invoke: one listed here but not handled
// there would pass Awake and then do nothing more on a click than the sound and the hiding.
constexpr std::array<std::string_view, 9> kActions{"None",           "NextLevel",          "Retry",
                                                    "GoHome",         "ShowSniperRiflePanel", "HideSniperRiflePanel",
                                                    "UseSniperRifle", "ShowSettingPanel",   "HideNotKillHostagePanel"};
}  // namespace

bool GameManagerButton::IsKnownAction(const std::string& a) {
    for (std::string_view known : kActions)
        if (a == known) return true;
    return false;
}

void GameManagerButton::Awake() {
    if (!IsKnownAction(action)) {
        engine::LogError(gameObject->PathName() + ": GameManagerButton: unknown action \"" + action + "\"");
        // No listener is attached for an unknown name, so such a button does not even hide its
        // panel.
        return;
    }
    auto* button = GetComponent<engine::Button>();
    if (!button) {
        engine::LogError(gameObject->PathName() + ": GameManagerButton needs a button on its object");
        return;
    }
    engine::Ref<GameManagerButton> self(this);
    button->onClick.AddListener([self] {
        if (self) self->Invoke();
    });
}

void GameManagerButton::Invoke() {
    if (auto* sound = Manager::SoundManager::Instance.Get()) sound->PlayClickSound();
    // Done before the action is looked at, so "None" still closes the panel, and so does a click
    // that finds no game manager.
    if (Panel* panel = hidePanel.Get()) panel->Hide();
    if (action == "None") return;
    auto* gm = Manager::GameManager::Instance.Get();
    if (!gm) {
        engine::LogError(gameObject->PathName() + ": no game manager for " + action);
        return;
    }
    if (action == "NextLevel") gm->NextLevel();
    else if (action == "Retry") gm->Retry();
    else if (action == "GoHome") gm->GoHome(highlight);
    else if (action == "ShowSniperRiflePanel") gm->ShowSniperRiflePanel();
    else if (action == "HideSniperRiflePanel") gm->HideSniperRiflePanel();
    else if (action == "UseSniperRifle") gm->UseSniperRifle();
    else if (action == "ShowSettingPanel") gm->ShowSettingPanel();
    else if (action == "HideNotKillHostagePanel") gm->HideNotKillHostagePanel();
}

}  // namespace Panel
