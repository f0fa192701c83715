#pragma once
// Content by resource path ("Levels/Duskhand/Level7" → <root>/Levels/Duskhand/Level7.json). Roots are
// searched in order, so an overlay folder (--assets) takes the place of the game's own files path by path.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Template;

class Resources {
public:
    static void SetRoots(std::vector<std::string> roots);
    static const std::vector<std::string>& Roots();
    // Resource paths are relative, with no "." or ".." parts: data files cannot reach outside the roots.
    static bool IsSafePath(const std::string& path);
    // The file for path + ext in the first root that has it; "" when none has it.
    static std::string Resolve(const std::string& path, const std::string& ext);
    // Parses a JSON file; on failure returns nothing and sets error to "<file>: <what is wrong>".
    static std::optional<nlohmann::json> ReadJsonFile(const std::string& file, std::string& error);
    static std::optional<nlohmann::json> LoadJson(const std::string& path, std::string& error);
    // A template by path, cached; null with one error line when it does not load. A large template
    // (its file above kKeepParsedUpTo bytes: the home screen's level lists and backgrounds, built once
    // a visit) is kept only while something holds it, and read again when it is next needed: its
    // parsed form is many times its file.
    static std::shared_ptr<Template> LoadTemplate(const std::string& path);
    static constexpr uintmax_t kKeepParsedUpTo = 128 * 1024;
    // Every template kept parsed for the process, large ones too: for a tool that loads the same
    // scenes over and over (the level checker's workers), not for the game. Templates are never changed
    // once parsed, so what is built from them is the same either way.
    static void SetKeepEveryTemplate(bool keep);

    // Assets of any type T with `static std::shared_ptr<T> LoadAsset(path, error)`, cached per type.
    template <class T> static std::shared_ptr<T> Load(const std::string& path, std::string* error = nullptr);
    static void ClearCache();

private:
    // Hashed: asked for every sprite, clip and prefab a template names (an ordered map compared the
    // types' names letter by letter).
    struct KeyHash {
        size_t operator()(const std::pair<std::type_index, std::string>& k) const {
            return k.first.hash_code() * 31 + std::hash<std::string>()(k.second);
        }
    };
    using AssetCache = std::unordered_map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, KeyHash>;
    static AssetCache& Cache();
    static std::shared_ptr<Template> LoadTemplateCached(const std::string& path, std::string* error);
};

template <class T> std::shared_ptr<T> Resources::Load(const std::string& path, std::string* error) {
    if constexpr (std::is_same_v<T, Template>) return LoadTemplateCached(path, error);
    auto key = std::make_pair(std::type_index(typeid(T)), path);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<T>(it->second);
    std::string err;
    std::shared_ptr<T> asset = T::LoadAsset(path, err);
    if (asset) cache[key] = asset;
    else if (error) *error = err;
    return asset;
}

}  // namespace engine
