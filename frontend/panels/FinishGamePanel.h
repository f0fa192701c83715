#pragma once
// The panel shown when a level ends: the win view (stars revealed one by one, coins earned, a
// triple-coins offer through a rewarded advertisement, then the win buttons) and the lose view (retry,
// and from the second loss of a level on a skip offer through a rewarded advertisement).
#include <cstdint>

#include "engine/async/Coroutine.h"
#include "engine/base/Object.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frontend/panels/Panel.h"

namespace Panel {

class FinishGamePanel : public Panel {
public:
    engine::Ref<engine::GameObject> winObject;
    engine::Ref<engine::GameObject> loseObject;
    engine::Ref<engine::GameObject> reward;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> starSlot1;
    engine::Ref<engine::Image> starSlot2;
    engine::Ref<engine::Image> starSlot3;
    engine::Ref<engine::Button> watchAdsButton;
    engine::Ref<engine::Button> skipButton;
    engine::Ref<engine::GameObject> winButtonGroups;

    // Seconds between the reveal's steps: before each star and before the win buttons.
    static constexpr double kRevealStep = 0.3;

    // Coins of the three tables by star count 0..3 (0 for any other count).
    static int32_t CoinsShown(int star);          // what the win added: 10, 20, 30, 50
    static int32_t CoinsOfX3Reward(int star);     // what the triple-coins reward adds: 20, 40, 60, 100
    static int32_t CoinsShownAfterX3(int star);   // what the panel shows afterwards: 30, 60, 90, 150

    void Awake() override;
    // Also turns the banner back on and the medium rectangle off, even when already hidden.
    void Hide() override;

    // Opens the win view and reveals `star` stars; runs to its end even if the panel is hidden meanwhile.
    engine::Task<> SetRewardByStars(int star);
    void ShowLoseMenu(bool showSkip);

    int star() const { return _star; }

private:
    void WatchAdsToX3Reward();
    void WatchAdsToSkipLevel();

    int32_t _star = 0;
};

}  // namespace Panel
