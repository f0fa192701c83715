#include "level/Level.h"

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"

void Level::Awake() {
    // Whatever the file held: the container the level actually has, active, on the root or below it.
    dynamicObjects = GetComponentInChildren<DynamicObjects>(false);
}

void Level::ValidateFields(engine::FieldCheck& check) const {
    if (maxShoot < 1 || maxShoot > 99) check.Fail("maxShoot", "maxShoot is " + std::to_string(maxShoot) + "; from 1 to 99 shots are allowed");
    if (minShoot3Stars < 0 || minShoot3Stars > 99)
        check.Fail("minShoot3Stars", "minShoot3Stars is " + std::to_string(minShoot3Stars) + "; from 0 to 99 shots are allowed");
}
