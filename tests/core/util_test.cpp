// Loading and saving the game-data record (with its repairs), coin and rifle-shot changes, per-hero
// look-ups and the small tables: level counts, coins by stars, screen shape, analytics level names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/GameData.h"
#include "core/GlobalEvent.h"
#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/device/Screen.h"
#include "engine/storage/SaveStore.h"
#include "engine/storage/Storage.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using nlohmann::json;
using Utils::Util;

// Each test gets an empty data folder and a fresh process state.
class UtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X characters, so it needs a writable array and
        // not a string literal.
        char tmpl[] = "/tmp/core_util_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        engine::storage::SetDataDir(dir_);
        // The record and the events are process-wide and would carry values and subscribers over
        // from an earlier test.
        GlobalVariable::GameData = GameData();
        GlobalVariable::IsFirstSession = false;
        GlobalEvent::OnCoinsChange.Clear();
        GlobalEvent::OnSniperRifleSlotChange.Clear();
        engine::SetLogToStderr(false);
    }
    void TearDown() override {
        engine::SetLogToStderr(true);
        GlobalEvent::OnCoinsChange.Clear();
        GlobalEvent::OnSniperRifleSlotChange.Clear();
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up cannot break the
        // test run.
        fs::remove_all(dir_, ec);
    }

    std::string StorePath() const { return engine::SaveStore::PathOf(Util::GameDataKey); }
    // Reads the file again on each call, so it shows what was last saved and not the live record.
    // It uses EXPECT because ASSERT cannot appear in a function that returns a value.
    json Stored() const {
        json j;
        EXPECT_TRUE(engine::SaveStore::Load(Util::GameDataKey, j));
        return j;
    }
    // A saved record with a valid Duskhand entry, ready to be spoiled by a test.
    static json SavedRecord() {
        // Coins, rifle slots, skin and level differ from the defaults, so a test can tell a value
        // that was kept from one that fell back. The braces around 0 and 2 make an array, since
        // they hold no pairs that begin with a string.
        return json{{"Coins", 1234},
                    {"SniperRifleSlot", 7},
                    {"SelectedHero", 0},
                    {"ListHeroGameData", json::array({json{{"Hero", 0}, {"IsUnlock", true}, {"CurrentSkinId", 2},
                                                           {"CurrentLevelId", 4}, {"UnlockedSkins", {0, 2}},
                                                           {"ListLevelData", nullptr}}})}};
    }
    // Stores j, then loads it the way start-up does.
    void LoadFrom(const json& j) {
        // A failed ASSERT leaves this helper alone, and the calling test carries on with its own
        // checks.
        ASSERT_TRUE(engine::SaveStore::Save(Util::GameDataKey, j));
        Util::LoadGameData();
    }

    std::string dir_;
};

// The record that loading creates or appends when Duskhand is missing. Its level list is absent
// and not empty, which matters to GetMaxLevelUnlocked: absent counts as 1, empty as 0.
void ExpectDefaultDuskhand(const HeroGameData& h) {
    EXPECT_EQ(h.Hero, Hero::Duskhand);
    EXPECT_TRUE(h.IsUnlock);
    EXPECT_EQ(h.CurrentSkinId, 0);
    EXPECT_EQ(h.CurrentLevelId, 1);
    EXPECT_EQ(h.UnlockedSkins, std::vector<int32_t>{0});
    EXPECT_FALSE(h.ListLevelData.has_value());
}

