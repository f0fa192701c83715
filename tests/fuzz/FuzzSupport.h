#pragma once
// What every fuzz target shares: quiet logs, a private data folder, the input as text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/base/Log.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A folder of this process's own, made once.
inline const std::string& Dir() {
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        engine::SetLogToStderr(std::getenv("FUZZ_VERBOSE") != nullptr);  // FUZZ_VERBOSE=1 shows the lines
        return d.string();
    }();
    return dir;
}

inline std::string WriteFile(const std::string& name, std::string_view text) {
    const auto path = std::filesystem::path(Dir()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    return path.string();
}

}  // namespace fuzz
