#pragma once
// The looks of every figure: hero materials by skin, enemy materials by villain, hostage materials by
// civilian, and the clip variants of enemy and preview states. Read-only at run time; lists keep the
// order they were authored in, and "the first entry" means the first in that order.
//
// File <root>/Data/Characters.json:
//   {"enemyData": [{"villain": "Pikette", "material": "Materials/Figure_Enemy_Pikette"}, ...],
//    "heroData": [{"hero": "Duskhand", "id": 0, "material": "Materials/Figure_Duskhand_0"}, ...],
//    "civilianData": [{"civilian": "Girl", "material": "Materials/Figure_Hostage_Girl"}, ...],
//    "enemyAnimationData": [{"type": "IsDance", "clip": "Anim/Clips/Enemy_Dance_A"}, ...],
//    "heroAnimationData": [{"type": "IsCool", "clip": "Anim/Clips/Duskhand_Cool"}, ...]}
// Enumerations by value name or number; every material and clip named must load.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Enums.h"
#include "engine/anim/AnimationClip.h"
#include "engine/render/Material.h"

namespace Manager {

struct EnemyData {
    Villain villain = Villain::Grinmask;
    std::shared_ptr<engine::Material> material;
};

struct CivilianData {
    Civilian civilian = Civilian::Girl;
    std::shared_ptr<engine::Material> material;
};

struct CharacterAnimationData {
    CharacterAnimation type = CharacterAnimation::IsIdle;
    std::shared_ptr<engine::AnimationClip> clip;
};

struct HeroData {
    ::Hero hero = ::Hero::Duskhand;
    uint32_t id = 0;  // a skin id
    std::shared_ptr<engine::Material> material;
};

class CharacterData {
public:
    static constexpr const char* kDefaultPath = "Data/Characters";

    std::vector<EnemyData> enemyData;
    std::vector<HeroData> heroData;
    std::vector<CivilianData> civilianData;
    std::vector<CharacterAnimationData> enemyAnimationData;
    std::vector<CharacterAnimationData> heroAnimationData;
    std::string assetPath;

    // By resource path; null with error "<file>: <JSON path>: <what is wrong>".
    static std::shared_ptr<CharacterData> LoadAsset(const std::string& path, std::string& error);
    static std::shared_ptr<CharacterData> Parse(const nlohmann::json& doc, const std::string& file, std::string& error);
    // Reads a list of hero entries at JSON path `at` (shared with the special-parts data); false with
    // `what` ("<JSON path>: <what is wrong>") on a fault.
    static bool ReadHeroList(const nlohmann::json& list, const std::string& at, std::vector<HeroData>& out, std::string& what);
};

}  // namespace Manager