TEST_F(UtilTest, EmptyStoreGivesDefaultRecordAndStoresNothingUntilSaved) {
    engine::LogCapture log;
    Util::LoadGameData();
    EXPECT_EQ(log.Count(LogLevel::Log, "Init gameData"), 1);
    EXPECT_FALSE(log.Contains("Load gameData"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);

    const GameData& d = GlobalVariable::GameData;
    GameData expected;  // everything as constructed, apart from the hero list
    // Copied from the result so that the comparison covers the other fields; the hero list is
    // checked on its own below.
    expected.ListHeroGameData = d.ListHeroGameData;
    EXPECT_EQ(d, expected);
    EXPECT_EQ(d.Coins, 2000);
    EXPECT_EQ(d.SniperRifleSlot, 3);
    ASSERT_TRUE(d.ListHeroGameData.has_value());
    ASSERT_EQ(d.ListHeroGameData->size(), 1u);
    ExpectDefaultDuskhand(d.ListHeroGameData->front());

    // Loading alone must leave the store untouched. The file appears with the first save.
    EXPECT_FALSE(engine::SaveStore::Has(Util::GameDataKey));
    EXPECT_FALSE(fs::exists(StorePath()));
    Util::SaveGameData();
    EXPECT_EQ(log.Count(LogLevel::Log, "Save game data"), 1);
    EXPECT_TRUE(fs::exists(StorePath()));
    // The file name is the key with .json added, directly inside the data folder.
    EXPECT_EQ(StorePath(), (fs::path(dir_) / "gameData.json").string());
}

TEST_F(UtilTest, SaveThenLoadKeepsEveryField) {
    GameData d;
    // The values are chosen away from the defaults, such as -15 coins against 2000, so a field
    // lost on the way to the file or back would make the final comparison fail. A negative count
    // must survive as well.
    d.Coins = -15;
    d.SniperRifleSlot = 0;
    d.DisableAds = true;
    d.FirstTouchDateTime = *DateTime::Parse("2024-03-05T07:08:09");
    d.SelectedHero = Hero::Voltclad;
    d.MusicEnable = false;
    d.SoundEnable = false;
    d.VibrateEnable = false;
    d.BloodEffectEnable = false;
    d.ShowNewHeroUnlocked = true;
    d.ShowContinueHero = true;
    d.HighlightNextHeroPreviewButton = true;
    HeroGameData dusk;
    dusk.IsUnlock = true;
    dusk.CurrentSkinId = 2;
    dusk.CurrentLevelId = 3;
    // Out of numeric order on purpose, because the stored list has to keep its order.
    dusk.UnlockedSkins = std::vector<int32_t>{0, 2, 1};
    dusk.ListLevelData = std::vector<LevelData>{{1, 3}, {2, 0}};
    HeroGameData volt;
    volt.Hero = Hero::Voltclad;
    volt.IsUnlock = true;
    volt.UnlockedSkins.emplace();  // empty, not absent
    volt.ListLevelData.emplace();
    HeroGameData loom;  // both lists absent
    loom.Hero = Hero::Loomstrider;
    d.ListHeroGameData = std::vector<HeroGameData>{dusk, volt, loom};
    GlobalVariable::GameData = d;
    Util::SaveGameData();

    // The stored form: numbers for enumerations, null for absent lists, [] for empty ones, local time text.
    const json j = Stored();
    EXPECT_EQ(j.at("SelectedHero"), 1);
    EXPECT_EQ(j.at("FirstTouchDateTime"), "2024-03-05T07:08:09");
    EXPECT_EQ(j.at("ListHeroGameData").at(1).at("Hero"), 1);
    EXPECT_EQ(j.at("ListHeroGameData").at(1).at("UnlockedSkins"), json::array());
    EXPECT_EQ(j.at("ListHeroGameData").at(1).at("ListLevelData"), json::array());
    EXPECT_TRUE(j.at("ListHeroGameData").at(2).at("UnlockedSkins").is_null());
    EXPECT_TRUE(j.at("ListHeroGameData").at(2).at("ListLevelData").is_null());
    // A level record is stored as an object with named fields, so {1, 3} becomes Id 1 and Stars 3.
    EXPECT_EQ(j.at("ListHeroGameData").at(0).at("ListLevelData").at(0), (json{{"Id", 1}, {"Stars", 3}}));

    // Wipes the live record, so the equality at the end can come only from what was read back.
    GlobalVariable::GameData = GameData();
    engine::LogCapture log;
    Util::LoadGameData();
    EXPECT_EQ(log.Count(LogLevel::Log, "Load gameData"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(GlobalVariable::GameData, d);
}

TEST_F(UtilTest, UnsetFirstTouchTimeSurvivesSaveAndLoad) {
    Util::LoadGameData();
    Util::SaveGameData();
    // The unset time is written as ordinary text for the first second of year 1, not as null or a
    // missing field.
    EXPECT_EQ(Stored().at("FirstTouchDateTime"), "0001-01-01T00:00:00");
    // Puts another time in memory first. If loading skipped the field, this value would remain and
    // the check below would fail.
    GlobalVariable::GameData.FirstTouchDateTime = *DateTime::Parse("2030-01-01T00:00:00");
    Util::LoadGameData();
    EXPECT_TRUE(GlobalVariable::GameData.FirstTouchDateTime.IsMinValue());
}

TEST_F(UtilTest, SaveReplacesWhatWasStored) {
    Util::LoadGameData();
    GlobalVariable::GameData.Coins = 10;
    Util::SaveGameData();
    GlobalVariable::GameData.Coins = 20;
    Util::SaveGameData();
    EXPECT_EQ(Stored().at("Coins"), 20);
}

TEST_F(UtilTest, CoinChangeRaisesOnceAndIsNotSaved) {
    Util::LoadGameData();
    Util::SaveGameData();
    int coinEvents = 0, rifleEvents = 0;
    GlobalEvent::OnCoinsChange += [&] { ++coinEvents; };
    GlobalEvent::OnSniperRifleSlotChange += [&] { ++rifleEvents; };

    // Takes the 2000 default coins down to exactly 0, with one coin event and no rifle event.
    Util::UpdateCoinsValue(-2000);
    EXPECT_EQ(GlobalVariable::GameData.Coins, 0);
    EXPECT_EQ(coinEvents, 1);
    EXPECT_EQ(rifleEvents, 0);
    Util::UpdateCoinsValue(-5);  // no floor
    EXPECT_EQ(GlobalVariable::GameData.Coins, -5);
    // The file still has the 2000 from the save at the top, although the live count is now -5.
    // Callers have to save for themselves.
    EXPECT_EQ(Stored().at("Coins"), 2000);

    Util::UpdateSniperRifleSlotValue(-1);
    Util::UpdateSniperRifleSlotValue(3);
    // The default of 3, less 1 and plus 3, gives 5.
    EXPECT_EQ(GlobalVariable::GameData.SniperRifleSlot, 5);
    EXPECT_EQ(rifleEvents, 2);
    // Still the two events from the two coin changes above; the rifle changes added none.
    EXPECT_EQ(coinEvents, 2);
    EXPECT_EQ(Stored().at("SniperRifleSlot"), 3);
}

TEST_F(UtilTest, ChangesWithoutSubscriberStillApply) {
    Util::LoadGameData();
    Util::UpdateCoinsValue(50);
    // SetUp cleared both events, so these calls raise them with nobody listening. The rifle count
    // goes from 3 to 0.
    Util::UpdateSniperRifleSlotValue(-3);
    EXPECT_EQ(GlobalVariable::GameData.Coins, 2050);
    EXPECT_EQ(GlobalVariable::GameData.SniperRifleSlot, 0);
}

TEST_F(UtilTest, CountsStopAtTheIntegerLimitsInsteadOfWrapping) {
    GlobalVariable::GameData.Coins = 2147483000;
    engine::LogCapture log;
    // The true sum is 2147484000, which is 353 above the largest 32-bit value, so the count stops
    // at 2147483647 and an error names the field.
    Util::UpdateCoinsValue(1000);
    EXPECT_EQ(GlobalVariable::GameData.Coins, 2147483647);
    EXPECT_EQ(log.Count(LogLevel::Error, "Coins"), 1);
    GlobalVariable::GameData.SniperRifleSlot = -2147483647;
    Util::UpdateSniperRifleSlotValue(-10);
    // Spelled as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be written as one int literal with a minus sign.
    EXPECT_EQ(GlobalVariable::GameData.SniperRifleSlot, -2147483647 - 1);
}

TEST_F(UtilTest, HeroRecordsAreFoundByHeroInListOrder) {
    // The dusk record needs no hero set, as a fresh one is Duskhand. The two Voltclad records
    // differ in level, which shows which of them a look-up returns: the first in the list.
    HeroGameData dusk, volt1, volt2;
    volt1.Hero = volt2.Hero = Hero::Voltclad;
    volt1.CurrentLevelId = 11;
    volt2.CurrentLevelId = 22;
    GlobalVariable::GameData.ListHeroGameData = std::vector<HeroGameData>{dusk, volt1, volt2};

    // The result is a pointer into the live list. It stays good only until that list is replaced
    // or has to grow.
    EXPECT_EQ(Util::GetCurrentHeroGameData(), &GlobalVariable::GameData.ListHeroGameData->at(0));
    GlobalVariable::GameData.SelectedHero = Hero::Voltclad;
    ASSERT_NE(Util::GetCurrentHeroGameData(), nullptr);
    EXPECT_EQ(Util::GetCurrentHeroGameData()->CurrentLevelId, 11);
    EXPECT_EQ(Util::GetHeroGameData(Hero::Voltclad), &GlobalVariable::GameData.ListHeroGameData->at(1));
    EXPECT_EQ(Util::GetHeroGameData(Hero::Loomstrider), nullptr);

    // Changes through the result land in the live record.
    Util::GetHeroGameData(Hero::Duskhand)->CurrentSkinId = 4;
    EXPECT_EQ(GlobalVariable::GameData.ListHeroGameData->at(0).CurrentSkinId, 4);
}

TEST_F(UtilTest, HeroLookUpWithoutListIsNoneWithAnError) {
    engine::LogCapture log;
    // A freshly constructed record has no hero list until loading fills one in, and this test does
    // not load. Both look-ups give null and each logs an error, so callers must check the result.
    EXPECT_EQ(Util::GetCurrentHeroGameData(), nullptr);
    EXPECT_EQ(Util::GetHeroGameData(Hero::Voltclad), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

TEST_F(UtilTest, MaxLevelUnlockedCountsLevelRecords) {
    HeroGameData h;
    EXPECT_EQ(Util::GetMaxLevelUnlocked(&h), 1);  // absent list
    h.ListLevelData.emplace();
    EXPECT_EQ(Util::GetMaxLevelUnlocked(&h), 0);  // empty list
    // The answer is the number of entries. What they hold is not looked at: five blank level
    // records give 5.
    h.ListLevelData = std::vector<LevelData>(5);
    EXPECT_EQ(Util::GetMaxLevelUnlocked(&h), 5);

    // Without a record: the selected hero's.
    HeroGameData volt;
    volt.Hero = Hero::Voltclad;
    volt.ListLevelData = std::vector<LevelData>(3);
    GlobalVariable::GameData.ListHeroGameData = std::vector<HeroGameData>{h, volt};
    // Duskhand is selected by default, so the answer comes from h and its five entries.
    EXPECT_EQ(Util::GetMaxLevelUnlocked(), 5);
    GlobalVariable::GameData.SelectedHero = Hero::Voltclad;
    EXPECT_EQ(Util::GetMaxLevelUnlocked(), 3);

    engine::LogCapture log;
    // The list has no Loomstrider record, so the look-up yields null. The result is then 1, the
    // same as for an absent level list, but with an error logged.
    GlobalVariable::GameData.SelectedHero = Hero::Loomstrider;
    EXPECT_EQ(Util::GetMaxLevelUnlocked(), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "GetMaxLevelUnlocked"), 1);
}

TEST(UtilTables, CoinByStars) {
    // Stars outside 0 to 3 earn nothing and are not pulled to the nearest valid value: 4 stars
    // give 0, not the 50 of 3 stars.
    const std::pair<int, int> cases[] = {{-1, 0}, {0, 10}, {1, 20}, {2, 30}, {3, 50}, {4, 0}, {100, 0}};
    for (auto [stars, coins] : cases) EXPECT_EQ(Util::GetCoinByStars(stars), coins) << stars;
}

TEST(UtilTables, ScreenAspectRatio) {
    struct Case {
        int width, height;
        ScreenAspectRatio expected;
    };
    // The shape is height divided by width, matched within 0.01. So 2340 by 1080 is 2.167, or 19.5
    // to 9, while 2316 gives 2.144, or 19.3 to 9; these two lie about 0.022 apart, so their ranges
    // do not overlap. 3200 by 1440 is 2.222 and near no entry. Landscape and square screens match
    // nothing, and a zero on either side gives None.
    const Case cases[] = {
        {1080, 1920, ScreenAspectRatio::AR16By9},       {720, 1280, ScreenAspectRatio::AR16By9},
        {1080, 2160, ScreenAspectRatio::AR18By9},       {1080, 2340, ScreenAspectRatio::AR19Point5By9},
        {1080, 2316, ScreenAspectRatio::AR19Point3By9}, {1080, 2520, ScreenAspectRatio::AR21By9},
        {1600, 2560, ScreenAspectRatio::AR16By10},      {1536, 2048, ScreenAspectRatio::AR4By3},
        {1000, 1500, ScreenAspectRatio::AR3By2},        {1440, 3200, ScreenAspectRatio::None},
        {1920, 1080, ScreenAspectRatio::None},          {1000, 1000, ScreenAspectRatio::None},
        // At the 0.01 bound: inside in single precision, though 1.61 - 1.6 exceeds 0.01 in double.
        {1000, 1610, ScreenAspectRatio::AR16By10},      {1000, 1590, ScreenAspectRatio::AR16By10},
        {100, 151, ScreenAspectRatio::AR3By2},          {1000, 1611, ScreenAspectRatio::None},
        {0, 1920, ScreenAspectRatio::None},             {1080, 0, ScreenAspectRatio::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Util::GetScreenAspectRatio(c.width, c.height), c.expected) << c.width << " x " << c.height;
}

TEST(UtilTables, ScreenAspectRatioReadsTheScreen) {
    // The screen size is process-wide and no fixture restores it, so it is saved here and set back
    // at the end.
    const int w = engine::Screen::width(), h = engine::Screen::height();
    engine::Screen::SetSize(1080, 2160);
    engine::LogCapture log;
    // 2160 by 1080 is exactly 2, the same as 18 to 9.
    EXPECT_EQ(Util::GetScreenAspectRatio(), ScreenAspectRatio::AR18By9);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Log);
    EXPECT_EQ(log.lines()[0].text, "width=1080, height=2160");
    engine::Screen::SetSize(w, h);
}

TEST(UtilTables, LevelLogInfo) {
    struct Case {
        const char* type;
        Hero hero;
        int level;
        const char* expected;
    };
    // The level is padded with zeros to at least three digits and never cut: 7 becomes 007, 99
    // becomes 099 and 1234 stays whole.
    const Case cases[] = {
        {"Start", Hero::Duskhand, 7, "Start_Duskhand_Level_007"},
        {"Win", Hero::Voltclad, 12, "Win_Voltclad_Level_012"},
        {"Lose", Hero::Voltclad, 30, "Lose_Voltclad_Level_030"},
        {"Start", Hero::Loomstrider, 9, "Start_Loomstrider_Level_009"},
        {"Start", Hero::Duskhand, 10, "Start_Duskhand_Level_010"},
        {"Start", Hero::Duskhand, 99, "Start_Duskhand_Level_099"},
        {"Start", Hero::Duskhand, 100, "Start_Duskhand_Level_100"},
        {"Start", Hero::Duskhand, 1234, "Start_Duskhand_Level_1234"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the first captured line belongs to this call. The text
        // returned is also the text logged.
        engine::LogCapture log;
        EXPECT_EQ(Util::GetLevelLogInfo(c.type, c.hero, c.level), c.expected);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Log);
        EXPECT_EQ(log.lines()[0].text, c.expected);
    }
}

// --- Reading a stored record that is not quite right ---

TEST_F(UtilTest, MissingFieldsTakeDefaultsSilently) {
    engine::LogCapture log;
    LoadFrom(json{{"Coins", 5}, {"ListHeroGameData", json::array({json{{"Hero", 0}}})}});
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    GameData expected;
    expected.Coins = 5;
    // A listed Duskhand counts as present, so no default record is appended. Its missing fields
    // take the values of a freshly constructed record, not those of the default Duskhand.
    expected.ListHeroGameData = std::vector<HeroGameData>{HeroGameData()};
    EXPECT_EQ(GlobalVariable::GameData, expected);
}

TEST_F(UtilTest, WrongTypesTakeDefaultsWithOneErrorEach) {
    json j = SavedRecord();
    j["Coins"] = "lots";
    // A number is not taken as a truth value, not even 1.
    j["MusicEnable"] = 1;
    j["FirstTouchDateTime"] = "yesterday";
    // A fraction is refused and not cut down to 4, so the slot count below is the default 3.
    j["SniperRifleSlot"] = 4.5;
    j["ListHeroGameData"][0]["CurrentSkinId"] = nullptr;
    // An object where a list belongs makes the whole field unreadable, unlike a list with a few
    // bad items, which loses just those.
    j["ListHeroGameData"][0]["UnlockedSkins"] = json{{"a", 1}};
    j["ListHeroGameData"][0]["CurrentLevelId"] = 5000000000LL;  // beyond 32 bits
    engine::LogCapture log;
    LoadFrom(j);

    const GameData& d = GlobalVariable::GameData;
    EXPECT_EQ(d.Coins, 2000);
    EXPECT_EQ(d.SniperRifleSlot, 3);
    EXPECT_TRUE(d.MusicEnable);
    EXPECT_TRUE(d.FirstTouchDateTime.IsMinValue());
    ASSERT_EQ(d.ListHeroGameData->size(), 1u);
    const HeroGameData& h = d.ListHeroGameData->front();
    EXPECT_EQ(h.CurrentSkinId, 0);
    EXPECT_EQ(h.CurrentLevelId, 1);
    // The unreadable list ends up absent. It becomes neither an empty list nor the single skin 0
    // of the default Duskhand record.
    EXPECT_FALSE(h.UnlockedSkins.has_value());
    EXPECT_TRUE(h.IsUnlock);  // the readable fields beside them are kept

    // One error for each of the seven spoiled fields. The search texts below include the quotation
    // marks, so a path must match in full, with the list index for fields of a hero.
    EXPECT_EQ(log.Count(LogLevel::Error), 7);
    for (const char* field : {"\"Coins\"", "\"MusicEnable\"", "\"FirstTouchDateTime\"", "\"SniperRifleSlot\"",
                              "\"ListHeroGameData[0].CurrentSkinId\"", "\"ListHeroGameData[0].UnlockedSkins\"",
                              "\"ListHeroGameData[0].CurrentLevelId\""})
        EXPECT_EQ(log.Count(LogLevel::Error, field), 1) << field;
}

TEST_F(UtilTest, UnreadableListItemsAreDroppedWithAnError) {
    json j = SavedRecord();
    // The good items close up to 0 and 3, while the error gives the position in the stored list,
    // which is 1.
    j["ListHeroGameData"][0]["UnlockedSkins"] = json::array({0, "two", 3});
    j["ListHeroGameData"][0]["ListLevelData"] = json::array({json{{"Id", 1}, {"Stars", 2}}, 7});
    // The string becomes entry 1 of the hero list and is dropped whole. The valid Duskhand at
    // entry 0 remains, so no default record is added.
    j["ListHeroGameData"].push_back("hero");
    engine::LogCapture log;
    LoadFrom(j);
    const auto& list = *GlobalVariable::GameData.ListHeroGameData;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].UnlockedSkins, (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(list[0].ListLevelData, (std::vector<LevelData>{{1, 2}}));
    EXPECT_EQ(log.Count(LogLevel::Error), 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "ListHeroGameData[0].UnlockedSkins[1]"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "ListHeroGameData[0].ListLevelData[1]"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "ListHeroGameData[1]"), 1);
}

TEST_F(UtilTest, UnknownHeroFallsBackToDuskhand) {
    json j = SavedRecord();
    // Neither 7 nor the -1 below belongs to a hero. Each is reported and read as Duskhand.
    j["SelectedHero"] = 7;
    j["ListHeroGameData"].push_back(json{{"Hero", -1}, {"CurrentLevelId", 9}});
    engine::LogCapture log;
    LoadFrom(j);
    EXPECT_EQ(GlobalVariable::GameData.SelectedHero, Hero::Duskhand);
    ASSERT_EQ(GlobalVariable::GameData.ListHeroGameData->size(), 2u);
    EXPECT_EQ(GlobalVariable::GameData.ListHeroGameData->at(1).Hero, Hero::Duskhand);
    // Only the hero was replaced. The entry stays in the list and keeps its level 9, so there are
    // now two Duskhand records.
    EXPECT_EQ(GlobalVariable::GameData.ListHeroGameData->at(1).CurrentLevelId, 9);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"SelectedHero\""), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "\"ListHeroGameData[1].Hero\""), 1);
    // The record found for the selected hero is still the first one.
    EXPECT_EQ(Util::GetCurrentHeroGameData()->CurrentLevelId, 4);
}

