/*
 * Pairs each enumeration with a constexpr table of its values and names, which three small
 * templates search from front to back. The ToString, IsDefined and Parse functions only choose the
 * right table. A value left out of its table therefore still compiles, but prints as a number,
 * counts as undefined and can't be parsed. Adding a value means changing the enum, its table and
 * the table's size together.
 */
#pragma once
// The game's shared enumerations, with their numbers fixed (they are saved and used as data keys), and
// their value names as text (level folders, analytics names, animator parameters, data keys).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The underlying type is fixed, so any 32-bit number read from data can be cast to a Hero, named
// or not; IsDefined tells the two apart. New values need new numbers, because changing an old one
// would alter the meaning of stored data.
enum class Hero : int32_t {
    Duskhand = 0,
    Voltclad = 1,
    Loomstrider = 2,
};

// Runs from 0 to 8 without gaps. The numbers overlap those of Hero and Civilian, so a bare number
// means nothing without knowing its enumeration.
enum class Villain : int32_t {
    Grinmask = 0,
    Pikette = 1,
    Dunevar = 2,
    Halvard = 3,
    Gravemor = 4,
    Brandeus = 5,
    ZombieBoy = 6,
    Swinewight = 7,
    Foundrex = 8,
};

// Runs from 0 to 9 without gaps.
enum class Civilian : int32_t {
    Girl = 0,
    Palewick = 1,
    Ostrel = 2,
    Fennimo = 3,
    Lirrap = 4,
    Torvey = 5,
    Wendalo = 6,
    Zembra = 7,
    Quillet = 8,
    Lenshead = 9,
};

// Each name is also, letter for letter, an animator's boolean parameter.
enum class CharacterAnimation : int32_t {
    // Zero, so a value-initialized CharacterAnimation is the idle one.
    IsIdle = 0,
    IsHappy = 1,
    IsDance = 2,
    IsThrow = 3,
    IsAim = 4,
    IsAngry = 5,
    IsDead = 6,
    IsLookAround = 7,
    IsScare = 8,
    IsLaugh = 9,
    IsCry = 10,
    IsHopeless = 11,
    IsCool = 12,
    IsShoot = 13,
    IsShock = 14,
};

// Grouped by hundreds (interface, disc hero, figures, blocks, rocket); the numbers between groups name
// no sound.
enum class Sfx : int32_t {
    // The values reach 422 for only 28 sounds, so they can't serve as indexes into a packed array.
    Click = 0,
    Pop = 1,
    Win = 2,
    Lose = 3,
    Buy = 4,
    SniperLoad = 5,
    SniperShoot = 6,
    // Start of the second group. Numbers 7 to 99 are free, and IsDefined is false for them.
    DuskhandThrow = 100,
    HookdiscHitMetal = 101,
    HookdiscHitImpaling = 102,
    HookdiscEquip = 103,
    HookdiscPrepare = 104,
    HookdiscHitWall = 105,
    HookdiscHitCharacter = 106,
    CharacterDie = 200,
    CharacterHitGround = 201,
    CharacterFemaleDie = 202,
    CharacterScare = 203,
    CharacterFemaleScare = 204,
    HeroAngry = 205,
    HeroHappy = 206,
    EnemyHappy = 207,
    EnemyFemaleHappy = 208,
    TntExplosion = 300,
    WoodBreak = 301,
    // The rocket group starts at 420, not 400; a new sound must avoid the numbers already taken
    // here.
    RocketExplosion = 420,
    RocketLaunch = 421,
    RocketPrepare = 422,
};

// The screen's height-to-width class.
enum class ScreenAspectRatio : int32_t {
    // Zero, so a value-initialized ScreenAspectRatio reads as None and not as a real class.
    None = 0,
    AR16By9 = 1,
    AR18By9 = 2,
    // The numbers don't follow the size of the ratio: 19.5 by 9 is 3, the slightly shorter 19.3 by
    // 9 is 4, and 16 by 10, shorter still, is 6. Compare for equality, not with less or greater.
    AR19Point5By9 = 3,
    AR19Point3By9 = 4,
    AR21By9 = 5,
    AR16By10 = 6,
    AR4By3 = 7,
    AR3By2 = 8,
};

