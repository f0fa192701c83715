#pragma once
// Shared by the sdk tests: a fresh data folder and clock per test, a frame's step 2 played by hand, and
// the JSON lines a stand-in wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/storage/Storage.h"

namespace sdktest {

namespace fs = std::filesystem;

inline fs::path MakeTempDir(const char* name) {
    std::string pattern = (fs::path(::testing::TempDir()) / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<nlohmann::ordered_json> ReadJsonLines(const fs::path& path) {
    std::vector<nlohmann::ordered_json> lines;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

// A clean clock, queue and data folder for each test.
class SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SetLogToStderr(false);
        engine::Time::Reset();
        engine::MainThreadQueue::Clear();
        dir_ = MakeTempDir("sdk-test");
        ASSERT_FALSE(dir_.empty());
        engine::storage::SetDataDir(dir_.string());
    }
    void TearDown() override {
        engine::MainThreadQueue::Clear();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        engine::SetLogToStderr(true);
    }

    fs::path dir_;
};

}  // namespace sdktest
