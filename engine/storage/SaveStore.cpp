/*
 * Maps each key to a JSON file in the data folder and leaves the disk work to the storage helpers.
 * Has and Load read through the same path and check, while Save applies the same object rule
 * before anything reaches the disk.
 */
#include "engine/storage/SaveStore.h"

#include "engine/base/Log.h"
#include "engine/storage/Storage.h"

#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// An empty result means accepted; other text becomes the reason in the damage report.
std::string CheckRecord(const nlohmann::json& doc) {
    return doc.is_object() ? std::string() : "the top level is not an object";
}

}  // namespace

// Built afresh on each call, so it follows a change of the data folder.
std::string SaveStore::PathOf(const std::string& key) {
    return (std::filesystem::path(storage::DataDir()) / (key + ".json")).string();
}

// Reads and parses the whole file, so it costs about as much as a Load.
bool SaveStore::Has(const std::string& key) { return storage::ReadJsonFile(PathOf(key), CheckRecord).has_value(); }

bool SaveStore::Load(const std::string& key, nlohmann::json& out) {
    auto doc = storage::ReadJsonFile(PathOf(key), CheckRecord);
    if (!doc) return false;
    out = std::move(*doc);
    return true;
}

bool SaveStore::Save(const std::string& key, const nlohmann::json& value) {
    const std::string path = PathOf(key);
    // Only what Load accepts back is written, so a save can never produce a file that reads as damaged.
    if (!value.is_object()) {
        LogError("Could not write " + path + ": the record is not a JSON object");
        return false;
    }
    std::string text;
    try {
        text = value.dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        LogError("Could not write " + path + ": " + e.what());
        return false;
    }
    return storage::WriteFileAtomically(path, text);
}

void SaveStore::Delete(const std::string& key) {
    const std::string path = PathOf(key);
    std::error_code ec;
    // A missing file leaves ec clear, so only real failures are logged.
    std::filesystem::remove(path, ec);
    if (ec) LogError("Could not delete " + path + ": " + ec.message());
}

}  // namespace engine
