// The game's memory at the home screen, headless: the peak resident set of the whole process, as the
// kernel reports it for a child that has ended (the figure GNU time's -v gives as "Maximum resident
// set size"). Built only without the sanitizers, whose shadow memory would be measured too.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr long kHomeScreenGoalKiB = 27 * 1024;

struct GameRun {
    int status = -1;
    long maxRssKiB = 0;
};

GameRun RunGame(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string exe = GAME_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    GameRun r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid < 0) return r;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.maxRssKiB = usage.ru_maxrss;  // KiB on Linux
    return r;
}

int Count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST(HomeScreenMemory, TheHeadlessGameAtTheHomeScreenPeaksWithinTheGoal) {
    const fs::path dir = fs::temp_directory_path() / ("home_memory_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "log.txt";
    // A new player: the loading screen, then the home screen (open by frame 300), and idle time there.
    const GameRun r = RunGame({"--headless", "--seed", "1", "--frames", "600", "--data-dir", dir.string(), "--log", log.string()});
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_EQ(r.status, 0) << text.str();
    // The loading screen stores the new record, then the home screen stores the selected hero as it opens.
    ASSERT_GE(Count(text.str(), "log: Save game data"), 2) << "the run never reached the home screen:\n" << text.str();
    std::printf("home screen peak: %ld KiB (%.1f MiB); goal %ld KiB\n", r.maxRssKiB, r.maxRssKiB / 1024.0, kHomeScreenGoalKiB);
    EXPECT_LE(r.maxRssKiB, kHomeScreenGoalKiB) << "maximum resident set size " << r.maxRssKiB << " KiB";
    EXPECT_GT(r.maxRssKiB, 0);
    fs::remove_all(dir);
}

}  // namespace
