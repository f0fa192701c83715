#pragma once
// The settings panel: four switches (music, sound, vibration, blood) that save at once, a close button
// for the home screen and resume, home and retry buttons for use inside a level.
#include "engine/base/Object.h"
#include "engine/ui/Button.h"
#include "frontend/panels/Panel.h"
#include "frontend/panels/Switch.h"

namespace Panel {

class SettingPanel : public Panel {
public:
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> resumeButton;
    engine::Ref<engine::Button> homeButton;
    engine::Ref<engine::Button> retryButton;
    engine::Ref<Ui::Switch> musicSwitch;
    engine::Ref<Ui::Switch> soundSwitch;
    engine::Ref<Ui::Switch> vibrateSwitch;
    engine::Ref<Ui::Switch> bloodEffectSwitch;

    void Awake() override;
    void Start() override;

    // True: the home screen's set (close); false: the in-level set (resume, home, retry).
    void SetButtonsStatus(bool isDefault);

private:
    void Resume();
    void UpdateMusicSetting(bool value);
    void UpdateSoundSetting(bool value);
    void UpdateVibrateSetting(bool value);
    void UpdateBloodEffectSetting(bool value);
};

}  // namespace Panel
