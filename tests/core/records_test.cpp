// The saved records as constructed, the enumerations' numbers and names, the first-touch time and the
// global change events.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "core/DateTime.h"
#include "core/Enums.h"
#include "core/GameData.h"
#include "core/GlobalEvent.h"
#include "core/HeroGameData.h"
#include "core/LevelData.h"
#include "engine/base/Log.h"

namespace {

// Pins the values a new player starts with, so a changed default in GameData fails here.
TEST(Records, GameDataConstructedIsANewPlayerWithoutHeroList) {
    const GameData d;
    EXPECT_EQ(d.Coins, 2000);
    EXPECT_EQ(d.SniperRifleSlot, 3);
    EXPECT_FALSE(d.DisableAds);
    EXPECT_TRUE(d.FirstTouchDateTime.IsMinValue());
    EXPECT_EQ(d.SelectedHero, Hero::Duskhand);
    EXPECT_FALSE(d.ListHeroGameData.has_value());  // absent, not empty
    EXPECT_TRUE(d.MusicEnable);
    EXPECT_TRUE(d.SoundEnable);
    EXPECT_TRUE(d.VibrateEnable);
    EXPECT_TRUE(d.BloodEffectEnable);
    EXPECT_FALSE(d.ShowNewHeroUnlocked);
    EXPECT_FALSE(d.ShowContinueHero);
    EXPECT_FALSE(d.HighlightNextHeroPreviewButton);
}

// Level numbering for a hero starts at 1, while a bare LevelData has Id 0. Both lists are
// optionals without a value, which is not the same as empty lists.
TEST(Records, HeroAndLevelDataConstructed) {
    const HeroGameData h;
    EXPECT_EQ(h.Hero, Hero::Duskhand);
    EXPECT_FALSE(h.IsUnlock);
    EXPECT_EQ(h.CurrentSkinId, 0);
    EXPECT_EQ(h.CurrentLevelId, 1);
    EXPECT_FALSE(h.UnlockedSkins.has_value());
    EXPECT_FALSE(h.ListLevelData.has_value());

    const LevelData l;
    EXPECT_EQ(l.Id, 0);
    EXPECT_EQ(l.Stars, 0);
}

// Every name against its number, both ways: names are data (folders, animator parameters, sound keys).
template <class E, size_t N>
void ExpectNames(const std::pair<int, const char*> (&expected)[N], std::optional<E> (*parse)(std::string_view)) {
    // Checks only the listed pairs, so an enumerator added without a row here goes unnoticed,
    // except in Sfx, where SfxGapsNameNoSound scans the numbers around the known ones.
    for (const auto& [number, name] : expected) {
        const E value = static_cast<E>(number);
        EXPECT_TRUE(IsDefined(value)) << name;
        EXPECT_EQ(ToString(value), name) << number;
        // A null parse skips the way back from name to number, for an enumeration tested without a
        // parser.
        if (parse) {
            // An empty optional never equals a value, so a name that fails to parse fails this
            // check too.
            EXPECT_EQ(parse(name), value) << name;
        }
    }
}

// The numbers are written out rather than counted, so inserting or reordering enumerators shows up
// as a mismatch. The enumeration type is given explicitly, and the array length is deduced from
// each braced list.
TEST(Enums, NumbersAndNames) {
    ExpectNames<Hero>({{0, "Duskhand"}, {1, "Voltclad"}, {2, "Loomstrider"}}, ParseHero);
    ExpectNames<Villain>({{0, "Grinmask"}, {1, "Pikette"}, {2, "Dunevar"}, {3, "Halvard"}, {4, "Gravemor"},
                          {5, "Brandeus"}, {6, "ZombieBoy"}, {7, "Swinewight"}, {8, "Foundrex"}},
                         ParseVillain);
    ExpectNames<Civilian>({{0, "Girl"}, {1, "Palewick"}, {2, "Ostrel"}, {3, "Fennimo"}, {4, "Lirrap"},
                           {5, "Torvey"}, {6, "Wendalo"}, {7, "Zembra"}, {8, "Quillet"}, {9, "Lenshead"}},
                          ParseCivilian);
    ExpectNames<CharacterAnimation>({{0, "IsIdle"}, {1, "IsHappy"}, {2, "IsDance"}, {3, "IsThrow"}, {4, "IsAim"},
                                     {5, "IsAngry"}, {6, "IsDead"}, {7, "IsLookAround"}, {8, "IsScare"},
                                     {9, "IsLaugh"}, {10, "IsCry"}, {11, "IsHopeless"}, {12, "IsCool"},
                                     {13, "IsShoot"}, {14, "IsShock"}},
                                    ParseCharacterAnimation);
    // No parser is passed here, so these names are checked from number to name only.
    ExpectNames<ScreenAspectRatio>({{0, "None"}, {1, "AR16By9"}, {2, "AR18By9"}, {3, "AR19Point5By9"},
                                    {4, "AR19Point3By9"}, {5, "AR21By9"}, {6, "AR16By10"}, {7, "AR4By3"},
                                    {8, "AR3By2"}},
                                   nullptr);
    // Sfx is the one table here whose numbers are not consecutive: it jumps from 6 to 100, from
    // 106 to 200, from 208 to 300 and from 301 to 420.
    ExpectNames<Sfx>({{0, "Click"},
                      {1, "Pop"},
                      {2, "Win"},
                      {3, "Lose"},
                      {4, "Buy"},
                      {5, "SniperLoad"},
                      {6, "SniperShoot"},
                      {100, "DuskhandThrow"},
                      {101, "HookdiscHitMetal"},
                      {102, "HookdiscHitImpaling"},
                      {103, "HookdiscEquip"},
                      {104, "HookdiscPrepare"},
                      {105, "HookdiscHitWall"},
                      {106, "HookdiscHitCharacter"},
                      {200, "CharacterDie"},
                      {201, "CharacterHitGround"},
                      {202, "CharacterFemaleDie"},
                      {203, "CharacterScare"},
                      {204, "CharacterFemaleScare"},
                      {205, "HeroAngry"},
                      {206, "HeroHappy"},
                      {207, "EnemyHappy"},
                      {208, "EnemyFemaleHappy"},
                      {300, "TntExplosion"},
                      {301, "WoodBreak"},
                      {420, "RocketExplosion"},
                      {421, "RocketLaunch"},
                      {422, "RocketPrepare"}},
                     ParseSfx);
}

TEST(Enums, SfxGapsNameNoSound) {
    // Holds the same 28 numbers as the Sfx table above: 7 from 0, 7 from 100, 9 from 200 and 5
    // single ones. A new sound has to be added in both places.
    std::set<int> named;
    for (int n = 0; n <= 6; ++n) named.insert(n);
    for (int n = 100; n <= 106; ++n) named.insert(n);
    for (int n = 200; n <= 208; ++n) named.insert(n);
    named.insert({300, 301, 420, 421, 422});
    // Works both ways: a listed number must be defined and any other must not, including negative
    // ones and those past 422.
    for (int n = -5; n <= 1000; ++n) EXPECT_EQ(IsDefined(static_cast<Sfx>(n)), named.count(n) == 1) << n;
}

TEST(Enums, UnknownValuesAndNames) {
    EXPECT_FALSE(IsDefined(static_cast<Hero>(3)));
    EXPECT_FALSE(IsDefined(static_cast<Hero>(-1)));
    // A number without a name is written as its digits, so ToString still gives usable text for
    // it.
    EXPECT_EQ(ToString(static_cast<Hero>(7)), "7");
    EXPECT_EQ(ToString(static_cast<Sfx>(150)), "150");
    EXPECT_FALSE(ParseHero("duskhand").has_value());  // names are exact
    EXPECT_FALSE(ParseSfx("").has_value());
    // The "Is" prefix belongs to the name. The two lines after it show that a name from another
    // enumeration and a trailing space are refused as well.
    EXPECT_FALSE(ParseCharacterAnimation("Idle").has_value());
    EXPECT_FALSE(ParseVillain("Duskhand").has_value());
    EXPECT_FALSE(ParseCivilian("Girl ").has_value());
}

// A default-constructed DateTime equals the minimum, and the minimum survives being written and
// read back. One second later is already an ordinary time, so only that single value counts as the
// minimum.
TEST(DateTime, MinValueIsDistinguishableAndWrittenAsYearOne) {
    const DateTime min = DateTime::MinValue();
    EXPECT_TRUE(min.IsMinValue());
    EXPECT_EQ(min, DateTime());
    EXPECT_EQ(min.ToString(), "0001-01-01T00:00:00");
    EXPECT_EQ(DateTime::Parse("0001-01-01T00:00:00"), min);
    const auto oneSecond = DateTime::Parse("0001-01-01T00:00:01");
    ASSERT_TRUE(oneSecond);
    EXPECT_FALSE(oneSecond->IsMinValue());
    EXPECT_LT(min, *oneSecond);
}

TEST(DateTime, TextRoundTripsAndParts) {
    // The samples sit on calendar edges: leap days in 2024 and in 400, the day after the leap day
    // of 2000, the last second of year 9999 and the start of 1970.
    for (const char* text : {"2024-02-29T23:59:59", "1999-12-31T00:00:00", "2000-03-01T12:34:56",
                             "9999-12-31T23:59:59", "1970-01-01T00:00:00", "0400-02-29T06:07:08"}) {
        const auto t = DateTime::Parse(text);
        ASSERT_TRUE(t) << text;
        EXPECT_EQ(t->ToString(), text);
    }
    // The parts all differ, so two swapped fields would show in the text or in the getters.
    const auto t = DateTime::FromParts(2023, 7, 4, 18, 5, 9);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->ToString(), "2023-07-04T18:05:09");
    EXPECT_EQ(t->Year(), 2023);
    EXPECT_EQ(t->Month(), 7);
    EXPECT_EQ(t->Day(), 4);
    EXPECT_EQ(t->Hour(), 18);
    EXPECT_EQ(t->Minute(), 5);
    EXPECT_EQ(t->Second(), 9);
}

