/*
 * Checks the device identifier, the reachability and editor settings, the screen's safe area and
 * the vibrator. These keep their state for the whole process, so DeviceTest gives each test its
 * own folder, points storage at it and puts the old paths back afterwards. Device::Reset forgets
 * cached and overridden values, and the tests use it to act out a later run of the program. The
 * vibrator test needs no folder and runs without the fixture, so it switches log output itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/device/Application.h"
#include "engine/device/Device.h"
#include "engine/device/LogVibrator.h"
#include "engine/device/RecordingVibrator.h"
#include "engine/device/Screen.h"
#include "engine/scene/Resources.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Storage.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct DeviceTest : ::testing::Test {
    fs::path dir;
    std::vector<std::string> savedRoots;
    std::string savedDataDir;
    void SetUp() override {
        SetLogToStderr(false);
        dir = fs::temp_directory_path() / ("io-device-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed may repeat between runs, so leftovers under the same name are removed first; an
        // old identifier file would otherwise be read back.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // Kept before anything is changed, so TearDown can restore the paths the process started
        // with.
        savedRoots = Resources::Roots();
        savedDataDir = storage::DataDir();
        storage::SetDataDir((dir / "data").string());
        Device::Reset();
    }
    void TearDown() override {
        Device::Reset();
        Resources::SetRoots(savedRoots);
        storage::SetDataDir(savedDataDir);
        fs::remove_all(dir);
        SetLogToStderr(true);
    }
    // Reads the raw file, so a test compares what is on disk and not the value Device has cached.
    std::string ReadIdFile() const {
        std::ifstream in(dir / "data" / Device::kIdFile);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(DeviceTest, TheIdentifierIsMadeOnceAndKeptInItsOwnFile) {
    // Making it leaves the game's random engine where it was: a first run plays as any later one.
    const uint64_t seed = Random::seed();
    Random::Seed(seed);
    // This draw is what the engine gives next from this seed. After seeding again and making the
    // identifier, the next draw must be the same, which shows that no number was taken in between.
    const uint64_t expected = Random::NextBits();
    Random::Seed(seed);
    const std::string id = Device::uniqueIdentifier();
    EXPECT_EQ(Random::NextBits(), expected);
    EXPECT_EQ(id.size(), 32u);
    // The file holds the 32 characters and a closing newline.
    EXPECT_EQ(ReadIdFile(), id + "\n");
    EXPECT_EQ(Device::uniqueIdentifier(), id);
    // A later run (nothing cached) reads it back, whatever the random engine says now.
    Device::Reset();
    Random::Seed(Random::seed() + 1);
    EXPECT_EQ(Device::uniqueIdentifier(), id);
    // Clearing the preferences does not touch it.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    Device::Reset();
    EXPECT_EQ(Device::uniqueIdentifier(), id);
    // Another data folder is another install.
    fs::create_directories(dir / "other");
    storage::SetDataDir((dir / "other").string());
    // No Reset comes before this: the change of data folder is enough to stop the cached
    // identifier from being returned.
    EXPECT_NE(Device::uniqueIdentifier(), id);
}

TEST_F(DeviceTest, ADamagedIdentifierFileIsKeptAsideAndReplaced) {
    std::ofstream(dir / "data" / Device::kIdFile) << "not an id";
    LogCapture log;
    const std::string id = Device::uniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(log.Count(LogLevel::Error, Device::kIdFile), 1);
    EXPECT_EQ(ReadIdFile(), id + "\n");
    // Counts names that begin with the file's own name plus ".damaged-"; rfind with position 0
    // matches at the start alone. What follows the prefix is left open.
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir / "data"))
        if (e.path().filename().string().rfind(std::string(Device::kIdFile) + ".damaged-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST_F(DeviceTest, ReachabilityAndTheEditorFlagComeFromTheSettingsOrATest) {
    // Without a settings file the defaults are local network and not the editor.
    EXPECT_EQ(Device::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(Application::isEditor());
    Device::SetInternetReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(Device::internetReachability(), NetworkReachability::NotReachable);
    Device::Reset();

    fs::create_directories(dir / "assets" / "Settings");
    Resources::SetRoots({(dir / "assets").string()});
    std::ofstream(dir / "assets" / "Settings" / "Device.json") << R"({"internetReachability": "ReachableViaCarrierDataNetwork", "isEditor": true})";
    EXPECT_TRUE(Device::LoadSettings());
    EXPECT_EQ(Device::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(Application::isEditor());

    Device::Reset();
    // Opening the file for writing empties it first, so this text replaces the earlier settings.
    // "Offline" is not an accepted name: loading returns false, the error gives the path of the
    // field within the JSON, and reachability stays at its default.
    std::ofstream(dir / "assets" / "Settings" / "Device.json") << R"({"internetReachability": "Offline"})";
    LogCapture log;
    EXPECT_FALSE(Device::LoadSettings());
    EXPECT_EQ(log.Count(LogLevel::Error, "Device.json: /internetReachability"), 1);
    EXPECT_EQ(Device::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(DeviceTest, TheSafeAreaIsTheWholeScreenUntilSet) {
    Screen::SetSize(600, 1000);
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 0, 600, 1000}));
    Screen::SetSafeArea({0, 40, 600, 900});
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 40, 600, 900}));
    // After clearing, the safe area follows the screen size again: the new 540 by 960 and not the
    // old 600 by 1000.
    Screen::ClearSafeArea();
    Screen::SetSize(540, 960);
    EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 0, 540, 960}));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

TEST(Vibrators, TheDesktopLogsEachRequestAndATestOneRecordsThem) {
    SetLogToStderr(false);
    {
        LogVibrator v;
        LogCapture log;
        v.Vibrate(60);
        // The pattern and its repeat value are logged just as given, in one line for the whole
        // request.
        v.Vibrate({0, 40, 20}, 1);
        v.Cancel();
        ASSERT_EQ(log.lines().size(), 3u);
        EXPECT_EQ(log.lines()[0].text, "vibrate 60 ms");
        EXPECT_EQ(log.lines()[1].text, "vibrate pattern [0, 40, 20] repeat 1");
        EXPECT_EQ(log.lines()[2].text, "vibrate cancel");
    }
    auto rec = std::make_unique<RecordingVibrator>();
    // Ownership moves into Install, so the plain pointer is taken first. It is used only until the
    // next Install replaces the recorder.
    RecordingVibrator* r = rec.get();
    Vibrator::Install(std::move(rec));
    Vibrator::Current().Vibrate(250);
    ASSERT_EQ(r->calls.size(), 1u);
    EXPECT_EQ(r->calls[0].milliseconds, 250);
    // Passing null puts the logging vibrator back, which also keeps the recorder from staying in
    // place for other tests.
    Vibrator::Install(nullptr);
    EXPECT_NE(dynamic_cast<LogVibrator*>(&Vibrator::Current()), nullptr);
    SetLogToStderr(true);
}

}  // namespace
