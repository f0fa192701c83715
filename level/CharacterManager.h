#pragma once
// The main scene's holder of the figures' looks, with lookups of the special parts by skin id.
#include <memory>

#include "engine/async/Behaviour.h"
#include "engine/base/Object.h"
#include "level/CharacterData.h"
#include "level/PlunkoCharacterData.h"

namespace Manager {

class CharacterManager : public engine::Behaviour {
public:
    // The manager that woke first (while it lives).
    static inline engine::Ref<CharacterManager> Instance;

    std::shared_ptr<CharacterData> characterData;
    std::shared_ptr<PlunkoCharacterData> plunkoCharacterData;

    void Awake() override;

    // The first entry with that skin id, or null; a negative id matches nothing. The pointer lives as
    // long as the data asset.
    const HeroData* GetLensheadHeadById(int id) const;
    const HeroData* GetHornheadHeadById(int id) const;
    const HeroData* GetHornheadCanonById(int id) const;
};

}  // namespace Manager
