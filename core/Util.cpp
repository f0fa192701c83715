/*
 * Most helpers here work on the one in-memory record GlobalVariable::GameData, which LoadGameData
 * fills and SaveGameData writes out under the same key. The coin and slot changes touch that
 * memory and raise an event, so they outlast the session once a SaveGameData follows. The hero
 * lookups hand out pointers into the record's own list, so a write through them lands in what the
 * next save stores. Star payout, screen class and level name do not touch the record and work
 * before any load.
 */
#include "core/Util.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameDataJson.h"
#include "core/GlobalEvent.h"
#include "core/GlobalVariable.h"
#include "engine/base/Log.h"
#include "engine/device/Screen.h"
#include "engine/storage/SaveStore.h"

namespace Utils {
namespace {

// Counts cannot wrap around (a signed overflow in C++ is undefined): they stop at the 32-bit limits.
int32_t AddClamped(int32_t current, int32_t value, const char* what) {
    // One operand is widened before the addition, so the sum itself is done in 64 bits; casting
    // the result would come too late. 2147483000 + 1000 gives 2147484000, which is above the limit
    // and comes back as 2147483647.
    const int64_t sum = static_cast<int64_t>(current) + value;
    const int64_t lo = std::numeric_limits<int32_t>::min();
    const int64_t hi = std::numeric_limits<int32_t>::max();
    if (sum < lo || sum > hi) {
        engine::LogError(std::string("Util: ") + what + " would leave the 32-bit range; kept at its limit");
        return static_cast<int32_t>(std::clamp(sum, lo, hi));
    }
    return static_cast<int32_t>(sum);
}

// An absent list and a list without the hero give the same answer, so LoadGameData has to tell
// them apart before it appends.
bool HasHeroRecord(const GameData& data, ::Hero hero) {
    if (!data.ListHeroGameData) return false;
    return std::any_of(data.ListHeroGameData->begin(), data.ListHeroGameData->end(),
                       [hero](const HeroGameData& h) { return h.Hero == hero; });
}

}  // namespace

GameData Util::CreateDefaultGameData() {
    GameData data;
    data.ListHeroGameData = std::vector<HeroGameData>{CreateDefaultHeroGameData()};
    return data;
}

HeroGameData Util::CreateDefaultHeroGameData() {
    HeroGameData hero;
    // The same hero that LoadGameData looks for in a stored record, so a fresh record already
    // meets that check.
    hero.Hero = ::Hero::Duskhand;
    hero.IsUnlock = true;
    hero.CurrentSkinId = 0;
    hero.CurrentLevelId = 1;
    // Holds the id set as CurrentSkinId, so the hero starts with a skin it owns.
    hero.UnlockedSkins = std::vector<int32_t>{0};
    return hero;
}

// Both branches replace the global record whole, so a pointer got earlier from GetHeroGameData
// must not be used after a load.
void Util::LoadGameData() {
    nlohmann::json stored;
    // A damaged file is moved aside and reported by the store; it then counts as absent.
    if (engine::SaveStore::Has(GameDataKey) && engine::SaveStore::Load(GameDataKey, stored)) {
        engine::Log("Load gameData");
        GameData data = GameDataJson::FromJson(stored);
        // Much of the game assumes the first hero's record exists; put it back rather than fail later.
        if (!HasHeroRecord(data, ::Hero::Duskhand)) {
            engine::LogError("gameData: no Duskhand hero record; the default one was added");
            // Appending through an absent list would be undefined; a list that is present but
            // empty goes straight to the append.
            if (!data.ListHeroGameData) data.ListHeroGameData.emplace();
            data.ListHeroGameData->push_back(CreateDefaultHeroGameData());
        }
        GlobalVariable::GameData = std::move(data);
    } else {
        engine::Log("Init gameData");
        GlobalVariable::GameData = CreateDefaultGameData();
    }
}

void Util::SaveGameData() {
    engine::Log("Save game data");
    // On failure the store reports it and keeps what it held before.
    engine::SaveStore::Save(GameDataKey, GameDataJson::ToJson(GlobalVariable::GameData));
}

void Util::UpdateCoinsValue(int32_t value) {
    // The only bounds are the 32-bit ones: 30 coins and a value of -50 give -20, so a caller that
    // must not overdraw checks the balance first.
    GlobalVariable::GameData.Coins = AddClamped(GlobalVariable::GameData.Coins, value, "Coins");
    // Raised after the assignment, so a listener that reads the record sees the new total. It is
    // raised for a value of 0 too.
    GlobalEvent::OnCoinsChangeInvoke();
}

void Util::UpdateSniperRifleSlotValue(int32_t value) {
    GlobalVariable::GameData.SniperRifleSlot =
        AddClamped(GlobalVariable::GameData.SniperRifleSlot, value, "SniperRifleSlot");
    GlobalEvent::OnSniperRifleSlotChangeInvoke();
}

HeroGameData* Util::GetCurrentHeroGameData() { return GetHeroGameData(GlobalVariable::GameData.SelectedHero); }

HeroGameData* Util::GetHeroGameData(::Hero hero) {
    // Must stay a reference: with a copy, the returned pointer would dangle and writes would miss
    // the record.
    auto& list = GlobalVariable::GameData.ListHeroGameData;
    if (!list) {
        engine::LogError("Util.GetHeroGameData: ListHeroGameData is absent");
        return nullptr;
    }
    for (HeroGameData& h : *list)
        if (h.Hero == hero) return &h;
    return nullptr;
}

int32_t Util::GetMaxLevelUnlocked(const HeroGameData* heroGameData) {
    // A null argument means the selected hero, even when the null came from a failed
    // GetHeroGameData. Passing that result on unchecked yields another hero's count.
    const HeroGameData* hero = heroGameData ? heroGameData : GetCurrentHeroGameData();
    if (!hero) {
        // Counted as a hero with nothing recorded yet.
        engine::LogError("Util.GetMaxLevelUnlocked: the selected hero has no record");
        return 1;
    }
    if (!hero->ListLevelData) return 1;
    // A list that is present but empty gives 0, while an absent one gives 1 above.
    return static_cast<int32_t>(hero->ListLevelData->size());
}

int32_t Util::GetCoinByStars(int32_t star) {
    switch (star) {
        case 0: return 10;
        case 1: return 20;
        case 2: return 30;
        case 3: return 50;
        default: return 0;
    }
}

ScreenAspectRatio Util::GetScreenAspectRatio() {
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    engine::Log("width=" + std::to_string(width) + ", height=" + std::to_string(height));
    return GetScreenAspectRatio(width, height);
}

ScreenAspectRatio Util::GetScreenAspectRatio(int width, int height) {
    if (width <= 0 || height <= 0) return ScreenAspectRatio::None;
    struct Reference {
        float ratio;
        ScreenAspectRatio result;
    };
    // Tested in this order; the first within 0.01 wins. All in single precision.
    static const Reference kReferences[] = {
        {16.0f / 9.0f, ScreenAspectRatio::AR16By9},       {2.0f, ScreenAspectRatio::AR18By9},
        {19.5f / 9.0f, ScreenAspectRatio::AR19Point5By9}, {19.3f / 9.0f, ScreenAspectRatio::AR19Point3By9},
        {21.0f / 9.0f, ScreenAspectRatio::AR21By9},       {1.6f, ScreenAspectRatio::AR16By10},
        {4.0f / 3.0f, ScreenAspectRatio::AR4By3},         {1.5f, ScreenAspectRatio::AR3By2},
    };
    // Height over width, so the table describes portrait screens: 1080 x 1920 gives 1.778 and
    // matches 16:9, while 1920 x 1080 gives 0.5625 and ends as None.
    const float r = static_cast<float>(height) / static_cast<float>(width);
    // The closest two references, 19.5:9 (2.167) and 19.3:9 (2.144), are about 0.022 apart, so no
    // ratio is within 0.01 of both. A new entry nearer than 0.02 to another would make the order
    // matter.
    for (const Reference& ref : kReferences)
        if (std::fabs(r - ref.ratio) <= 0.01f) return ref.result;
    return ScreenAspectRatio::None;
}

std::string Util::GetLevelLogInfo(std::string_view type, ::Hero hero, int32_t level) {
    // 7 becomes 007, 42 becomes 042 and 100 stays as it is. A negative level takes the first
    // branch too, so -3 gives 00-3.
    const char* pad = level <= 9 ? "00" : level <= 99 ? "0" : "";
    std::string name = std::string(type) + "_" + ToString(hero) + "_Level_" + pad + std::to_string(level);
    engine::Log(name);
    return name;
}

}  // namespace Utils
