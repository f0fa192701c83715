#pragma once
// Where the player's files live. Both stores below keep their files in this folder.
// Main thread only, like everything that touches the stores.
#include <nlohmann/json.hpp>
#include <functional>
#include <optional>
#include <string>

namespace engine::storage {

// Sets the data folder (created when missing). Default: $XDG_DATA_HOME/ricochet-heroes, else
// ~/.local/share/ricochet-heroes, else ./data. Player preferences are reloaded from the new folder;
// changes not yet saved are dropped, so call PlayerPrefs::Save() first to keep them.
void SetDataDir(const std::string& dir);
const std::string& DataDir();
std::string DefaultDataDir();

// Writes text to path atomically: a temporary file beside it ("<path>.tmp"), flushed to disk, then
// renamed over it. The folder is created when missing. On failure the old file is left as it was, one
// error line is written and the result is false.
bool WriteFileAtomically(const std::string& path, const std::string& text);
// Moves a damaged file aside as "<name>.damaged-<UTC timestamp>" (never deletes it); returns the new path.
// A counter ("-1", "-2", ...) is added when that name is taken. Writes no log line: on failure it returns
// an empty path and, when error is given, says why there.
std::string MoveAside(const std::string& path, std::string* error = nullptr);

// Says what is wrong with a document of the expected shape; empty when it is fine.
using JsonCheck = std::function<std::string(const nlohmann::json&)>;
// Reads a JSON file. Absent: nothing, silently. Unreadable, unparsable or refused by check: the file is
// moved aside, reported with one error line naming it and the fault, and nothing is returned.
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, const JsonCheck& check);

}  // namespace engine::storage
