// A damaged save record's bad values are named, never repeated whole: an error line stays short
// whatever the record holds, and the field falls back to its default.
#include <gtest/gtest.h>

#include "core/GameDataJson.h"
#include "engine/base/Log.h"

namespace {

TEST(SaveRecordBounds, AHugeBadValueIsNotPrintedWhole) {
    engine::SetLogToStderr(false);
    const std::string huge(5u * 1024 * 1024, '7');
    engine::LogCapture log;
    const GameData d = GameDataJson::FromJson({{"FirstTouchDateTime", huge}, {"Coins", 123}, {"SelectedHero", 10}});
    engine::SetLogToStderr(true);
    EXPECT_EQ(d.Coins, 123) << "the good fields still load";
    EXPECT_EQ(d.SelectedHero, GameData{}.SelectedHero);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "gameData: field \"FirstTouchDateTime\" is no date and time"), 1);
    for (const engine::LogLine& l : log.lines()) EXPECT_LT(l.text.size(), 400u) << l.text.substr(0, 200);
}

// Any line, whoever writes it, is cut to a bound with a note of what was left out.
TEST(SaveRecordBounds, ALogLineIsBounded) {
    engine::SetLogToStderr(false);
    engine::LogCapture log;
    engine::LogError("x: " + std::string(100000, 'y'));
    engine::SetLogToStderr(true);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_LT(log.lines()[0].text.size(), 2100u);
    EXPECT_NE(log.lines()[0].text.find("more characters)"), std::string::npos);
}

}  // namespace
