#pragma once
// The key-value save store: one JSON record per key, in "<key>.json" in the data folder, written
// atomically. A damaged or unreadable file is moved aside, reported with one error line and treated as
// absent. A record is a JSON object. Main thread only.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class SaveStore {
public:
    // False for a damaged file too (moved aside first), so Has and a following Load always agree.
    static bool Has(const std::string& key);
    // False (out untouched) when the key is absent or its file is damaged.
    static bool Load(const std::string& key, nlohmann::json& out);
    // False (with an error line) when the file could not be written or value is not an object (or holds
    // text that is not UTF-8); what was stored before is kept.
    static bool Save(const std::string& key, const nlohmann::json& value);
    // Removes the record; an absent key is not an error.
    static void Delete(const std::string& key);
    static std::string PathOf(const std::string& key);
};

}  // namespace engine
