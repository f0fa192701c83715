#pragma once
// The root component of every level template: the level's authored values and its dynamic-objects
// container.
#include <cstdint>

#include "core/Enums.h"
#include "engine/async/Behaviour.h"
#include "engine/base/Object.h"
#include "level/DynamicObjects.h"

namespace engine {
class FieldCheck;
}

class Level : public engine::Behaviour {
public:
    ::Hero hero = ::Hero::Duskhand;
    // Overwritten by the load with the requested number, whatever the file holds.
    int32_t id = 0;
    // Raised by 5 in the loaded level by the add-shots reward.
    int32_t maxShoot = 1;
    int32_t minShoot3Stars = 1;
    // Replaced on waking by the first active container on the root or below it.
    engine::Ref<DynamicObjects> dynamicObjects;

    void Awake() override;
    // At load: from 1 to 99 shots, three stars from 0 shots up (at or above maxShoot is allowed).
    void ValidateFields(engine::FieldCheck& check) const;
};
