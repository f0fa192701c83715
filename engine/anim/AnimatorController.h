#pragma once
// The states an animator chooses between, loaded from assets/Anim/<Name>.json:
//   {"default": "Idle", "crossFade": 0.15,
//    "states": [{"name": "Aim", "clip": "Duskhand_Aim", "loop": true, "condition": "IsAim"}, ...]}
// States are listed in priority order: the first whose condition (a boolean parameter) is true plays;
// when none is, the default state plays (a state without a condition is only ever the default). A
// state's clip names assets/Anim/Clips/<clip>.json (or a full resource path with a '/'); that clip's
// name is also the override slot that Animator::SetOverride replaces. "loop" is the clip's own unless
// given; "speed" (1 unless given) scales the state's play rate; "clip": null is a state that plays no
// clip (every animated channel rests at its rest value).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"

namespace engine {

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // null: holds the pose
    std::optional<bool> loop;
    std::string condition;  // parameter name; empty: entered only as the default
    float speed = 1;

    // The clip's name, which an override replaces; empty without a clip.
    const std::string& slot() const;
    bool Loops(const AnimationClip& playing) const { return loop.value_or(playing.loop); }
};

class AnimatorController {
public:
    std::string name;
    std::string assetPath;
    std::vector<AnimatorState> states;
    int defaultState = 0;
    float crossFade = 0.1f;  // seconds to blend from one state into the next; 0 switches at once

    // Resource path, e.g. "Anim/Duskhand"; null with error "<file>: <json path>: <what>".
    static std::shared_ptr<AnimatorController> LoadAsset(const std::string& path, std::string& error);
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& name,
                                                        const std::string& file, std::string& error);

    // Index of the state with this name, or -1.
    int FindState(const std::string& stateName) const;
};

}  // namespace engine