namespace EnumNames {

// N must equal the number of entries. Too small doesn't compile; too large leaves extra pairs with
// value 0 and an empty name, which Find would return for an empty text.
template <class E, size_t N>
using Table = std::array<std::pair<E, std::string_view>, N>;

// The outer braces are for std::array and the inner ones for the plain array within it. Being
// inline, each table is one object shared by all files that include this header.
inline constexpr Table<Hero, 3> kHero{{
    {Hero::Duskhand, "Duskhand"},
    {Hero::Voltclad, "Voltclad"},
    {Hero::Loomstrider, "Loomstrider"},
}};

inline constexpr Table<Villain, 9> kVillain{{
    {Villain::Grinmask, "Grinmask"},
    {Villain::Pikette, "Pikette"},
    {Villain::Dunevar, "Dunevar"},
    {Villain::Halvard, "Halvard"},
    {Villain::Gravemor, "Gravemor"},
    {Villain::Brandeus, "Brandeus"},
    {Villain::ZombieBoy, "ZombieBoy"},
    {Villain::Swinewight, "Swinewight"},
    {Villain::Foundrex, "Foundrex"},
}};

inline constexpr Table<Civilian, 10> kCivilian{{
    {Civilian::Girl, "Girl"},
    {Civilian::Palewick, "Palewick"},
    {Civilian::Ostrel, "Ostrel"},
    {Civilian::Fennimo, "Fennimo"},
    {Civilian::Lirrap, "Lirrap"},
    {Civilian::Torvey, "Torvey"},
    {Civilian::Wendalo, "Wendalo"},
    {Civilian::Zembra, "Zembra"},
    {Civilian::Quillet, "Quillet"},
    {Civilian::Lenshead, "Lenshead"},
}};

// The text is what has to match the animator's parameter, so a rename here must be made in the
// animator too.
inline constexpr Table<CharacterAnimation, 15> kCharacterAnimation{{
    {CharacterAnimation::IsIdle, "IsIdle"},
    {CharacterAnimation::IsHappy, "IsHappy"},
    {CharacterAnimation::IsDance, "IsDance"},
    {CharacterAnimation::IsThrow, "IsThrow"},
    {CharacterAnimation::IsAim, "IsAim"},
    {CharacterAnimation::IsAngry, "IsAngry"},
    {CharacterAnimation::IsDead, "IsDead"},
    {CharacterAnimation::IsLookAround, "IsLookAround"},
    {CharacterAnimation::IsScare, "IsScare"},
    {CharacterAnimation::IsLaugh, "IsLaugh"},
    {CharacterAnimation::IsCry, "IsCry"},
    {CharacterAnimation::IsHopeless, "IsHopeless"},
    {CharacterAnimation::IsCool, "IsCool"},
    {CharacterAnimation::IsShoot, "IsShoot"},
    {CharacterAnimation::IsShock, "IsShock"},
}};

// The table follows the groups of the enum, but the searches don't rely on the order.
inline constexpr Table<Sfx, 28> kSfx{{
    {Sfx::Click, "Click"},
    {Sfx::Pop, "Pop"},
    {Sfx::Win, "Win"},
    {Sfx::Lose, "Lose"},
    {Sfx::Buy, "Buy"},
    {Sfx::SniperLoad, "SniperLoad"},
    {Sfx::SniperShoot, "SniperShoot"},
    {Sfx::DuskhandThrow, "DuskhandThrow"},
    {Sfx::HookdiscHitMetal, "HookdiscHitMetal"},
    {Sfx::HookdiscHitImpaling, "HookdiscHitImpaling"},
    {Sfx::HookdiscEquip, "HookdiscEquip"},
    {Sfx::HookdiscPrepare, "HookdiscPrepare"},
    {Sfx::HookdiscHitWall, "HookdiscHitWall"},
    {Sfx::HookdiscHitCharacter, "HookdiscHitCharacter"},
    {Sfx::CharacterDie, "CharacterDie"},
    {Sfx::CharacterHitGround, "CharacterHitGround"},
    {Sfx::CharacterFemaleDie, "CharacterFemaleDie"},
    {Sfx::CharacterScare, "CharacterScare"},
    {Sfx::CharacterFemaleScare, "CharacterFemaleScare"},
    {Sfx::HeroAngry, "HeroAngry"},
    {Sfx::HeroHappy, "HeroHappy"},
    {Sfx::EnemyHappy, "EnemyHappy"},
    {Sfx::EnemyFemaleHappy, "EnemyFemaleHappy"},
    {Sfx::TntExplosion, "TntExplosion"},
    {Sfx::WoodBreak, "WoodBreak"},
    {Sfx::RocketExplosion, "RocketExplosion"},
    {Sfx::RocketLaunch, "RocketLaunch"},
    {Sfx::RocketPrepare, "RocketPrepare"},
}};

inline constexpr Table<ScreenAspectRatio, 9> kScreenAspectRatio{{
    {ScreenAspectRatio::None, "None"},
    {ScreenAspectRatio::AR16By9, "AR16By9"},
    {ScreenAspectRatio::AR18By9, "AR18By9"},
    {ScreenAspectRatio::AR19Point5By9, "AR19Point5By9"},
    {ScreenAspectRatio::AR19Point3By9, "AR19Point3By9"},
    {ScreenAspectRatio::AR21By9, "AR21By9"},
    {ScreenAspectRatio::AR16By10, "AR16By10"},
    {ScreenAspectRatio::AR4By3, "AR4By3"},
    {ScreenAspectRatio::AR3By2, "AR3By2"},
}};

// Compares with each entry rather than with a lowest and highest value, so it also works for Sfx,
// whose numbers have gaps.
template <class E, size_t N>
constexpr bool Contains(const Table<E, N>& table, E value) {
    for (const auto& [v, name] : table)
        if (v == value) return true;
    return false;
}

// A value outside the enumeration is written as its number, so it still shows up readably in a log.
template <class E, size_t N>
std::string Name(const Table<E, N>& table, E value) {
    // The view is copied into a string, so the caller owns the result.
    for (const auto& [v, name] : table)
        if (v == value) return std::string(name);
    // A scoped enumeration doesn't convert to a number by itself, hence the cast. A value of 7
    // cast to Sfx gives "7".
    return std::to_string(static_cast<int32_t>(value));
}

// Exact, case-sensitive match of a value name.
template <class E, size_t N>
constexpr std::optional<E> Find(const Table<E, N>& table, std::string_view text) {
    // Names are unique within a table, so the first match is the only one. "Duskhand" is found in
    // kHero, "duskhand" isn't.
    for (const auto& [v, name] : table)
        if (name == text) return v;
    return std::nullopt;
}

}  // namespace EnumNames