TEST_F(UtilTest, RecordWithoutDuskhandGetsTheDefaultOneAppended) {
    // A valid record for another hero. It has to stay at the front while the missing Duskhand is
    // added after it.
    const json voltclad{{"Hero", 1}, {"IsUnlock", true}, {"CurrentLevelId", 6}};
    struct Case {
        const char* name;
        std::optional<json> list;  // nothing: the field is missing
        size_t kept;
    };
    const Case cases[] = {
        {"missing", std::nullopt, 0},
        {"null", json(nullptr), 0},
        {"empty", json::array(), 0},
        {"not a list", json("x"), 0},
        {"only Voltclad", json::array({voltclad}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json j{{"Coins", 77}, {"SelectedHero", 1}};
        // An empty optional leaves the field out, which differs from the "null" case, where the
        // field is there and holds a JSON null.
        if (c.list) j["ListHeroGameData"] = *c.list;
        engine::LogCapture log;
        LoadFrom(j);
        const GameData& d = GlobalVariable::GameData;
        EXPECT_EQ(d.Coins, 77);
        // The selection stays Voltclad even in the cases where the list has no Voltclad record, so
        // a look-up for the selected hero can still find nothing.
        EXPECT_EQ(d.SelectedHero, Hero::Voltclad);
        ASSERT_TRUE(d.ListHeroGameData.has_value());
        ASSERT_EQ(d.ListHeroGameData->size(), c.kept + 1);
        if (c.kept) {
            EXPECT_EQ(d.ListHeroGameData->front().CurrentLevelId, 6);
        }
        // Added at the back, so records that were already there keep their positions.
        ExpectDefaultDuskhand(d.ListHeroGameData->back());
        // Counts just the messages that name Duskhand, since a list of the wrong type may be
        // reported separately.
        EXPECT_EQ(log.Count(LogLevel::Error, "Duskhand"), 1);

        // Kept in memory only; the next save writes it.
        EXPECT_EQ(Stored(), j);
        Util::SaveGameData();
        EXPECT_EQ(Stored().at("ListHeroGameData").size(), c.kept + 1);
    }
}

TEST_F(UtilTest, DamagedFileGivesDefaultRecordAndIsKeptAside) {
    const std::string garbage = "{\"Coins\": 99, oops";
    {
        // Written past SaveStore, which takes JSON values and could not store broken text. The
        // temporary stream closes at the end of the statement, so the file is complete before the
        // load.
        std::ofstream(StorePath()) << garbage;
    }
    engine::LogCapture log;
    Util::LoadGameData();
    EXPECT_EQ(log.Count(LogLevel::Log, "Init gameData"), 1);
    EXPECT_FALSE(log.Contains("Load gameData"));
    EXPECT_GE(log.Count(LogLevel::Error), 1);
    // A damaged file ends in the same record as a first start with an empty store.
    EXPECT_EQ(GlobalVariable::GameData, Util::CreateDefaultGameData());

    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        // Whatever follows the prefix is left open.
        if (name.rfind("gameData.json.damaged-", 0) != 0) continue;
        ++aside;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        // The copy set aside holds the original text unchanged, so the player's data can still be
        // examined.
        EXPECT_EQ(text.str(), garbage);
    }
    EXPECT_EQ(aside, 1);
    // The damaged file was moved and not copied, so the next load would find nothing stored and
    // not meet the same damage again.
    EXPECT_FALSE(fs::exists(StorePath()));

    Util::SaveGameData();  // the next save writes a good file again
    EXPECT_EQ(Stored().at("Coins"), 2000);
}

}  // namespace
