/*
 * Answers questions about the device from one process-wide record holding the reachability, the
 * identifier and the folder that identifier belongs to. An identifier request tries the record
 * first, then the file in the data folder, and generates and writes a new one only when neither
 * serves. Loading settings checks the whole document before it changes the record or the editor
 * flag, which is kept by Application. A reset clears the record but leaves the identifier file on
 * disk.
 */
#include "engine/device/Device.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/device/Application.h"
#include "engine/scene/Resources.h"
#include "engine/storage/Storage.h"

namespace engine {
namespace {
// The member initialisers are the defaults that Reset brings back by assigning a fresh State.
struct State {
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string id;
    std::string idDir;  // the data folder the identifier belongs to
};
State& S() {
    static State s;
    return s;
}

// Accepts either letter case. The cast matters because isxdigit is undefined for a negative char.
bool IsId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Removes the newline that uniqueIdentifier writes after the digits, which would otherwise make 33
// characters and fail IsId.
std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}
}  // namespace

std::string ToString(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

std::optional<NetworkReachability> ParseNetworkReachability(const std::string& name) {
    // Matching through ToString keeps the spellings in one place; a new enumerator has to join
    // this list before its name parses.
    for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                   NetworkReachability::ReachableViaLocalAreaNetwork})
        if (ToString(r) == name) return r;
    return std::nullopt;
}

std::string Device::uniqueIdentifier() {
    State& s = S();
    const std::string& dir = storage::DataDir();
    // Comparing the folder as well means that a changed data folder gets its own identifier, not
    // the remembered one.
    if (!s.id.empty() && s.idDir == dir) return s.id;
    const std::string file = (std::filesystem::path(dir) / kIdFile).string();
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            const std::string text = Trimmed(ss.str());
            if (IsId(text)) {
                s.id = text;
                s.idDir = dir;
                return s.id;
            }
            // Replacing it is the only way on; keep the damaged one for whoever wants to look.
            const std::string aside = storage::MoveAside(file);
            LogError(file + ": not a device identifier; a new one is made" + (aside.empty() ? "" : ", the old file kept as " + aside));
        }
    }
    // Its own generator, from the run's seed and the install's folder: making the identifier must not
    // move the random engine the game plays with, or a first run would play differently from later ones.
    uint64_t z = Random::seed() ^ std::hash<std::string>{}(dir);
    // Each call advances z by a fixed step and mixes a copy of it. The multipliers are odd, so
    // each mixing step is invertible and different z never give equal output.
    auto next = [&z] {
        z += 0x9E3779B97F4A7C15ull;
        uint64_t x = z;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    };
    const uint64_t high = next(), low = next();
    // Two zero-padded halves of 16 digits plus the terminator: a high of 0x1f still prints as
    // 000000000000001f, keeping the length IsId demands.
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(high), static_cast<unsigned long long>(low));
    s.id = hex;
    s.idDir = dir;
    // On a failed write the identifier still holds for this run (the store has said why it failed).
    storage::WriteFileAtomically(file, s.id + "\n");
    return s.id;
}

NetworkReachability Device::internetReachability() { return S().reachability; }
void Device::SetInternetReachability(NetworkReachability reachability) { S().reachability = reachability; }

bool Device::LoadSettings() {
    const std::string file = Resources::Resolve(kSettings, ".json");
    if (file.empty()) return true;
    std::string error;
    auto doc = Resources::ReadJsonFile(file, error);
    if (!doc) {
        LogError(error);
        return false;
    }
    if (!doc->is_object()) {
        LogError(file + ": /: expected an object");
        return false;
    }
    // Held here until the loop ends, so a fault in a later field cannot leave an earlier one
    // applied.
    std::optional<NetworkReachability> reach;
    std::optional<bool> editor;
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        if (it.key() == "internetReachability") {
            // The type is checked first because get would throw on a number; a wrong type and an
            // unknown name share one error.
            reach = it->is_string() ? ParseNetworkReachability(it->get<std::string>()) : std::nullopt;
            if (!reach) {
                LogError(file + ": /internetReachability: expected \"NotReachable\", \"ReachableViaCarrierDataNetwork\" or \"ReachableViaLocalAreaNetwork\"");
                return false;
            }
        } else if (it.key() == "isEditor") {
            if (!it->is_boolean()) {
                LogError(file + ": /isEditor: expected true or false");
                return false;
            }
            editor = it->get<bool>();
        } else {
            LogError(file + ": /" + it.key() + ": unknown field");
            return false;
        }
    }
    // A field absent from the file keeps its current value.
    if (reach) S().reachability = *reach;
    if (editor) Application::SetIsEditor(*editor);
    return true;
}

void Device::Reset() {
    S() = State{};
    Application::SetIsEditor(false);
}

}  // namespace engine
