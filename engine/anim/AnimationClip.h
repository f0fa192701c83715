#pragma once
// A keyframed clip: local rotation, position and scale of named transforms under the animated object,
// sampled by linear interpolation (rotations by slerp, the short way round) and held at the first / last
// key outside them. Loaded from assets/Anim/Clips/<Name>.json:
//   {"length": 1.0, "loop": true, "tracks": [{"path": "Body/Head",            // "" is the animator's own object
//       "rotation": [[t, x, y, z], ...],   // Euler degrees (Z, then X, then Y); [t, x, y, z, w] is a quaternion
//       "position": [[t, x, y, z], ...], "scale": [[t, x, y, z], ...]}]}
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/MathEx.h"

namespace engine {

class AnimationClip {
public:
    template <class V> struct Key {
        float time;
        V value;
    };
    struct Track {
        std::string path;
        std::vector<Key<Quaternion>> rotation;
        std::vector<Key<Vector3>> position;
        std::vector<Key<Vector3>> scale;
    };

    std::string name;       // the file's name: the slot name an override replaces
    std::string assetPath;  // resource path it was loaded from
    float length = 0;       // seconds; the last key's time when the file gives none
    bool loop = false;
    std::vector<Track> tracks;

    // Resource path, e.g. "Anim/Clips/Dance1"; null with error "<file>: <json path>: <what>".
    static std::shared_ptr<AnimationClip> LoadAsset(const std::string& path, std::string& error);
    // From parsed JSON; `file` names the source in error lines.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& name, const std::string& file,
                                                   std::string& error);

    // Clip time for a play that has run `elapsed` seconds: wrapped when looping, else held at the end.
    float WrapTime(double elapsed, bool looping) const;
    static Quaternion Sample(const std::vector<Key<Quaternion>>& keys, float time);
    static Vector3 Sample(const std::vector<Key<Vector3>>& keys, float time);
};

}  // namespace engine
