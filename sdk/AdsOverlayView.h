#pragma once
// Draws the local advertising stand-in on screen: the full-screen test advertisement (with its close
// button and, for rewarded ones, the countdown), the banner strip and the medium rectangle, each where a
// real one would be. It only mirrors the stand-in's state; closing and clicking go back to the stand-in.
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace sdk {

class AdsOverlayView : public engine::Component {
public:
    // The overlay prefab, instantiated above every other canvas and kept across scene loads.
    static constexpr const char* kPrefab = "Prefabs/Sdk/AdsOverlay";
    static AdsOverlayView* Create();

    engine::Ref<engine::GameObject> fullscreen;
    engine::Ref<engine::Text> kindText;
    engine::Ref<engine::Text> countdownText;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> adButton;
    engine::Ref<engine::RectTransform> banner;
    engine::Ref<engine::RectTransform> mrec;

    void Awake() override;
    void Start() override { Sync(); }
    void LateUpdate() override { Sync(); }
    // Brings what is drawn in line with the stand-in now.
    void Sync();
};

void RegisterSdkComponents();

}  // namespace sdk
