// The screens as a new player first sees them, drawn offscreen by the game program itself at 540 × 960:
// the loading screen, the home screen, and the level list opened from the home screen's LEVELS button.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Texture2D.h"

namespace fs = std::filesystem;
using engine::Color;

namespace {

struct FrontendRenderTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("frontend_render_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a first session for `frames` frames (a fresh data folder) and reads its last frame.
    std::shared_ptr<engine::Texture2D> Shot(int frames, const std::string& input = "") {
        const fs::path png = dir / ("shot" + std::to_string(frames) + ".png");
        std::string cmd = std::string(GAME_EXE) + " --headless --seed 1 --frames " + std::to_string(frames) + " --data-dir " +
                          (dir / ("data" + std::to_string(frames))).string() + " --screenshot " + png.string();
        if (!input.empty()) cmd += " --input " + input;
        cmd += " 2>" + (dir / "err.txt").string();
        const int rc = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
        std::string error;
        return engine::Texture2D::LoadPng(png.string(), error);
    }
    // A pixel by its place from the top left, as a player would point at it.
    static Color At(const engine::Texture2D& t, int x, int yFromTop) { return t.GetPixel(x, 959 - yFromTop); }
};

bool Yellow(Color c) { return c.r > 0.8f && c.g > 0.6f && c.b < 0.45f; }
bool Green(Color c) { return c.g > c.r + 0.15f && c.g > c.b + 0.1f; }

TEST_F(FrontendRenderTest, LoadingScreenThenHomeScreenThenTheLevelList) {
    auto loading = Shot(60);
    ASSERT_TRUE(loading);
    ASSERT_EQ(loading->width(), 540);
    const Color corner = At(*loading, 20, 20);
    EXPECT_LT(corner.r, 0.3f);
    EXPECT_LT(corner.g, 0.3f) << "the splash's dark backdrop";
    bool title = false;
    for (int y = 260; y < 440 && !title; y += 4)
        for (int x = 60; x < 480 && !title; x += 4) title = Yellow(At(*loading, x, y));
    EXPECT_TRUE(title) << "the yellow title in the upper half";

    auto home = Shot(320);
    ASSERT_TRUE(home);
    EXPECT_TRUE(Green(At(*home, 325, 795))) << "the PLAY button at the bottom right";
    EXPECT_FALSE(Yellow(At(*home, 20, 20)));

    const fs::path tap = dir / "tap.json";
    std::ofstream(tap) << R"([{"frame": 330, "type": "down", "screen": [0.278, 0.828]},
                             {"frame": 332, "type": "up", "screen": [0.278, 0.828]}])";
    auto list = Shot(400, tap.string());
    ASSERT_TRUE(list);
    EXPECT_TRUE(Yellow(At(*list, 45, 200))) << "level 1: the current level's cell";
    const Color locked = At(*list, 140, 200);
    EXPECT_FALSE(Yellow(locked)) << "level 2: locked";
    EXPECT_GT(locked.b, locked.r);
    EXPECT_FALSE(Green(At(*list, 325, 795))) << "the home screen is gone";
}

}  // namespace
