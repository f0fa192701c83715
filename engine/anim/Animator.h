#pragma once
// Plays an AnimatorController on the transforms under its object. Boolean parameters choose the state
// (see AnimatorController.h); a change of state cross-fades over the controller's crossFade seconds.
// Override slots put another clip in place of a controller clip, by that clip's name. Disabling the
// component freezes the pose where it stands; parameters set meanwhile are kept and take effect when it
// is enabled again. Evaluated once per frame at the animate stage, after tweens, on game time.
//
// Each evaluation writes every channel (rotation / position / scale of a transform) that some clip of
// the controller or of an override animates: from the playing state, or the channel's rest value
// (its value when first bound) when that state does not animate it.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/Component.h"

namespace engine {

class Animator : public Component {
public:
    // Place of the animator pass within the animate stage.
    static constexpr int kHookOrder = 200;

    std::shared_ptr<AnimatorController> controller;  // a new controller starts again from its choice
    float speed = 1;

    Animator();
    ~Animator() override;

    // The id a parameter name is kept under (the same for the same name, in every process).
    static int StringToHash(std::string_view name);
    void SetBool(const std::string& name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int id, bool value);
    // False for a parameter never set.
    bool GetBool(const std::string& name) const { return GetBool(StringToHash(name)); }
    bool GetBool(int id) const;

    // Plays `clip` wherever the controller would play the clip named `slot`. Each call replaces that
    // slot's earlier override; a null clip gives the controller's own clip back.
    void SetOverride(const std::string& slot, std::shared_ptr<AnimationClip> clip);
    std::shared_ptr<AnimationClip> GetOverride(const std::string& slot) const;
    void ClearOverrides();

    // The clip that plays for a state name or a slot (clip) name, overrides applied; null when unknown.
    std::shared_ptr<AnimationClip> GetClip(const std::string& stateOrSlot) const;
    // Its length in seconds; 0, with a warning, when there is no such state or slot.
    float GetClipLength(const std::string& stateOrSlot) const;

    // The state playing (the one fading out during a cross-fade); empty before the first evaluation.
    std::string currentState() const;
    // The state being faded in; empty when not in a cross-fade.
    std::string nextState() const;
    bool IsInTransition() const { return next_ >= 0; }
    // Weight of the state being faded in, 0..1 (0 when not in a cross-fade).
    float transitionWeight() const { return next_ >= 0 ? fade_ : 0.0f; }
    // Seconds the current state has played.
    double stateTime() const { return currentTime_; }

    // One step of deltaTime seconds and the pose written; the animate stage calls it for every active,
    // enabled animator in creation order.
    void Evaluate(float deltaTime);
    static void EvaluateAll(float deltaTime);

private:
    struct Channel;
    struct ChannelPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    using Pose = std::vector<ChannelPose>;
    struct TrackBinding {
        const AnimationClip::Track* track;
        int channel;
    };

    void Bind();
    void BindClip(const AnimationClip& clip);
    int ChooseState();
    void HashConditions();
    const AnimationClip* PlayingClip(int state) const;
    void Sample(int state, double time, Pose& out) const;
    void Apply(const Pose& pose);

    std::unordered_map<int, bool> parameters_;
    std::unordered_map<std::string, std::shared_ptr<AnimationClip>> overrides_;

    // Binding: the channels under this object and, per clip, which track drives which channel.
    std::vector<Channel> channels_;
    std::unordered_map<const AnimationClip*, std::vector<TrackBinding>> bindings_;
    std::set<std::pair<std::string, std::string>> reported_;  // (clip, path) already logged as missing
    const AnimatorController* boundController_ = nullptr;
    bool bindingDirty_ = true;

    // Playback.
    int current_ = -1;
    double currentTime_ = 0;
    int next_ = -1;
    double nextTime_ = 0;
    float fade_ = 0;
    bool fromSnapshot_ = false;  // the fade starts from a frozen pose (a fade that was interrupted)
    Pose snapshot_;
    Pose lastPose_;
    Pose pose_, to_;  // scratch for the pose being made (their memory is kept between frames)
    std::vector<Transform*> applied_;     // the bones the last Apply set (scratch)
    std::vector<Transform*> appliedSet_;  // the same as a hashed table (scratch)
    // Per controller state, the id of its condition's parameter (none for a state without one). A
    // controller's states are fixed once an animator plays it (a new controller is hashed again).
    std::vector<std::optional<int>> conditionIds_;
};

}  // namespace engine
