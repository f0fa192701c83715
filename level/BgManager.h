#pragma once
// Keeps exactly one backdrop of the main scene switched on, chosen by the hero on show (the one the
// home screen previews, else the loaded level's hero) and a skin id; every backdrop off for skin -1.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/Enums.h"
#include "engine/async/Behaviour.h"
#include "engine/base/Object.h"
#include "engine/scene/GameObject.h"

namespace Manager {

class BgManager : public engine::Behaviour {
public:
    // Set by every instance when it wakes (the last one to wake wins).
    static inline engine::Ref<BgManager> Instance;

    std::vector<engine::Ref<engine::GameObject>> duskhandBG;  // by skin id
    std::vector<engine::Ref<engine::GameObject>> voltcladBG;  // by skin id
    engine::Ref<engine::GameObject> loomstriderBG;

    // What the background manager needs of the home screen: the hero it previews (none while it
    // previews nothing).
    struct HomeScreen {
        std::optional<::Hero> previewedHero;
    };
    // How the home screen is read; unset, there is no home screen. The home manager (or a test)
    // sets it.
    static inline std::function<std::optional<HomeScreen>()> HomeScreenSource;
    static std::optional<HomeScreen> ReadHomeScreen();

    void Awake() override;

    // No id: the selected hero's current skin. -1: no skin chosen (every backdrop off for the two
    // playable heroes).
    void SetBackground(std::optional<int32_t> skinId = std::nullopt);

private:
    void AllOff();
    // Switches on list[skinId]; an id outside the list leaves every backdrop off, with a log line.
    void ShowSkin(const std::vector<engine::Ref<engine::GameObject>>& list, int32_t skinId, const char* listName);
};

}  // namespace Manager
