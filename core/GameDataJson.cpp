/*
 * Turns the game-data record into JSON and back. Writing nests: the record's overload calls
 * ListToJson, which calls the overload for the item type. Reading starts from a default record and
 * hands a reader each field to overwrite, so a bad value costs that one field or list item and the
 * rest still loads. A path such as ListHeroGameData[0].UnlockedSkins[2] is passed down through the
 * readers so that an error line can name the exact place. The key strings in ToJson and in the
 * readers must match, because a key that differs is read as a missing field, without an error
 * line.
 */
#include "core/GameDataJson.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/Json.h"
#include "engine/base/Log.h"

using nlohmann::json;

namespace {

template <class T>
json ListToJson(const std::optional<std::vector<T>>& list) {
    // Becomes JSON null, which ReadList treats like a missing field, so an absent list is absent
    // again after loading, while an empty one comes back empty.
    if (!list) return nullptr;
    json array = json::array();
    for (const T& item : *list) {
        // Plain integers go in directly; the record types need their own ToJson overload.
        if constexpr (std::is_same_v<T, int32_t>) {
            array.push_back(item);
        } else {
            array.push_back(GameDataJson::ToJson(item));
        }
    }
    return array;
}

void ReportUnreadable(const std::string& path, const std::string& why, const char* fallback = "its default") {
    engine::LogError("gameData: field \"" + path + "\" " + why + "; using " + fallback);
}

// At the top level the path is empty and the name stands alone: "Coins". Below it the parts are
// joined with a dot: "ListHeroGameData[0].Hero".
std::string Join(const std::string& path, const char* name) { return path.empty() ? name : path + "." + name; }

// The value as a 32-bit integer; nothing (and the reason) when it is not one.
std::optional<int32_t> AsInt32(const json& v, std::string& why) {
    // A number with a fraction part is refused even when it is whole: 3.0 is stored as a float and
    // fails here.
    if (!v.is_number_integer()) {
        why = std::string("has the wrong type (") + v.type_name() + ")";
        return std::nullopt;
    }
    // The parser stores non-negative integers as unsigned, so the two kinds are compared in their
    // own type. Read as int64_t, a value above that type's maximum would turn negative and could
    // pass the check. 2147483647 is accepted, 2147483648 is not.
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return static_cast<int32_t>(u);
    } else {
        const auto i = v.get<int64_t>();
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(i);
    }
    why = "is out of the 32-bit range (" + engine::json::ExcerptValue(v) + ")";
    return std::nullopt;
}

// Each reader leaves `out` as it is when the field is missing or unreadable.
void ReadInt(const json& obj, const char* name, const std::string& path, int32_t& out) {
    auto it = obj.find(name);
    if (it == obj.end()) return;
    std::string why;
    if (auto v = AsInt32(*it, why)) {
        out = *v;
    } else {
        ReportUnreadable(Join(path, name), why);
    }
}

void ReadBool(const json& obj, const char* name, const std::string& path, bool& out) {
    auto it = obj.find(name);
    if (it == obj.end()) return;
    if (it->is_boolean()) {
        out = it->get<bool>();
    } else {
        ReportUnreadable(Join(path, name), std::string("has the wrong type (") + it->type_name() + ")");
    }
}

// Unlike the other readers it writes a value on failure, Duskhand. A number that fits 32 bits must
// also name a defined hero.
void ReadHero(const json& obj, const char* name, const std::string& path, Hero& out) {
    auto it = obj.find(name);
    if (it == obj.end()) return;
    std::string why;
    auto v = AsInt32(*it, why);
    if (v && IsDefined(static_cast<Hero>(*v))) {
        out = static_cast<Hero>(*v);
        return;
    }
    // AsInt32 gives a reason only when it fails, so a readable number that is no hero gets its
    // reason here.
    if (v) why = "holds " + std::to_string(*v) + ", which is no hero";
    ReportUnreadable(Join(path, name), why, "Duskhand");
    out = Hero::Duskhand;
}

void ReadDateTime(const json& obj, const char* name, const std::string& path, DateTime& out) {
    auto it = obj.find(name);
    if (it == obj.end()) return;
    if (!it->is_string()) {
        ReportUnreadable(Join(path, name), std::string("has the wrong type (") + it->type_name() + ")");
        return;
    }
    if (auto t = DateTime::Parse(it->get_ref<const std::string&>())) {
        out = *t;
    } else {
        ReportUnreadable(Join(path, name), "is no date and time (" + engine::json::ExcerptValue(*it) + ")");
    }
}

// Item reader for ReadList. Returning nothing makes the list leave the item out.
std::optional<int32_t> IntItem(const json& v, const std::string& path) {
    std::string why;
    auto i = AsInt32(v, why);
    if (!i) engine::LogError("gameData: item \"" + path + "\" " + why + "; dropped");
    return i;
}

// Drops an item only when it is no object. An object with a bad field stays, with that field at
// its default: {"Id": 7, "Stars": "x"} gives Id 7 and Stars 0, plus an error line for Stars.
std::optional<LevelData> LevelItem(const json& v, const std::string& path) {
    if (!v.is_object()) {
        engine::LogError("gameData: item \"" + path + "\" has the wrong type (" + v.type_name() + "); dropped");
        return std::nullopt;
    }
    LevelData level;
    ReadInt(v, "Id", path, level.Id);
    ReadInt(v, "Stars", path, level.Stars);
    return level;
}

