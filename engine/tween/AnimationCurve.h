#pragma once
// A curve of keyframes (time, value, in and out tangents), evaluated by cubic Hermite interpolation
// between neighbouring keys and held at the first / last value outside them. Tweens use one (over
// 0..1) as their easing; templates author it as {"keys": [[time, value, inTangent, outTangent], ...]}.
#include <vector>

#include "engine/scene/Registry.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys are kept sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat at both ends, smooth in between.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    // 0 for a curve without keys.
    float Evaluate(float time) const;
    // Inserts in time order; a key at an existing time replaces that key.
    void AddKey(const Keyframe& key);
    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> keys_;
};

// {"keys": [[t, v, in, out], ...]} ([t, v] means flat tangents); times must rise strictly.
template <> struct FieldTraits<AnimationCurve> {
    static bool Read(const nlohmann::json& j, AnimationCurve& out, ReadContext& ctx);
    static nlohmann::json Write(const AnimationCurve& c);
    static void Copy(const AnimationCurve& s, AnimationCurve& d, const CloneMap&) { d = s; }
};

}  // namespace engine
