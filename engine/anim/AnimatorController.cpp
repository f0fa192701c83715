/*
 * Builds an animation controller from JSON, checking it field by field, and finds its states by
 * name. LoadAsset reads the asset and hands the parsed JSON to FromJson, which stops at the first
 * problem with a null result and one error text. Clips are loaded during parsing, so in a
 * controller that comes back each state that names a clip has it. FindState serves both the check
 * for duplicate names and the lookup of the default state.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/scene/Resources.h"

namespace engine {

const std::string& AnimatorState::slot() const {
    // The function returns a reference, so the answer for a state without a clip needs a string
    // that outlives the call.
    static const std::string none;
    return clip ? clip->name : none;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadAsset(const std::string& path, std::string& error) {
    auto j = Resources::LoadJson(path, error);
    if (!j) return nullptr;
    // The controller is named by what follows the last slash: "Anim/Duskhand" gives "Duskhand",
    // and a path without a slash is used whole.
    const size_t slash = path.find_last_of('/');
    auto c = FromJson(*j, slash == std::string::npos ? path : path.substr(slash + 1), Resources::Resolve(path, ".json"), error);
    if (c) c->assetPath = path;
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, const std::string& name,
                                                                 const std::string& file, std::string& error) {
    auto bad = [&](const std::string& path, const std::string& what) {
        error = file + ": " + path + ": " + what;
        return std::shared_ptr<AnimatorController>();
    };
    if (!j.is_object()) return bad("/", "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "default" && it.key() != "crossFade" && it.key() != "states") return bad("/" + it.key(), "unknown field");
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    if (auto it = j.find("crossFade"); it != j.end()) {
        // Written as !(x >= 0) rather than x < 0 so that NaN, which fails every ordering
        // comparison, is refused too; isfinite then refuses infinity.
        if (!it->is_number() || !(it->get<float>() >= 0) || !std::isfinite(it->get<float>()))
            return bad("/crossFade", "expected a number of seconds, 0 or more");
        c->crossFade = it->get<float>();
    }
    auto states = j.find("states");
    if (states == j.end()) return bad("/states", "missing");
    if (!states->is_array() || states->empty()) return bad("/states", "expected a list of at least one state");
    for (size_t i = 0; i < states->size(); ++i) {
        const std::string at = "/states/" + std::to_string(i);
        const nlohmann::json& s = (*states)[i];
        if (!s.is_object()) return bad(at, "expected an object");
        AnimatorState st;
        for (auto it = s.begin(); it != s.end(); ++it) {
            const std::string& key = it.key();
            const std::string where = at + "/" + key;
            if (key == "name") {
                if (!it->is_string() || it->get<std::string>().empty()) return bad(where, "expected a state name");
                st.name = it->get<std::string>();
            } else if (key == "clip") {
                // An explicit null leaves the clip pointer null, the same as leaving the key out.
                if (it->is_null()) continue;
                if (!it->is_string() || it->get<std::string>().empty()) return bad(where, "expected a clip name or null");
                const std::string clip = it->get<std::string>();
                const std::string path = clip.find('/') == std::string::npos ? "Anim/Clips/" + clip : clip;
                st.clip = Resources::Load<AnimationClip>(path);
                if (!st.clip) {
                    std::string why;
                    AnimationClip::LoadAsset(path, why);  // again, for the reason
                    return bad(where, "clip " + clip + " does not load (" + why + ")");
                }
            } else if (key == "loop") {
                if (!it->is_boolean()) return bad(where, "expected true or false");
                st.loop = it->get<bool>();
            } else if (key == "condition") {
                if (!it->is_string()) return bad(where, "expected a parameter name");
                st.condition = it->get<std::string>();
            } else if (key == "speed") {
                if (!it->is_number() || !std::isfinite(it->get<float>())) return bad(where, "expected a number");
                st.speed = it->get<float>();
            } else {
                return bad(where, "unknown field");
            }
        }
        if (st.name.empty()) return bad(at + "/name", "missing");
        // Must run before the push below, or the state would find itself. Unique names are what
        // make the first match in FindState the only one.
        if (c->FindState(st.name) >= 0) return bad(at + "/name", "a second state named " + st.name);
        c->states.push_back(std::move(st));
    }
    // Resolved after the loop because the default is kept as an index into the finished list.
    // Without the key the index stays 0, the first state, which exists because an empty list was
    // refused above.
    if (auto it = j.find("default"); it != j.end()) {
        if (!it->is_string()) return bad("/default", "expected a state name");
        c->defaultState = c->FindState(it->get<std::string>());
        if (c->defaultState < 0) return bad("/default", "no state named " + it->get<std::string>());
    }
    return c;
}

int AnimatorController::FindState(const std::string& stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

}  // namespace engine