// Reads an array through the given item reader. A value of the wrong type leaves the list as it
// was, while [] gives a list that is present and empty.
template <class T>
void ReadList(const json& obj, const char* name, const std::string& path, std::optional<std::vector<T>>& out,
              std::optional<T> (*item)(const json&, const std::string&)) {
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return;
    const std::string listPath = Join(path, name);
    if (!it->is_array()) {
        ReportUnreadable(listPath, std::string("has the wrong type (") + it->type_name() + ")");
        return;
    }
    std::vector<T> list;
    // Unreadable items leave no gap: [5, "x", 9] becomes [5, 9]. The logged index is the position
    // in the file, here 1, not in the result.
    for (size_t i = 0; i < it->size(); ++i)
        if (auto v = item((*it)[i], listPath + "[" + std::to_string(i) + "]")) list.push_back(std::move(*v));
    out = std::move(list);
}

// Hero records are not checked against each other, so two for the same hero both stay, in file
// order.
std::optional<HeroGameData> HeroItem(const json& v, const std::string& path) {
    if (!v.is_object()) {
        engine::LogError("gameData: item \"" + path + "\" has the wrong type (" + v.type_name() + "); dropped");
        return std::nullopt;
    }
    HeroGameData hero;
    ReadHero(v, "Hero", path, hero.Hero);
    ReadBool(v, "IsUnlock", path, hero.IsUnlock);
    ReadInt(v, "CurrentSkinId", path, hero.CurrentSkinId);
    ReadInt(v, "CurrentLevelId", path, hero.CurrentLevelId);
    ReadList<int32_t>(v, "UnlockedSkins", path, hero.UnlockedSkins, IntItem);
    ReadList<LevelData>(v, "ListLevelData", path, hero.ListLevelData, LevelItem);
    return hero;
}

}  // namespace

json GameDataJson::ToJson(const LevelData& data) {
    // A braced list made up of pairs that start with a string becomes a JSON object in this
    // library, not an array.
    return json{{"Id", data.Id}, {"Stars", data.Stars}};
}

json GameDataJson::ToJson(const HeroGameData& data) {
    return json{
        {"Hero", static_cast<int32_t>(data.Hero)},
        {"IsUnlock", data.IsUnlock},
        {"CurrentSkinId", data.CurrentSkinId},
        {"CurrentLevelId", data.CurrentLevelId},
        {"UnlockedSkins", ListToJson(data.UnlockedSkins)},
        {"ListLevelData", ListToJson(data.ListLevelData)},
    };
}

json GameDataJson::ToJson(const GameData& data) {
    return json{
        {"Coins", data.Coins},
        {"SniperRifleSlot", data.SniperRifleSlot},
        {"DisableAds", data.DisableAds},
        {"FirstTouchDateTime", data.FirstTouchDateTime.ToString()},
        {"SelectedHero", static_cast<int32_t>(data.SelectedHero)},
        {"ListHeroGameData", ListToJson(data.ListHeroGameData)},
        {"MusicEnable", data.MusicEnable},
        {"SoundEnable", data.SoundEnable},
        {"VibrateEnable", data.VibrateEnable},
        {"BloodEffectEnable", data.BloodEffectEnable},
        {"ShowNewHeroUnlocked", data.ShowNewHeroUnlocked},
        {"ShowContinueHero", data.ShowContinueHero},
        {"HighlightNextHeroPreviewButton", data.HighlightNextHeroPreviewButton},
    };
}

GameData GameDataJson::FromJson(const json& json) {
    GameData data;
    // Looking up a key in a non-object finds nothing, so without this check a wrong record would
    // pass as one with all its fields missing, and no error would be logged.
    if (!json.is_object()) {
        engine::LogError(std::string("gameData: the record has the wrong type (") + json.type_name() +
                         "); using the default record");
        return data;
    }
    // The empty path makes Join log top-level fields by their bare name.
    const std::string top;
    ReadInt(json, "Coins", top, data.Coins);
    ReadInt(json, "SniperRifleSlot", top, data.SniperRifleSlot);
    ReadBool(json, "DisableAds", top, data.DisableAds);
    ReadDateTime(json, "FirstTouchDateTime", top, data.FirstTouchDateTime);
    ReadHero(json, "SelectedHero", top, data.SelectedHero);
    ReadList<HeroGameData>(json, "ListHeroGameData", top, data.ListHeroGameData, HeroItem);
    ReadBool(json, "MusicEnable", top, data.MusicEnable);
    ReadBool(json, "SoundEnable", top, data.SoundEnable);
    ReadBool(json, "VibrateEnable", top, data.VibrateEnable);
    ReadBool(json, "BloodEffectEnable", top, data.BloodEffectEnable);
    ReadBool(json, "ShowNewHeroUnlocked", top, data.ShowNewHeroUnlocked);
    ReadBool(json, "ShowContinueHero", top, data.ShowContinueHero);
    ReadBool(json, "HighlightNextHeroPreviewButton", top, data.HighlightNextHeroPreviewButton);
    return data;
}
