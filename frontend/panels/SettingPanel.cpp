/*
 * Connects the settings panel's buttons and switches to their actions and keeps the stored
 * settings in step with the switches. Awake attaches the listeners, then Start copies the saved
 * flags into the switches with a call that raises no event, so opening the panel saves nothing.
 * After that a click runs from the switch through its event to an Update handler, which writes the
 * flag and saves the game data. The button actions hide the panel first and then ask the game
 * manager for the rest.
 */
#include "frontend/panels/SettingPanel.h"

#include "core/GlobalVariable.h"
#include "core/SoundManager.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "frontend/panels/PanelUtil.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"

namespace Panel {

namespace {
// Gives the game manager, or logs what could not be done and returns null, so each caller tests
// the result before using it.
Manager::GameManager* Rules(const char* what) {
    auto* gm = Manager::GameManager::Instance.Get();
    if (!gm) engine::LogError(std::string("SettingPanel: no game manager to ") + what);
    return gm;
}
}  // namespace

void SettingPanel::Awake() {
    engine::Ref<SettingPanel> self(this);
    // An unset button is logged and skipped, and the remaining ones are still bound.
    auto bind = [this](engine::Button* button, const char* field, std::function<void()> action) {
        if (detail::Wired(button, this, field)) button->onClick.AddListener(std::move(action));
    };
    bind(closeButton, "closeButton", [self] {
        if (self) self->Hide();
    });
    bind(resumeButton, "resumeButton", [self] {
        if (self) self->Resume();
    });
    bind(homeButton, "homeButton", [self] {
        if (self) self->Hide();
        if (auto* gm = Rules("go home")) gm->GoHome(true);
    });
    bind(retryButton, "retryButton", [self] {
        if (self) self->Hide();
        if (auto* gm = Rules("retry")) gm->Retry();
    });
    // Takes the handler as a member pointer, so one lambda serves all four switches; the handle is
    // tested before the member is called.
    auto listen = [this, self](Ui::Switch* sw, const char* field, void (SettingPanel::*handler)(bool)) {
        if (!detail::Wired(sw, this, field)) return;
        sw->OnStatusChange.Subscribe(this, [self, handler](bool value) {
            if (self) (self.Get()->*handler)(value);
        });
    };
    listen(musicSwitch, "musicSwitch", &SettingPanel::UpdateMusicSetting);
    listen(soundSwitch, "soundSwitch", &SettingPanel::UpdateSoundSetting);
    listen(vibrateSwitch, "vibrateSwitch", &SettingPanel::UpdateVibrateSetting);
    listen(bloodEffectSwitch, "bloodEffectSwitch", &SettingPanel::UpdateBloodEffectSetting);
    // The home screen's set is the starting state; a level has to ask for the other one with
    // false.
    SetButtonsStatus(true);
}

void SettingPanel::Start() {
    const GameData& data = GlobalVariable::GameData;
    if (Ui::Switch* s = musicSwitch.Get()) s->SetActive(data.MusicEnable);
    if (Ui::Switch* s = soundSwitch.Get()) s->SetActive(data.SoundEnable);
    if (Ui::Switch* s = vibrateSwitch.Get()) s->SetActive(data.VibrateEnable);
    if (Ui::Switch* s = bloodEffectSwitch.Get()) s->SetActive(data.BloodEffectEnable);
}

// The two sets exclude each other: close shows exactly when resume, home and retry do not. An
// unset button is passed on as null, which logs its field name.
void SettingPanel::SetButtonsStatus(bool isDefault) {
    detail::SetObjectActive(closeButton ? closeButton->gameObject : nullptr, isDefault, this, "closeButton");
    detail::SetObjectActive(resumeButton ? resumeButton->gameObject : nullptr, !isDefault, this, "resumeButton");
    detail::SetObjectActive(homeButton ? homeButton->gameObject : nullptr, !isDefault, this, "homeButton");
    detail::SetObjectActive(retryButton ? retryButton->gameObject : nullptr, !isDefault, this, "retryButton");
}

void SettingPanel::Resume() {
    Hide();
    // Opening the settings in a level switched the head-up display off; resuming brings it back, or it
    // would stay gone for the rest of the attempt.
    auto* levels = Manager::LevelManager::Instance.Get();
    if (!levels || !levels->HasLevel()) return;
    if (auto* gm = Rules("show the in-game panel again")) gm->ShowInGamePanel(false);
}

// Music differs from the other three settings: besides being stored, the new value is handed to
// the sound manager at once.
void SettingPanel::UpdateMusicSetting(bool value) {
    GlobalVariable::GameData.MusicEnable = value;
    Utils::Util::SaveGameData();
    if (auto* sound = Manager::SoundManager::Instance.Get()) sound->UpdateBgMusic(value);
}

void SettingPanel::UpdateSoundSetting(bool value) {
    GlobalVariable::GameData.SoundEnable = value;
    Utils::Util::SaveGameData();
}

void SettingPanel::UpdateVibrateSetting(bool value) {
    GlobalVariable::GameData.VibrateEnable = value;
    Utils::Util::SaveGameData();
}

void SettingPanel::UpdateBloodEffectSetting(bool value) {
    GlobalVariable::GameData.BloodEffectEnable = value;
    Utils::Util::SaveGameData();
}

}  // namespace Panel
