/*
 * Appends compact JSON lines, opening and closing the file at each call and working out the path
 * anew.
 */
#include "sdk/JsonLinesFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/storage/Storage.h"

namespace sdk {

std::string JsonLinesFile::path() const { return (std::filesystem::path(engine::storage::DataDir()) / fileName_).string(); }

bool JsonLinesFile::Append(const nlohmann::ordered_json& line) {
    const std::string file = path();
    std::error_code ec;
    // The result is not checked here: without the folder, the open below fails and is reported
    // there.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Text that is not UTF-8 is written with replacement characters rather than lost.
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    // Binary mode keeps the line end a single byte on Windows too.
    std::ofstream out(file, std::ios::app | std::ios::binary);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.flush();
    // One test covers opening, writing and flushing, since a failed stream stays failed.
    if (!out) {
        if (!failing_) engine::LogError("cannot write " + file);
        failing_ = true;
        return false;
    }
    failing_ = false;
    return true;
}

}  // namespace sdk
