/*
 * Finds special-part entries by skin id. Each getter names one list of plunkoCharacterData, and
 * FirstWithId scans it in order, so the earlier of two entries with the same id wins.
 */
#include "level/CharacterManager.h"

#include <cstdint>

namespace Manager {

namespace {

// The pointer to member is applied only after the null check, so the getters return null while no
// data is set. The result points into the vector and goes stale if that list is changed.
const HeroData* FirstWithId(const PlunkoCharacterData* data, std::vector<HeroData> PlunkoCharacterData::*list, int id) {
    if (!data) return nullptr;
    // Widened to 64 bits on both sides, so a negative id never meets a large unsigned one.
    for (const HeroData& entry : data->*list)
        if (static_cast<int64_t>(entry.id) == static_cast<int64_t>(id)) return &entry;
    return nullptr;
}

}  // namespace

void CharacterManager::Awake() {
    if (!Instance) Instance = this;
}

const HeroData* CharacterManager::GetLensheadHeadById(int id) const {
    return FirstWithId(plunkoCharacterData.get(), &PlunkoCharacterData::lensheadHeads, id);
}

const HeroData* CharacterManager::GetHornheadHeadById(int id) const {
    return FirstWithId(plunkoCharacterData.get(), &PlunkoCharacterData::hornheadHeads, id);
}

const HeroData* CharacterManager::GetHornheadCanonById(int id) const {
    return FirstWithId(plunkoCharacterData.get(), &PlunkoCharacterData::hornheadCanons, id);
}

}  // namespace Manager
