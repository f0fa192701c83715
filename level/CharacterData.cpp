/*
 * Turns the character JSON into a CharacterData object, stopping at the first fault and reporting
 * the JSON path where it lies. LoadAsset fetches the document and hands it to Parse, which refuses
 * unknown top-level keys and then fills the five lists in a fixed order. Entries go through
 * ReadObject, which passes each key to a callback, and ReadEnum or ReadAsset checks the single
 * value. A reader that fails fills `what` and returns false, and its callers return at once, so
 * Parse gives back either a complete object or null with the file name in front of the message.
 */
#include "level/CharacterData.h"

#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "engine/scene/Resources.h"

namespace Manager {

namespace {

// Reads one entry object: every key must be known; `fields` reads each by name.
using FieldReader = std::function<bool(const nlohmann::json& value, const std::string& at, std::string& what)>;

// Walks the keys present in the document, not the `fields` table, so a missing field goes
// unnoticed here; callers that require one keep their own "has" flags. The path grows on the way
// down: `at` "/heroData/2" with key "id" gives "/heroData/2/id".
bool ReadObject(const nlohmann::json& j, const std::string& at, const std::map<std::string, FieldReader>& fields,
                std::string& what) {
    if (!j.is_object()) {
        what = at + ": expected an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string path = at + "/" + it.key();
        auto f = fields.find(it.key());
        if (f == fields.end()) {
            what = path + ": unknown field";
            return false;
        }
        // The field's reader has already written `what` with the full path, so it is passed up
        // unchanged.
        if (!f->second(it.value(), path, what)) return false;
    }
    return true;
}

// An enumeration by its value name or number; the number must name a value.
template <class E, class Parse>
bool ReadEnum(const nlohmann::json& j, const std::string& at, E& out, Parse parse, std::string& what) {
    // Stays empty for every refusal (unknown name, undefined number, fraction, boolean, null), so
    // the single test below reports them all.
    std::optional<E> v;
    if (j.is_string()) v = parse(j.get<std::string>());
    else if (j.is_number_integer()) {
        const auto n = j.get<int64_t>();
        // The range test must come before the cast: 4294967296 narrowed to 32 bits would be 0 and
        // could pass for a real value. IsDefined then refuses numbers that fit but name no value.
        if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max() && IsDefined(static_cast<E>(n)))
            v = static_cast<E>(n);
    }
    if (!v) {
        what = at + ": unknown value " + j.dump();
        return false;
    }
    out = *v;
    return true;
}

// Loads the asset while the document is being parsed, so one bad path fails the whole document
// instead of leaving an entry with a null pointer.
template <class T>
bool ReadAsset(const nlohmann::json& j, const std::string& at, std::shared_ptr<T>& out, std::string& what) {
    if (!j.is_string()) {
        what = at + ": expected a resource path";
        return false;
    }
    std::string err;
    out = engine::Resources::Load<T>(j.get<std::string>(), &err);
    if (!out) {
        // The loader's own message is preferred; the fallback covers a load that fails without
        // giving one.
        what = at + ": " + (err.empty() ? "cannot load " + j.get<std::string>() : err);
        return false;
    }
    return true;
}

// Reads one top-level list in document order, so the fault reported is the one with the lowest
// index, such as "/enemyData/3". An absent key leaves `out` untouched, which is empty only because
// Parse starts from a new object.
template <class Entry>
bool ReadList(const nlohmann::json& doc, const std::string& key, std::vector<Entry>& out,
              const std::function<bool(const nlohmann::json&, const std::string&, Entry&, std::string&)>& readEntry,
              std::string& what) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;  // an absent list is an empty one
    const std::string at = "/" + key;
    if (!it->is_array()) {
        what = at + ": expected a list";
        return false;
    }
    out.clear();
    for (size_t i = 0; i < it->size(); ++i) {
        // A fresh entry each round keeps defaults from leaking between elements. After a fault
        // `out` still holds the entries read before it, so callers must discard it.
        Entry e;
        if (!readEntry((*it)[i], at + "/" + std::to_string(i), e, what)) return false;
        out.push_back(std::move(e));
    }
    return true;
}

// The flags are needed because a CharacterAnimationData starts with a valid type, IsIdle; looking
// at the value alone could not tell a missing "type" from a written one.
bool ReadAnimationEntry(const nlohmann::json& j, const std::string& at, CharacterAnimationData& e, std::string& what) {
    bool hasType = false, hasClip = false;
    const bool ok = ReadObject(j, at,
                               {{"type",
                                 [&](const nlohmann::json& v, const std::string& p, std::string& w) {
                                     hasType = true;
                                     return ReadEnum(v, p, e.type, ParseCharacterAnimation, w);
                                 }},
                                {"clip",
                                 [&](const nlohmann::json& v, const std::string& p, std::string& w) {
                                     hasClip = true;
                                     return ReadAsset(v, p, e.clip, w);
                                 }}},
                               what);
    // Tested only when the fields read well, so a more exact message from a field reader is not
    // overwritten.
    if (ok && (!hasType || !hasClip)) {
        what = at + ": needs \"type\" and \"clip\"";
        return false;
    }
    return ok;
}