TEST(DateTime, Ordering) {
    // Only the year is smaller in a; its month, day, hour, minute and second are all larger. The
    // order therefore holds only if the year is compared first.
    const auto a = *DateTime::Parse("2023-12-31T23:59:59");
    const auto b = *DateTime::Parse("2024-01-01T00:00:00");
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    EXPECT_LE(a, a);
}

TEST(DateTime, RejectsOtherTextAndImpossibleDates) {
    // The first rows break the calendar or the clock: 2023 is no leap year, nor is 1900, which
    // divides by 100 but not by 400, and month 0, day 0, year 0, hour 24, minute 60 and second 60
    // do not exist. The rest break the form: a one-digit month, a space for the T, a zone suffix,
    // a fraction, a sign and letters. "+023" is as wide as a real year, so checking the length
    // alone would not catch it.
    for (const char* text : {"", "2023-02-29T00:00:00", "1900-02-29T00:00:00", "2023-04-31T00:00:00",
                             "2023-13-01T00:00:00", "2023-00-10T00:00:00", "2023-01-00T00:00:00",
                             "0000-01-01T00:00:00", "2023-01-01T24:00:00", "2023-01-01T00:60:00",
                             "2023-01-01T00:00:60", "2023-1-01T00:00:00", "2023-01-01 00:00:00",
                             "2023-01-01T00:00:00Z", "2023-01-01T00:00:00.5", "+023-01-01T00:00:00",
                             "abcd-ef-ghTij:kl:mn"}) {
        EXPECT_FALSE(DateTime::Parse(text).has_value()) << text;
    }
    // Year 10000 is one past the last year that fits four digits. Both calls leave out the time of
    // day.
    EXPECT_FALSE(DateTime::FromParts(10000, 1, 1).has_value());
    EXPECT_FALSE(DateTime::FromParts(2023, 2, 29).has_value());
}

