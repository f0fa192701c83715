/*
 * Reads the special-part materials from JSON into three lists. LoadAsset fetches the document and
 * hands it to Parse, and both return null with a message in error when something fails.
 */
#include "level/PlunkoCharacterData.h"

#include "engine/scene/Resources.h"

namespace Manager {

std::shared_ptr<PlunkoCharacterData> PlunkoCharacterData::Parse(const nlohmann::json& doc, const std::string& file,
                                                                std::string& error) {
    // This text is reported only when the document is not an object; later failures overwrite it.
    std::string what = "/: expected an object";
    auto data = std::make_shared<PlunkoCharacterData>();
    bool ok = doc.is_object();
    // Stops at the first bad entry. An unknown key is an error, so a misspelt list name is
    // reported, while an absent list just stays empty.
    for (auto it = ok ? doc.begin() : doc.end(); ok && it != doc.end(); ++it) {
        const std::string at = "/" + it.key();
        if (it.key() == "lensheadHeads") ok = CharacterData::ReadHeroList(it.value(), at, data->lensheadHeads, what);
        else if (it.key() == "hornheadHeads") ok = CharacterData::ReadHeroList(it.value(), at, data->hornheadHeads, what);
        else if (it.key() == "hornheadCanons") ok = CharacterData::ReadHeroList(it.value(), at, data->hornheadCanons, what);
        else {
            what = at + ": unknown field";
            ok = false;
        }
    }
    if (!ok) {
        error = file + ": " + what;
        return nullptr;
    }
    return data;
}

std::shared_ptr<PlunkoCharacterData> PlunkoCharacterData::LoadAsset(const std::string& path, std::string& error) {
    auto doc = engine::Resources::LoadJson(path, error);
    if (!doc) {
        // A message from the loader is kept; this one fills in when the loader returned nothing
        // and gave no reason.
        if (error.empty()) error = "special-parts data " + path + ": not found";
        return nullptr;
    }
    auto data = Parse(*doc, engine::Resources::Resolve(path, ".json"), error);
    if (data) data->assetPath = path;
    return data;
}

}  // namespace Manager
