#pragma once
// Per-skin materials of the special parts some hero skins wear: the camera head ("headCAm"), the
// speaker head ("speaker_02_geo") and the arm cannon ("arm_cannon"). Entries are HeroData whose id is
// the skin id; their hero is not consulted.
//
// File <root>/Data/CharactersPlunko.json:
//   {"lensheadHeads": [{"id": 2, "material": "Materials/Figure_Lenshead_Head"}], "hornheadHeads": [...],
//    "hornheadCanons": [...]}
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/CharacterData.h"

namespace Manager {

class PlunkoCharacterData {
public:
    static constexpr const char* kDefaultPath = "Data/CharactersPlunko";

    std::vector<HeroData> lensheadHeads;
    std::vector<HeroData> hornheadHeads;
    std::vector<HeroData> hornheadCanons;
    std::string assetPath;

    static std::shared_ptr<PlunkoCharacterData> LoadAsset(const std::string& path, std::string& error);
    static std::shared_ptr<PlunkoCharacterData> Parse(const nlohmann::json& doc, const std::string& file, std::string& error);
};

}  // namespace Manager
