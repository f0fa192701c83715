/*
 * Maps resource paths to files under an ordered list of roots, and reads JSON and templates from
 * them. Template loads go through two process-wide stores: a cache that owns its entries, and a
 * by-path table of weak pointers for large templates. A load tries both before it parses, and the
 * parsed file's size then picks the store. Changing the roots empties both.
 */
#include "engine/scene/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/scene/Template.h"

namespace engine {
namespace {
std::vector<std::string>& RootList() {
    static std::vector<std::string> roots{"assets"};
    return roots;
}
// Large templates, by path, for as long as something holds them.
std::map<std::string, std::weak_ptr<Template>>& HeldTemplates() {
    static std::map<std::string, std::weak_ptr<Template>> held;
    return held;
}
// Read only when a template is parsed, so one already in the weak table stays there after this is
// switched on.
bool g_keepEveryTemplate = false;
}  // namespace

Resources::AssetCache& Resources::Cache() {
    static AssetCache cache;
    return cache;
}

void Resources::SetRoots(std::vector<std::string> roots) {
    RootList() = std::move(roots);
    // Cached assets came from the former roots, and the same path may now name another file.
    ClearCache();
}
const std::vector<std::string>& Resources::Roots() { return RootList(); }
void Resources::SetKeepEveryTemplate(bool keep) { g_keepEveryTemplate = keep; }
// Drops only the stores' own references: an asset in use elsewhere lives on, and the next load of
// its path makes a second object.
void Resources::ClearCache() {
    Cache().clear();
    HeldTemplates().clear();
}

bool Resources::IsSafePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // The <= lets a trailing slash be caught: for "a/" start reaches 2, the size, and the empty
    // last part is refused.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string Resources::Resolve(const std::string& path, const std::string& ext) {
    if (!IsSafePath(path)) return "";
    std::error_code ec;
    for (const std::string& root : RootList()) {
        std::filesystem::path p = std::filesystem::path(root) / (path + ext);
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return "";
}

std::optional<nlohmann::json> Resources::ReadJsonFile(const std::string& file, std::string& error) {
    // Over 16 MB, nested past 256 or with a number beyond range: refused with one line, never thrown.
    return json::ParseFile(file, error);
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& path, std::string& error) {
    // Resolve returns "" for a refused path and a missing file alike, so this check gives each its
    // own error.
    if (!IsSafePath(path)) {
        error = "\"" + path + "\": not a resource path";
        return std::nullopt;
    }
    const std::string file = Resolve(path, ".json");
    if (file.empty()) {
        error = path + ".json: not found";
        return std::nullopt;
    }
    return ReadJsonFile(file, error);
}

std::shared_ptr<Template> Resources::LoadTemplateCached(const std::string& path, std::string* error) {
    auto key = std::make_pair(std::type_index(typeid(Template)), path);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<Template>(it->second);
    auto& held = HeldTemplates();
    if (auto it = held.find(path); it != held.end()) {
        if (auto t = it->second.lock()) return t;
        held.erase(it);
    }
    std::string err;
    auto t = Template::LoadAsset(path, err);
    if (!t) {
        if (error) *error = err;
        return nullptr;
    }
    std::error_code ec;
    const uintmax_t bytes = t->file().empty() ? 0 : std::filesystem::file_size(t->file(), ec);
    // A file of 131072 bytes is still cached, one of 131073 is held weakly. When the size can't be
    // read, ec sends the template to the owning cache.
    if (!ec && bytes > kKeepParsedUpTo && !g_keepEveryTemplate) held[path] = t;
    else cache[key] = t;
    return t;
}

std::shared_ptr<Template> Resources::LoadTemplate(const std::string& path) {
    std::string error;
    auto t = LoadTemplateCached(path, &error);
    if (!t) LogError(error);
    return t;
}

}  // namespace engine
