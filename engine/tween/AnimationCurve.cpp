/*
 * Builds, evaluates and converts keyframe curves. Evaluate and AddKey use binary search and so
 * rely on the keys being in time order: the constructor sorts them, AddKey inserts at the right
 * place, and Read refuses a list whose times do not rise.
 */
#include "engine/tween/AnimationCurve.h"

#include <algorithm>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // The stable sort keeps keys with equal times in the given order, so such a pair makes a jump
    // from the first one's value to the second's.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // From (0, 0) to (2, 1) the slope is 0.5. Equal times get a slope of 0 to avoid dividing by
    // zero.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::AddKey(const Keyframe& key) {
    // Finds the first key that is not earlier than the new one: either the key to replace or the
    // place to insert before.
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time)
        *at = key;
    else
        keys_.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (!(time > keys_.front().time)) return keys_.front().value;  // NaN reads as the start
    if (time >= keys_.back().time) return keys_.back().value;
    // The checks above leave time strictly between the first and last keys, so next has a key
    // before it and is not the end. Also a.time <= time < b.time, so span is above zero.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float span = b.time - a.time;
    const float s = (time - a.time) / span;
    const float s2 = s * s, s3 = s2 * s;
    // Hermite weights: at s = 0.5 they are 0.5, 0.125, 0.5 and -0.125. Tangents are slopes per
    // unit of time, so they are multiplied by span to suit s, which runs from 0 to 1.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

// Collects keys in a local list and assigns out only at the end, so a refused document leaves it
// unchanged. ctx.path is moved to the part being examined before each failure and restored on
// success.
bool FieldTraits<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& out, ReadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected an object {\"keys\": [[time, value, inTangent, outTangent], ...]}");
    const std::string base = ctx.path;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "keys") {
            ctx.path = base + "/" + it.key();
            return ctx.Fail("unknown field");
        }
    }
    ctx.path = base + "/keys";
    auto keys = j.find("keys");
    if (keys == j.end()) return ctx.Fail("missing");
    if (!keys->is_array()) return ctx.Fail("expected a list of keys");
    std::vector<Keyframe> read;
    for (size_t i = 0; i < keys->size(); ++i) {
        ctx.path = base + "/keys/" + std::to_string(i);
        const nlohmann::json& k = (*keys)[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return ctx.Fail("expected [time, value, inTangent, outTangent]");
        float v[4] = {0, 0, 0, 0};
        if (!ReadFloats(k, v, static_cast<int>(k.size()), ctx)) return false;
        // Written as a negation so that a NaN time is refused too.
        if (!read.empty() && !(v[0] > read.back().time)) return ctx.Fail("key times must rise");
        read.push_back({v[0], v[1], v[2], v[3]});
    }
    ctx.path = base;
    out = AnimationCurve(std::move(read));
    return true;
}

nlohmann::json FieldTraits<AnimationCurve>::Write(const AnimationCurve& c) {
    nlohmann::json keys = nlohmann::json::array();
    for (const Keyframe& k : c.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return {{"keys", keys}};
}

}  // namespace engine
