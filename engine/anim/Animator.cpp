/*
 * Plays a controller's states on a hierarchy of transforms. EvaluateAll runs Evaluate on the live
 * animators; Evaluate binds clips if needed, picks the target state from the bool parameters,
 * advances the clip times and the cross-fade, samples one or two poses, blends them and writes the
 * result to the transforms. Poses are arrays parallel to the channel list, one entry per animated
 * transform, and that list only grows, so a pose kept from an earlier frame still matches by
 * index. Setters merely record values or mark the binding as stale; their effect shows at the next
 * Evaluate.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine {

// One animated transform, shared by all clips that have a track for it. The flags are only ever
// switched on, so a value once animated keeps being written, with its rest value while the playing
// clip has no track for it.
struct Animator::Channel {
    Ref<Transform> transform;
    ChannelPose rest;
    bool position = false, rotation = false, scale = false;  // animated by some bound clip
};

namespace {
// The existing animators in creation order, which is also the order of evaluation. As a
// function-local static the list is built on first use, before the first animator is added.
std::vector<Animator*>& Live() {
    static std::vector<Animator*> live;
    return live;
}
}  // namespace

Animator::Animator() { Live().push_back(this); }

Animator::~Animator() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// The arithmetic is unsigned so that overflow wraps, and the bytes are read as unsigned char so
// that those above 127 are not sign-extended. The result may be negative as an int.
int Animator::StringToHash(std::string_view name) {
    // FNV-1a: fixed, so ids computed once and kept in statics stay valid.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::SetBool(int id, bool value) { parameters_[id] = value; }

// A parameter that was never set reads as false.
bool Animator::GetBool(int id) const {
    auto it = parameters_.find(id);
    return it != parameters_.end() && it->second;
}

// A null clip removes the override. The bindings are keyed by clip address and point into the
// clip's tracks, and this change may release the old clip, so they must be rebuilt before the next
// sampling.
void Animator::SetOverride(const std::string& slot, std::shared_ptr<AnimationClip> clip) {
    if (clip)
        overrides_[slot] = std::move(clip);
    else
        overrides_.erase(slot);
    bindingDirty_ = true;
}

std::shared_ptr<AnimationClip> Animator::GetOverride(const std::string& slot) const {
    auto it = overrides_.find(slot);
    return it == overrides_.end() ? nullptr : it->second;
}

void Animator::ClearOverrides() {
    overrides_.clear();
    bindingDirty_ = true;
}

// Accepts a state name or a slot name; a state name wins and is turned into its slot. An override
// of the slot comes before the controller's own clip, and is found even when no state uses that
// slot.
std::shared_ptr<AnimationClip> Animator::GetClip(const std::string& stateOrSlot) const {
    if (!controller) return nullptr;
    std::string slot = stateOrSlot;
    if (int s = controller->FindState(stateOrSlot); s >= 0) {
        slot = controller->states[static_cast<size_t>(s)].slot();
        if (slot.empty()) return nullptr;
    }
    if (auto o = GetOverride(slot)) return o;
    for (const AnimatorState& st : controller->states)
        if (st.clip && st.slot() == slot) return st.clip;
    return nullptr;
}

float Animator::GetClipLength(const std::string& stateOrSlot) const {
    if (auto clip = GetClip(stateOrSlot)) return clip->length;
    LogWarning("Animator on " + gameObject->PathName() + ": no state or clip named " + stateOrSlot);
    return 0.0f;
}

// Empty before the first evaluation. The range check matters after a controller swap, when the old
// index stays until the next Evaluate and may lie beyond the new state list.
std::string Animator::currentState() const {
    return controller && current_ >= 0 && current_ < static_cast<int>(controller->states.size())
               ? controller->states[static_cast<size_t>(current_)].name
               : std::string();
}

std::string Animator::nextState() const {
    return controller && next_ >= 0 && next_ < static_cast<int>(controller->states.size())
               ? controller->states[static_cast<size_t>(next_)].name
               : std::string();
}

// Needs a controller and a valid state index. A state without a clip plays nothing, whatever the
// overrides hold.
const AnimationClip* Animator::PlayingClip(int state) const {
    const AnimatorState& st = controller->states[static_cast<size_t>(state)];
    if (!st.clip) return nullptr;
    auto it = overrides_.find(st.slot());
    return it != overrides_.end() ? it->second.get() : st.clip.get();
}

// Rebuilds the track bindings but keeps the channels. Clearing those too would take the current,
// animated pose as the new rest pose and would break the index match with lastPose_ and snapshot_.
void Animator::Bind() {
    bindingDirty_ = false;
    bindings_.clear();
    if (!controller) return;
    for (const AnimatorState& st : controller->states)
        if (st.clip) BindClip(*st.clip);
    // The clips that overrides replace stay bound as well, so the transforms they animate also
    // count as animated.
    for (const auto& [slot, clip] : overrides_) BindClip(*clip);
}

void Animator::BindClip(const AnimationClip& clip) {
    // States that share a clip share its binding.
    if (bindings_.count(&clip)) return;
    std::vector<TrackBinding>& out = bindings_[&clip];
    for (const AnimationClip::Track& track : clip.tracks) {
        Transform* t = track.path.empty() ? transform : transform->Find(track.path);
        if (!t) {
            // Logged once per clip name and path, since reported_ outlives a rebind. The clip's
            // other tracks still play.
            if (reported_.insert({clip.name, track.path}).second)
                LogError("Animator on " + gameObject->PathName() + ": clip " + clip.name + " has no object at \"" + track.path +
                         "\"; that track is skipped");
            continue;
        }
        // Clips that move the same transform must get the same channel, otherwise a fade between
        // them could not blend it.
        int index = -1;
        for (size_t i = 0; i < channels_.size(); ++i)
            if (channels_[i].transform.Get() == t) index = static_cast<int>(i);
        if (index < 0) {
            // A channel's rest value is what the transform held when first bound (the authored pose).
            Channel c;
            c.transform = t;
            c.rest = {t->localPosition(), t->localRotation(), t->localScale()};
            channels_.push_back(c);
            index = static_cast<int>(channels_.size()) - 1;
        }
        Channel& c = channels_[static_cast<size_t>(index)];
        c.position |= !track.position.empty();
        c.rotation |= !track.rotation.empty();
        c.scale |= !track.scale.empty();
        out.push_back({&track, index});
    }
}

void Animator::HashConditions() {
    conditionIds_.clear();
    for (const AnimatorState& st : controller->states)
        conditionIds_.push_back(st.condition.empty() ? std::nullopt : std::optional<int>(StringToHash(st.condition)));
}

// The first state in list order whose condition is true wins. With conditions none, "run" and
// "win" and both parameters true, the result is state 1; with both false it is the default state.
int Animator::ChooseState() {
    // The parameter ids of the states' conditions, hashed once per controller rather than every frame.
    if (conditionIds_.size() != controller->states.size()) HashConditions();
    for (size_t i = 0; i < conditionIds_.size(); ++i)
        if (conditionIds_[i] && GetBool(*conditionIds_[i])) return static_cast<int>(i);
    return controller->defaultState;
}

void Animator::Sample(int state, double time, Pose& out) const {
    out.resize(channels_.size());
    // Starting from rest returns whatever this clip does not animate to the authored pose, instead
    // of leaving it where the previous state put it.
    for (size_t i = 0; i < channels_.size(); ++i) out[i] = channels_[i].rest;
    const AnimationClip* clip = PlayingClip(state);
    if (!clip) return;
    auto it = bindings_.find(clip);
    if (it == bindings_.end()) return;
    const float t = clip->WrapTime(time, controller->states[static_cast<size_t>(state)].Loops(*clip));
    for (const TrackBinding& b : it->second) {
        ChannelPose& p = out[static_cast<size_t>(b.channel)];
        if (!b.track->position.empty()) p.position = AnimationClip::Sample(b.track->position, t);
        if (!b.track->rotation.empty()) p.rotation = AnimationClip::Sample(b.track->rotation, t);
        if (!b.track->scale.empty()) p.scale = AnimationClip::Sample(b.track->scale, t);
    }
}

void Animator::Apply(const Pose& pose) {
    // Every bone takes its values first; then each topmost bone that changed tells its subtree once
    // (a bone below another one is told with it), not once per value and bone.
    applied_.clear();
    for (size_t i = 0; i < channels_.size() && i < pose.size(); ++i) {
        const Channel& c = channels_[i];
        Transform* t = c.transform.Get();
        if (!t) continue;  // a bone destroyed since binding
        if (!c.position && !c.rotation && !c.scale) continue;
        t->SetLocalPoseQuietly(c.position ? &pose[i].position : nullptr, c.rotation ? &pose[i].rotation : nullptr,
                               c.scale ? &pose[i].scale : nullptr);
        applied_.push_back(t);
    }
    // Whether a bone lies below another one that was set: every ancestor up to the scene's root is
    // looked up, in a small open-addressed table of the bones set (a linear search of the whole list
    // for each ancestor of each bone was most of this pass).
    size_t slots = 16;
    while (slots < 2 * applied_.size()) slots *= 2;
    // The slot count is a power of two and at least twice the number of bones: 20 bones give 64
    // slots. So free slots always remain, which is what ends the probing loops below, and masking
    // with slots - 1 works as the remainder.
    appliedSet_.assign(slots, nullptr);
    const size_t mask = slots - 1;
    // The low address bits hardly differ between aligned objects, so they are shifted out first.
    auto slotOf = [mask](const Transform* t) { return (reinterpret_cast<uintptr_t>(t) >> 4) & mask; };
    for (Transform* t : applied_) {
        size_t i = slotOf(t);
        while (appliedSet_[i]) i = (i + 1) & mask;
        appliedSet_[i] = t;
    }
    auto applied = [&](const Transform* p) {
        for (size_t i = slotOf(p);; i = (i + 1) & mask) {
            if (appliedSet_[i] == p) return true;
            // Nothing is removed from the table while it is in use, so a free slot proves that the
            // bone is not in it.
            if (!appliedSet_[i]) return false;
        }
    };
    for (Transform* t : applied_) {
        bool below = false;
        // The walk goes on past ancestors that were not set. If Body and Body/Arm/Hand were set
        // but Arm was not, Hand still finds Body, and only Body notifies.
        for (Transform* p = t->parent(); p && !below; p = p->parent()) below = applied(p);
        if (!below) t->NotifyChanged();
    }
}

void Animator::Evaluate(float deltaTime) {
    if (!controller) return;
    // A new controller starts from nothing: state indexes and times of the old one mean nothing in
    // it. Parameters, overrides and channels carry over.
    if (controller.get() != boundController_) {
        boundController_ = controller.get();
        bindingDirty_ = true;
        current_ = next_ = -1;
        currentTime_ = nextTime_ = 0;
        fade_ = 0;
        fromSnapshot_ = false;
        HashConditions();
    }
    if (bindingDirty_) Bind();

    const int target = ChooseState();
    // The first state appears at once, without a fade.
    if (current_ < 0) {
        current_ = target;
        currentTime_ = 0;
    } else if (target != (next_ >= 0 ? next_ : current_)) {
        // A cut instead of a fade; it also keeps a zero crossFade from ever being the divisor
        // below.
        if (controller->crossFade <= 0) {
            current_ = target;
            currentTime_ = 0;
            next_ = -1;
            fromSnapshot_ = false;
        } else {
            // During a fade the target is compared with the incoming state, so the fade does not
            // restart each frame. Getting here with next_ set means that the target changed
            // midway.
            if (next_ >= 0) {
                // A fade interrupted: the new one starts from the pose on screen.
                snapshot_ = lastPose_;
                fromSnapshot_ = true;
            }
            next_ = target;
            nextTime_ = 0;
            fade_ = 0;
        }
    }

    const double step = static_cast<double>(deltaTime) * speed;
    currentTime_ += step * controller->states[static_cast<size_t>(current_)].speed;
    if (next_ >= 0) {
        nextTime_ += step * controller->states[static_cast<size_t>(next_)].speed;
        // The animator's speed shortens the fade, a state's own speed does not. With deltaTime
        // 0.0625, speed 2 and crossFade 0.5, the step is 0.125 and the fade gains 0.25 a frame,
        // ending on the fourth.
        fade_ = std::min(1.0f, fade_ + static_cast<float>(step / controller->crossFade));
        if (fade_ >= 1.0f) {
            // The incoming state keeps its time, so its clip runs on without a jump, and this same
            // frame already shows it unblended.
            current_ = next_;
            currentTime_ = nextTime_;
            next_ = -1;
            fade_ = 0;
            fromSnapshot_ = false;
        }
    }

    Pose& pose = pose_;
    // After an interrupted fade the outgoing side is the frozen snapshot, not a state that still
    // moves.
    if (fromSnapshot_ && next_ >= 0)
        pose = snapshot_;
    else
        Sample(current_, currentTime_, pose);
    if (next_ >= 0) {
        Pose& to = to_;
        Sample(next_, nextTime_, to);
        // Channels bound since the snapshot was taken start from their rest value.
        for (size_t i = pose.size(); i < to.size(); ++i) pose.push_back(channels_[i].rest);
        for (size_t i = 0; i < to.size(); ++i) {
            pose[i].position = Lerp(pose[i].position, to[i].position, fade_);
            pose[i].rotation = Slerp(pose[i].rotation, to[i].rotation, fade_);
            pose[i].scale = Lerp(pose[i].scale, to[i].scale, fade_);
        }
    }
    Apply(pose);
    // Keeps this pose for a possible interrupted fade without copying it. The buffer swapped in
    // holds an older pose, which the next Evaluate overwrites.
    lastPose_.swap(pose);
}

void Animator::EvaluateAll(float deltaTime) {
    auto& live = Live();
    // Goes by index and reads the size again each round, because an animator created during the
    // pass is appended to this list and may move its storage.
    for (size_t i = 0; i < live.size(); ++i) {
        Animator* a = live[i];
        if (!a->awoken() || !a->isActiveAndEnabled()) continue;
        World::Call(a, "animator evaluation", [&] { a->Evaluate(deltaTime); });
    }
}

}  // namespace engine