// Returns a string and not a view, because the number written for an unnamed value has to be built
// on the spot.
inline std::string ToString(Hero v) { return EnumNames::Name(EnumNames::kHero, v); }
inline std::string ToString(Villain v) { return EnumNames::Name(EnumNames::kVillain, v); }
inline std::string ToString(Civilian v) { return EnumNames::Name(EnumNames::kCivilian, v); }
inline std::string ToString(CharacterAnimation v) { return EnumNames::Name(EnumNames::kCharacterAnimation, v); }
inline std::string ToString(Sfx v) { return EnumNames::Name(EnumNames::kSfx, v); }
inline std::string ToString(ScreenAspectRatio v) { return EnumNames::Name(EnumNames::kScreenAspectRatio, v); }

// Whether the value is one of the enumeration's named values.
constexpr bool IsDefined(Hero v) { return EnumNames::Contains(EnumNames::kHero, v); }
constexpr bool IsDefined(Villain v) { return EnumNames::Contains(EnumNames::kVillain, v); }
constexpr bool IsDefined(Civilian v) { return EnumNames::Contains(EnumNames::kCivilian, v); }
constexpr bool IsDefined(CharacterAnimation v) { return EnumNames::Contains(EnumNames::kCharacterAnimation, v); }
// Click to SniperShoot are 0 to 6, so 7 gives false although larger values such as 100 are
// defined.
constexpr bool IsDefined(Sfx v) { return EnumNames::Contains(EnumNames::kSfx, v); }
constexpr bool IsDefined(ScreenAspectRatio v) { return EnumNames::Contains(EnumNames::kScreenAspectRatio, v); }

// Undoes ToString for named values: "Voltclad" gives Hero::Voltclad. The number that ToString
// writes for an unnamed value isn't read back and gives nothing.
constexpr std::optional<Hero> ParseHero(std::string_view name) { return EnumNames::Find(EnumNames::kHero, name); }
constexpr std::optional<Villain> ParseVillain(std::string_view name) {
    return EnumNames::Find(EnumNames::kVillain, name);
}
constexpr std::optional<Civilian> ParseCivilian(std::string_view name) {
    return EnumNames::Find(EnumNames::kCivilian, name);
}
constexpr std::optional<CharacterAnimation> ParseCharacterAnimation(std::string_view name) {
    return EnumNames::Find(EnumNames::kCharacterAnimation, name);
}
// Takes only the name, so the text "100" gives nothing even though 100 is DuskhandThrow.
constexpr std::optional<Sfx> ParseSfx(std::string_view name) { return EnumNames::Find(EnumNames::kSfx, name); }