TEST(DateTime, NowIsLocalTimeThatSurvivesText) {
    const DateTime now = DateTime::Now();
    EXPECT_FALSE(now.IsMinValue());
    EXPECT_GE(now.Year(), 2020);
    // The text carries whole seconds, so this equality also shows that Now holds no finer fraction
    // that would be lost.
    EXPECT_EQ(DateTime::Parse(now.ToString()), now);

    // A second reading of the clock through the C library serves as the reference; tm_year counts
    // from 1900, hence the addition below.
    const std::time_t raw = std::time(nullptr);
    std::tm local{};
    localtime_r(&raw, &local);
    EXPECT_EQ(now.Year(), local.tm_year + 1900);
    EXPECT_EQ(now.Hour(), local.tm_hour);  // local, not UTC (could flip only across an hour boundary)
}

// The events are static and outlive each test. Their subscribers capture a test's local variables
// by reference, so they are cleared afterwards; otherwise a later raise would call into variables
// that no longer exist.
class GlobalEventTest : public ::testing::Test {
protected:
    void TearDown() override {
        GlobalEvent::OnCoinsChange.Clear();
        GlobalEvent::OnSniperRifleSlotChange.Clear();
    }
};

TEST_F(GlobalEventTest, RaisingWithoutSubscriberDoesNothing) {
    // Captures log output so the test can show that raising an event with no subscribers writes
    // nothing.
    engine::LogCapture log;
    GlobalEvent::OnCoinsChangeInvoke();
    GlobalEvent::OnSniperRifleSlotChangeInvoke();
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GlobalEventTest, EachRaiserCallsOnlyItsOwnSubscribers) {
    int coins = 0, rifle = 0;
    // Two subscribers on one event must both run, so a single raise brings coins to 2. The rifle
    // event is subscribed through Subscribe instead of +=, which covers both ways of adding.
    GlobalEvent::OnCoinsChange += [&] { ++coins; };
    GlobalEvent::OnCoinsChange += [&] { ++coins; };
    GlobalEvent::OnSniperRifleSlotChange.Subscribe([&] { ++rifle; });
    GlobalEvent::OnCoinsChangeInvoke();
    EXPECT_EQ(coins, 2);
    EXPECT_EQ(rifle, 0);
    GlobalEvent::OnSniperRifleSlotChangeInvoke();
    // Coins must still be 2 here, which shows that the second raiser did not reach the first
    // event's subscribers.
    EXPECT_EQ(coins, 2);
    EXPECT_EQ(rifle, 1);
}

}  // namespace
