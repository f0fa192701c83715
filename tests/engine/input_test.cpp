/*
 * Checks how queued and scripted input turns into the state a frame sees. Pointer, key and script
 * events go into Input, Step moves it on by a frame, and the tests read flags, axes and the mouse
 * position in between. The central rule is that a button or key changes at most once per frame, so
 * a quick tap is spread over several frames. Script files are also checked for the errors they
 * report.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/device/Screen.h"
#include "engine/input/Input.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

// Resets before installing, so that events and key states from another test do not leak in. The
// screen is fixed at 540 by 960 because expected pixel values below depend on it.
struct InputTest : testing_support::WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        Screen::SetSize(540, 960);
        Input::Reset();
        Input::Install();
    }
    void TearDown() override {
        Input::Uninstall();
        Input::Reset();
        WorldTest::TearDown();
    }
    // "D" pressed this frame, "H" held, "U" released, "-" nothing, for button 0.
    static std::string Flags() {
        std::string s;
        if (Input::GetMouseButtonDown(0)) s += "D";
        if (Input::GetMouseButton(0)) s += "H";
        if (Input::GetMouseButtonUp(0)) s += "U";
        return s.empty() ? "-" : s;
    }
    static std::string WriteFile(const std::string& name, const std::string& text) {
        const auto dir = std::filesystem::temp_directory_path() / "io-input-test";
        std::filesystem::create_directories(dir);
        const auto path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
};

// Events queued before a frame, and the flags seen in each of the following frames.
struct TapCase {
    const char* name;
    std::vector<PointerPhase> events;
    std::vector<std::string> frames;
};

TEST_F(InputTest, APressAndReleaseInOneFrameStillHoldsForAFrame) {
    // A frame takes events until the next one would change the button a second time. A double tap
    // has four changes, so down, up, down, up become DH, U, DH, U over four frames, then nothing.
    // A release without a press and a press while held change nothing and raise no flag.
    const std::vector<TapCase> cases = {
        {"tap", {PointerPhase::Down, PointerPhase::Up}, {"DH", "U", "-"}},
        {"press only", {PointerPhase::Down}, {"DH", "H", "H"}},
        {"tap with a move between", {PointerPhase::Down, PointerPhase::Move, PointerPhase::Up}, {"DH", "U", "-"}},
        {"double tap", {PointerPhase::Down, PointerPhase::Up, PointerPhase::Down, PointerPhase::Up}, {"DH", "U", "DH", "U", "-"}},
        {"release never pressed", {PointerPhase::Up}, {"-", "-"}},
        {"second press while held", {PointerPhase::Down, PointerPhase::Down}, {"DH", "H"}},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the row before left held or queued. The frames still read input afterwards,
        // so Reset does not undo Install.
        Input::Reset();
        for (PointerPhase p : c.events) Input::QueuePointer(p, {10, 10});
        for (const std::string& expected : c.frames) {
            Step();
            EXPECT_EQ(Flags(), expected);
        }
    }
}

TEST_F(InputTest, KeysFollowTheSameOneChangePerFrameRule) {
    Input::QueueKey(KeyCode::Space, true);
    Input::QueueKey(KeyCode::Space, false);
    Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKey("Space"));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));

    LogCapture log;
    EXPECT_FALSE(Input::GetKeyDown("no such key"));
    EXPECT_FALSE(Input::GetKeyDown("no such key"));
    // Two lookups of the same unknown name give one error line, so a check made in each frame does
    // not flood the log.
    EXPECT_EQ(log.Count(LogLevel::Error, "no such key"), 1);
}

TEST_F(InputTest, MouseXIsThisFramesHorizontalMotionTimesTheFactor) {
    Input::QueuePointer(PointerPhase::Move, {100, 50});
    Step();
    Input::QueuePointer(PointerPhase::Move, {110, 80});
    Input::QueuePointer(PointerPhase::Move, {130, 60});
    Step();
    // Both moves of the frame add up, measured from where the frame before ended: 130 - 100 = 30
    // across and 60 - 50 = 10 upward.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30 * Input::kMouseAxisPerPixel);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 10 * Input::kMouseAxisPerPixel);
    EXPECT_EQ(Input::mousePosition(), Vector3(130, 60, 0));
    Step();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    // A touch landing elsewhere is a jump, not a drag; lifting after moving is motion.
    Input::QueuePointer(PointerPhase::Down, {400, 60});
    Step();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    Input::QueuePointer(PointerPhase::Up, {380, 60});
    Step();
    // The lift itself moves the pointer: 380 - 400 = -20. The 270 pixels from 130 to the touch at
    // 400 were left out.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), -20 * Input::kMouseAxisPerPixel);

    LogCapture log;
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Error, "Horizontal"), 1);
}

TEST_F(InputTest, ScriptEventsArriveAtTheirFramesInScreenAndWorldPoints) {
    // The list is not in frame order: the event of frame 3 stands first and must still arrive
    // after those of frame 2.
    const std::string file = WriteFile("script.json", R"([
        {"frame": 3, "type": "up", "world": [1, 2]},
        {"frame": 2, "type": "down", "screen": [0.25, 0.1]},
        {"frame": 2, "type": "move", "screen": [0.5, 0.5]}
    ])");
    // Takes the place of a camera: world (1, 2) becomes 270 + 100 = 370 and 480 + 200 = 680, the
    // point expected at the release.
    Input::SetWorldToScreen([](Vector2 w) { return Vector2(270 + w.x * 100, 480 + w.y * 100); });
    ASSERT_TRUE(Input::LoadScript(file));
    Step();
    EXPECT_EQ(Flags(), "-");
    Step();  // frame 2: pressed at the top-left quarter point, then moved to the middle
    EXPECT_EQ(Flags(), "DH");
    EXPECT_EQ(Input::mousePosition(), Vector3(270, 480, 0));
    Step();
    EXPECT_EQ(Flags(), "U");
    EXPECT_EQ(Input::mousePosition(), Vector3(370, 680, 0));
    EXPECT_EQ(Input::pendingScriptEvents(), 0u);
}

TEST_F(InputTest, AScreenPointIsMeasuredFromTheTopLeftAndGivenFromTheBottomLeft) {
    // The third value is false for a screen point and true for a world point. Here u gives 0.25 *
    // 540 = 135, and v, counted down from the top, gives 960 - 0.1 * 960 = 864.
    Input::SetScript({{1, PointerPhase::Move, false, {0.25f, 0.1f}}});
    Step();
    EXPECT_EQ(Input::mousePosition(), Vector3(135, 864, 0));
}

TEST_F(InputTest, AWorldPointWithoutACameraIsDroppedWithOneErrorLine) {
    Input::SetScript({{1, PointerPhase::Down, true, {0, 0}}, {1, PointerPhase::Up, true, {0, 0}}});
    LogCapture log;
    Step(2);
    EXPECT_EQ(Flags(), "-");
    // Both events fail for the same reason, yet the log gets one line, and neither reaches the
    // button.
    EXPECT_EQ(log.Count(LogLevel::Error, "camera"), 1);
}

TEST_F(InputTest, ABadScriptNamesTheFileAndThePathAndGivesNoEvents) {
    struct Bad {
        const char* text;
        const char* where;
    };
    // The expected paths follow the JSON structure: /1 is the second list entry, /0/type a field
    // of the first, and / the document itself.
    const std::vector<Bad> cases = {
        {R"({"frame": 1})", ": /: expected a list"},
        {R"([{"frame": 1, "type": "down", "screen": [0, 0]}, 7])", ": /1: expected an object"},
        {R"([{"type": "down", "screen": [0, 0]}])", ": /0/frame: missing"},
        {R"([{"frame": -1, "type": "down", "screen": [0, 0]}])", ": /0/frame: expected a frame number"},
        {R"([{"frame": 1.5, "type": "down", "screen": [0, 0]}])", ": /0/frame: expected a frame number"},
        {R"([{"frame": 1, "type": "tap", "screen": [0, 0]}])", ": /0/type: expected"},
        {R"([{"frame": 1, "type": "down"}])", ": /0: expected exactly one of"},
        {R"([{"frame": 1, "type": "down", "screen": [0, 0], "world": [0, 0]}])", ": /0: expected exactly one of"},
        {R"([{"frame": 1, "type": "down", "screen": [1.5, 0]}])", ": /0/screen: expected u and v from 0 to 1"},
        {R"([{"frame": 1, "type": "down", "world": [1, "2"]}])", ": /0/world: expected [x, y]"},
        {R"([{"frame": 1, "type": "down", "world": [1, 2], "button": 1}])", ": /0/button: unknown field"},
        {R"([{"frame": 1, )", ": /: not valid JSON"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = WriteFile("bad.json", c.text);
        Input::SetScript({{1, PointerPhase::Down, false, {0, 0}}});  // a previous script is dropped too
        LogCapture log;
        EXPECT_FALSE(Input::LoadScript(file));
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_NE(log.lines()[0].text.find(file + c.where), std::string::npos) << log.lines()[0].text;
        EXPECT_EQ(Input::pendingScriptEvents(), 0u);
    }
    LogCapture log;
    EXPECT_FALSE(Input::LoadScript("/nonexistent/input.json"));
    EXPECT_TRUE(log.Contains("/nonexistent/input.json"));
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverythingHeld) {
    Input::QueuePointer(PointerPhase::Down, {5, 5});
    Input::QueueKey(KeyCode::A, true);
    Step();
    // Queued like other input, so it takes effect in the next Step, where the button and the key
    // are let go together.
    Input::QueueReleaseAll();
    Step();
    EXPECT_EQ(Flags(), "U");
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
}

TEST(KeyNames, NamesAndCodesAgree) {
    EXPECT_EQ(KeyFromName("A"), KeyCode::A);
    EXPECT_EQ(KeyFromName("7"), KeyCode::Alpha7);
    EXPECT_EQ(KeyFromName("f12"), KeyCode::F12);
    EXPECT_EQ(KeyFromName("left shift"), KeyCode::LeftShift);
    EXPECT_FALSE(KeyFromName("f13"));
    EXPECT_FALSE(KeyFromName("#"));
    // For these samples the two functions have to be inverse, whatever spelling KeyName picks.
    for (KeyCode k : {KeyCode::Z, KeyCode::Space, KeyCode::F3, KeyCode::UpArrow, KeyCode::Return}) EXPECT_EQ(KeyFromName(KeyName(k)), k);
}

}  // namespace