// Only "id" and "material" are required. An entry without "hero" is accepted and keeps the default
// from HeroData, Duskhand.
bool ReadHeroEntry(const nlohmann::json& j, const std::string& at, HeroData& e, std::string& what) {
    bool hasId = false, hasMaterial = false;
    const bool ok = ReadObject(
        j, at,
        {{"hero", [&](const nlohmann::json& v, const std::string& p, std::string& w) { return ReadEnum(v, p, e.hero, ParseHero, w); }},
         {"id",
          [&](const nlohmann::json& v, const std::string& p, std::string& w) {
              hasId = true;
              // Checked as a 64-bit number before narrowing: -1 cast straight to uint32_t would
              // become the valid-looking id 4294967295. A value written as 1.0 is not an integer
              // to the JSON library and is refused.
              if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > std::numeric_limits<uint32_t>::max()) {
                  w = p + ": expected a skin id from 0 to 4294967295";
                  return false;
              }
              e.id = static_cast<uint32_t>(v.get<int64_t>());
              return true;
          }},
         {"material",
          [&](const nlohmann::json& v, const std::string& p, std::string& w) {
              hasMaterial = true;
              return ReadAsset(v, p, e.material, w);
          }}},
        what);
    if (ok && (!hasId || !hasMaterial)) {
        what = at + ": needs \"id\" and \"material\"";
        return false;
    }
    return ok;
}

// A villain or civilian entry: the look's key and its material.
template <class Entry, class E, class Parse>
bool ReadLookEntry(const nlohmann::json& j, const std::string& at, const char* keyName, E Entry::*key, Parse parse, Entry& e,
                   std::string& what) {
    // One body serves both entry kinds: `key` is a pointer to the member to fill, and `keyName` is
    // both the accepted JSON key and the name used in the message. ReadObject refuses any other
    // key, so a "civilian" key inside enemyData is a fault.
    bool hasKey = false, hasMaterial = false;
    const bool ok = ReadObject(j, at,
                               {{keyName,
                                 [&](const nlohmann::json& v, const std::string& p, std::string& w) {
                                     hasKey = true;
                                     return ReadEnum(v, p, e.*key, parse, w);
                                 }},
                                {"material",
                                 [&](const nlohmann::json& v, const std::string& p, std::string& w) {
                                     hasMaterial = true;
                                     return ReadAsset(v, p, e.material, w);
                                 }}},
                               what);
    if (ok && (!hasKey || !hasMaterial)) {
        what = at + ": needs \"" + keyName + "\" and \"material\"";
        return false;
    }
    return ok;
}

}  // namespace

// Takes the list itself and its path instead of looking up a key, so the caller decides what an
// absent list means. On a fault `out` keeps the entries read so far.
bool CharacterData::ReadHeroList(const nlohmann::json& list, const std::string& at, std::vector<HeroData>& out, std::string& what) {
    if (!list.is_array()) {
        what = at + ": expected a list";
        return false;
    }
    out.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        HeroData e;
        if (!ReadHeroEntry(list[i], at + "/" + std::to_string(i), e, what)) return false;
        out.push_back(std::move(e));
    }
    return true;
}

std::shared_ptr<CharacterData> CharacterData::Parse(const nlohmann::json& doc, const std::string& file, std::string& error) {
    std::string what;
    // Captures `what` by reference, so it reports whatever text is there when it is called, not
    // when it is defined.
    auto fail = [&]() -> std::shared_ptr<CharacterData> {
        error = file + ": " + what;
        return nullptr;
    };
    if (!doc.is_object()) {
        what = "/: expected an object";
        return fail();
    }
    // Runs before any list is read. Since an absent list counts as empty, a misspelt key such as
    // "herodata" would otherwise leave heroData empty without a word.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        static const char* known[] = {"enemyData", "heroData", "civilianData", "enemyAnimationData", "heroAnimationData"};
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) == std::end(known)) {
            what = "/" + it.key() + ": unknown field";
            return fail();
        }
    }
    auto data = std::make_shared<CharacterData>();
    // The chain runs left to right and stops at the first false, so with faults in both
    // civilianData and heroData the heroData one is reported. The find before doc["heroData"] is
    // needed because indexing a const JSON object requires the key to exist.
    const bool ok =
        ReadList<EnemyData>(doc, "enemyData", data->enemyData,
                            [](const nlohmann::json& j, const std::string& at, EnemyData& e, std::string& w) {
                                return ReadLookEntry(j, at, "villain", &EnemyData::villain, ParseVillain, e, w);
                            },
                            what) &&
        (doc.find("heroData") == doc.end() || ReadHeroList(doc["heroData"], "/heroData", data->heroData, what)) &&
        ReadList<CivilianData>(doc, "civilianData", data->civilianData,
                               [](const nlohmann::json& j, const std::string& at, CivilianData& e, std::string& w) {
                                   return ReadLookEntry(j, at, "civilian", &CivilianData::civilian, ParseCivilian, e, w);
                               },
                               what) &&
        ReadList<CharacterAnimationData>(doc, "enemyAnimationData", data->enemyAnimationData, ReadAnimationEntry, what) &&
        ReadList<CharacterAnimationData>(doc, "heroAnimationData", data->heroAnimationData, ReadAnimationEntry, what);
    if (!ok) return fail();
    return data;
}

std::shared_ptr<CharacterData> CharacterData::LoadAsset(const std::string& path, std::string& error) {
    auto doc = engine::Resources::LoadJson(path, error);
    if (!doc) {
        // Makes sure a null result comes with a message even when the loader gave none.
        if (error.empty()) error = "character data " + path + ": not found";
        return nullptr;
    }
    // Parse gets the resolved name for its messages, while assetPath keeps the path as the caller
    // asked for it.
    auto data = Parse(*doc, engine::Resources::Resolve(path, ".json"), error);
    if (data) data->assetPath = path;
    return data;
}

}  // namespace Manager
