/*
 * Turns clip JSON into key lists and works out a list's value at a given time. LoadAsset reads and
 * names the file, and FromJson checks it and yields either a clip or null with one error line.
 * Parsing guarantees that key times rise strictly, which the binary search in Segment and the
 * division in Sample depend on. During play, WrapTime maps elapsed seconds into the clip before
 * Sample mixes the two keys around that time.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Resources.h"

namespace engine {
namespace {
// Carries the source name and the error through the nested readers.
struct Reader {
    std::string file;
    std::string error;
    bool Fail(const std::string& path, const std::string& what) {
        // The first error stays, since it names the innermost place. The false result lets a
        // reader report and leave in one statement.
        if (error.empty()) error = file + ": " + path + ": " + what;
        return false;
    }
};

// The caller must size out for all of k; ReadKeys passes five floats and has already limited k to
// four or five entries.
bool ReadNumbers(const nlohmann::json& k, float* out, Reader& r, const std::string& path) {
    for (size_t i = 0; i < k.size(); ++i) {
        if (!k[i].is_number()) return r.Fail(path, "expected numbers");
        out[i] = k[i].get<float>();
        // Tested after the conversion, because a number such as 1e39 is valid JSON but too large
        // for a float.
        if (!std::isfinite(out[i])) return r.Fail(path, "expected finite numbers");
    }
    return true;
}

template <class V>
bool ReadKeys(const nlohmann::json& list, bool rotation, std::vector<AnimationClip::Key<V>>& out, Reader& r,
              const std::string& path) {
    if (!list.is_array()) return r.Fail(path, "expected a list of keys");
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = path + "/" + std::to_string(i);
        const nlohmann::json& k = list[i];
        // Five numbers are accepted for rotations alone; a position or scale key of that size is
        // refused below.
        const bool quaternion = rotation && k.is_array() && k.size() == 5;
        if (!k.is_array() || (k.size() != 4 && !quaternion))
            return r.Fail(at, rotation ? "expected [time, x, y, z] (Euler degrees) or [time, x, y, z, w]" : "expected [time, x, y, z]");
        float v[5] = {0, 0, 0, 0, 0};
        if (!ReadNumbers(k, v, r, at)) return false;
        // Equal times are refused as well, since Sample divides by the gap between neighbours:
        // times 0, 0.5, 0.5 fail at index 2.
        if (!out.empty() && !(v[0] > out.back().time)) return r.Fail(at, "key times must rise");
        if (v[0] < 0) return r.Fail(at, "key time below 0");
        // Decided at compile time, because each branch pushes a value type that the other key list
        // cannot hold.
        if constexpr (std::is_same_v<V, Quaternion>) {
            // The constructor takes w first while the file puts it last, hence v[4] in front.
            Quaternion q = quaternion ? Quaternion(v[4], v[1], v[2], v[3]) : Euler(Vector3(v[1], v[2], v[3]));
            if (quaternion) {
                // Normalizing divides by the length, so a quaternion this short has no usable
                // direction.
                if (glm::length(q) < 1e-6f) return r.Fail(at, "a zero quaternion");
                q = glm::normalize(q);
            }
            out.push_back({v[0], q});
        } else {
            out.push_back({v[0], Vector3(v[1], v[2], v[3])});
        }
    }
    return true;
}

template <class V> size_t Segment(const std::vector<AnimationClip::Key<V>>& keys, float time) {
    // Index of the key at or before `time` (keys.size() > 1, time strictly inside).
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationClip::Key<V>& k) { return t < k.time; });
    // For keys at 0, 1 and 2, time 0.5 finds the key at 1 and returns 0, while time 1 finds the
    // key at 2 and returns 1. Time being strictly inside keeps both this index and the one after
    // it valid.
    return static_cast<size_t>(next - keys.begin()) - 1;
}
}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::LoadAsset(const std::string& path, std::string& error) {
    auto j = Resources::LoadJson(path, error);
    if (!j) return nullptr;
    const size_t slash = path.find_last_of('/');
    auto clip = FromJson(*j, slash == std::string::npos ? path : path.substr(slash + 1), Resources::Resolve(path, ".json"), error);
    if (clip) clip->assetPath = path;
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& name,
                                                       const std::string& file, std::string& error) {
    Reader r{file, {}};
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    auto fail = [&]() -> std::shared_ptr<AnimationClip> {
        error = r.error;
        return nullptr;
    };
    // For errors found in this function; after ReadKeys fails, fail alone is enough because the
    // reader has recorded the message.
    auto bad = [&](const std::string& path, const std::string& what) {
        r.Fail(path, what);
        return fail();
    };
    if (!j.is_object()) return bad("/", "expected an object");
    // Refusing unknown names makes a misspelt optional field an error instead of a silent default.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "length" && it.key() != "loop" && it.key() != "tracks") return bad("/" + it.key(), "unknown field");
    bool hasLength = false;
    if (auto it = j.find("length"); it != j.end()) {
        if (!it->is_number() || !(it->get<float>() >= 0) || !std::isfinite(it->get<float>()))
            return bad("/length", "expected a number of seconds, 0 or more");
        clip->length = it->get<float>();
        hasLength = true;
    }
    if (auto it = j.find("loop"); it != j.end()) {
        if (!it->is_boolean()) return bad("/loop", "expected true or false");
        clip->loop = it->get<bool>();
    }
    auto tracks = j.find("tracks");
    if (tracks == j.end()) return bad("/tracks", "missing");
    if (!tracks->is_array()) return bad("/tracks", "expected a list");
    float lastKey = 0;
    for (size_t i = 0; i < tracks->size(); ++i) {
        const std::string at = "/tracks/" + std::to_string(i);
        const nlohmann::json& t = (*tracks)[i];
        if (!t.is_object()) return bad(at, "expected an object");
        Track track;
        for (auto it = t.begin(); it != t.end(); ++it) {
            const std::string& key = it.key();
            const std::string where = at + "/" + key;
            if (key == "path") {
                if (!it->is_string()) return bad(where, "expected a string");
                track.path = it->get<std::string>();
            } else if (key == "rotation") {
                if (!ReadKeys(*it, true, track.rotation, r, where)) return fail();
            } else if (key == "position") {
                if (!ReadKeys(*it, false, track.position, r, where)) return fail();
            } else if (key == "scale") {
                if (!ReadKeys(*it, false, track.scale, r, where)) return fail();
            } else {
                return bad(where, "unknown field");
            }
        }
        if (!t.contains("path")) return bad(at + "/path", "missing");
        // Times rise, so the last key is the latest in its list. Tracks ending at 0.8 and 1.5 give
        // 1.5.
        if (!track.rotation.empty()) lastKey = std::max(lastKey, track.rotation.back().time);
        if (!track.position.empty()) lastKey = std::max(lastKey, track.position.back().time);
        if (!track.scale.empty()) lastKey = std::max(lastKey, track.scale.back().time);
        clip->tracks.push_back(std::move(track));
    }
    // A length given in the file wins even over later keys: with length 1 and a last key at 2,
    // play never gets past 1.
    if (!hasLength) clip->length = lastKey;
    return clip;
}

float AnimationClip::WrapTime(double elapsed, bool looping) const {
    // A length of 0 stops here, which also keeps the fmod below from a zero divisor. With length
    // 2, an elapsed 5 gives 1 when looping and 2 when not.
    if (!(elapsed > 0) || length <= 0) return 0.0f;
    if (looping) return static_cast<float>(std::fmod(elapsed, static_cast<double>(length)));
    return elapsed >= length ? length : static_cast<float>(elapsed);
}

Quaternion AnimationClip::Sample(const std::vector<Key<Quaternion>>& keys, float time) {
    if (keys.empty()) return Identity();
    // This return and the next leave at least two keys and a time strictly between the ends, as
    // Segment requires.
    if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    const size_t i = Segment(keys, time);
    const auto& a = keys[i];
    const auto& b = keys[i + 1];
    // Keys at 1 and 3 with time 1.5 give a fraction of 0.25.
    return Slerp(a.value, b.value, (time - a.time) / (b.time - a.time));
}

Vector3 AnimationClip::Sample(const std::vector<Key<Vector3>>& keys, float time) {
    // Zero would be a ruinous scale, so a caller tests for keys first, as Animator::Sample does.
    if (keys.empty()) return vec::zero;
    if (keys.size() == 1 || time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    const size_t i = Segment(keys, time);
    const auto& a = keys[i];
    const auto& b = keys[i + 1];
    return Lerp(a.value, b.value, (time - a.time) / (b.time - a.time));
}

}  // namespace engine
