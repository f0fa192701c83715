/*
 * Loads the SDK keys, ad-unit identifiers and file paths from a JSON settings file, always giving
 * back a complete SdkSettings. Load starts from Placeholders, finds the file with Resolve, and
 * reads each field through Reader, which logs a problem and falls back for that field alone. The
 * form checks run last, on the values already stored, and only warn: a value of the wrong form is
 * still used.
 */
#include "sdk/SdkSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace sdk {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// The overlay's copy of a relative path when it has one, else the assets root's.
std::string Resolve(const std::string& assetsRoot, const std::string& overlayRoot, const std::string& relative) {
    // An empty path means "not set" and must stay empty; joined to the root it would name the
    // assets directory itself.
    if (relative.empty()) return "";
    // An absolute path is taken as given, without looking in the overlay.
    if (fs::path(relative).is_absolute()) return relative;
    if (!overlayRoot.empty()) {
        const fs::path over = fs::path(overlayRoot) / relative;
        std::error_code ec;
        // With the error code, a failed lookup does not throw but counts as "no overlay copy", and
        // the assets path is used. That path is returned without checking that it exists, so a
        // missing file shows up when it is read.
        if (fs::exists(over, ec)) return over.string();
    }
    return (fs::path(assetsRoot) / relative).string();
}

bool AllOf(const std::string& s, size_t length, bool (*ok)(char)) { return s.size() == length && std::all_of(s.begin(), s.end(), ok); }
// The cast matters: std::isalnum is undefined for negative values, which a plain char can hold for
// bytes outside ASCII.
bool IsKeyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
// Needs at least one dot, and none at either end: "com.example" passes, while "example" and
// ".example" do not.
bool IsPackageId(const std::string& s) {
    if (s.empty() || s.front() == '.' || s.back() == '.' || s.find('.') == std::string::npos) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return IsAlnum(c) || c == '_' || c == '.'; });
}

// Reads fields from one parsed settings object and names the file and key in its messages. It
// holds a reference to the JSON, which must outlive it; in Load the parsed value does.
class Reader {
public:
    Reader(const json& root, std::string file) : root_(root), file_(std::move(file)) {}

    // The text at a JSON path of object keys; an error line and the fallback when absent or not a text.
    std::string Text(std::initializer_list<const char*> path, const std::string& fallback) {
        const json* at = &root_;
        std::string where;
        for (const char* key : path) {
            where += where.empty() ? key : std::string(".") + key;
            // Stops at the first key that is absent, so the message names the outermost gap:
            // without an "adUnits" section, asking for its "banner" reports "adUnits: missing". An
            // empty text counts as present and is returned, leaving CheckForm to warn about it.
            if (!at->is_object() || !at->contains(key)) {
                engine::LogError(file_ + ": " + where + ": missing; using a placeholder");
                return fallback;
            }
            at = &at->at(key);
        }
        if (!at->is_string()) {
            engine::LogError(file_ + ": " + where + ": expected a text; using a placeholder");
            return fallback;
        }
        return at->get<std::string>();
    }
    std::string Optional(const char* key) {
        // Unlike in Text, an absent key is normal here and logs nothing; Resolve then keeps the
        // empty result empty.
        if (!root_.contains(key)) return "";
        if (!root_.at(key).is_string()) {
            engine::LogError(file_ + ": " + key + ": expected a text");
            return "";
        }
        return root_.at(key).get<std::string>();
    }
    void CheckForm(const char* where, bool ok, const char* form) {
        if (!ok) engine::LogWarning(file_ + ": " + where + ": not " + form);
    }

private:
    const json& root_;
    std::string file_;
};

}  // namespace

SdkSettings SdkSettings::Placeholders() {
    SdkSettings s;
    // These values satisfy the form checks in Load, so a field that falls back gives its error
    // line without a warning on top. Keep the lengths in step with those checks.
    s.sdkKey = std::string(86, '0');
    // Filled by position, in the order AdUnitIds declares its members: interstitial, rewarded,
    // appOpen, banner, mrec. Reordering that struct would silently swap the identifiers.
    s.adUnits = {"0000000000000001", "0000000000000002", "0000000000000003", "0000000000000004", "0000000000000005"};
    s.attributionDevKey = std::string(22, '0');
    s.attributionAppId = "com.example.placeholder";
    return s;
}

SdkSettings SdkSettings::Load(const std::string& assetsRoot, const std::string& overlayRoot) {
    // Filled before anything can fail, so both early returns below hand back usable settings, with
    // the two file paths empty.
    SdkSettings s = Placeholders();
    const std::string file = Resolve(assetsRoot, overlayRoot, kFile);
    std::string text, what;
    if (!engine::json::ReadText(file, text, what)) {
        engine::LogError(file + ": SDK settings " + (what == "cannot be read" ? std::string("not found") : what) + "; using placeholders");
        return s;
    }
    const auto parsed = engine::json::Parse(text, what);
    if (!parsed || !parsed->is_object()) {
        engine::LogError(file + ": SDK settings are not a JSON object" + (parsed ? std::string() : " (" + what + ")") +
                         "; using placeholders");
        return s;
    }
    const json& j = *parsed;
    Reader r(j, file);
    const SdkSettings p = Placeholders();
    s.sdkKey = r.Text({"sdkKey"}, p.sdkKey);
    s.adUnits.interstitial = r.Text({"adUnits", "interstitial"}, p.adUnits.interstitial);
    s.adUnits.rewarded = r.Text({"adUnits", "rewarded"}, p.adUnits.rewarded);
    s.adUnits.appOpen = r.Text({"adUnits", "appOpen"}, p.adUnits.appOpen);
    s.adUnits.banner = r.Text({"adUnits", "banner"}, p.adUnits.banner);
    s.adUnits.mrec = r.Text({"adUnits", "mrec"}, p.adUnits.mrec);
    s.attributionDevKey = r.Text({"attribution", "devKey"}, p.attributionDevKey);
    s.attributionAppId = r.Text({"attribution", "appId"}, p.attributionAppId);
    // Each file is looked up on its own, so settings found in the overlay may name a scenario that
    // exists only under the assets root.
    s.scenarioPath = Resolve(assetsRoot, overlayRoot, r.Optional("scenario"));
    s.remoteConfigServerPath = Resolve(assetsRoot, overlayRoot, r.Optional("remoteConfigServer"));

    r.CheckForm("sdkKey", AllOf(s.sdkKey, 86, IsKeyChar), "86 letters, digits, \"_\" or \"-\"");
    // Pairs the name to show in a warning with a pointer to the stored value. The pointers refer
    // into s and are used only in the loop below, while s is alive.
    const std::pair<const char*, const std::string*> units[] = {{"adUnits.interstitial", &s.adUnits.interstitial},
                                                               {"adUnits.rewarded", &s.adUnits.rewarded},
                                                               {"adUnits.appOpen", &s.adUnits.appOpen},
                                                               {"adUnits.banner", &s.adUnits.banner},
                                                               {"adUnits.mrec", &s.adUnits.mrec}};
    for (const auto& [where, value] : units) r.CheckForm(where, AllOf(*value, 16, IsLowerHex), "16 lowercase hexadecimal digits");
    r.CheckForm("attribution.devKey", AllOf(s.attributionDevKey, 22, IsAlnum), "22 letters and digits");
    r.CheckForm("attribution.appId", IsPackageId(s.attributionAppId), "a package identifier");
    return s;
}

}  // namespace sdk
