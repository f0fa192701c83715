#include "level/Level.h"

#include "engine/scene/GameObject.h"

void Level::Awake() {
    // Whatever the file held: the container the level actually has, active, on the root or below it.
    dynamicObjects = GetComponentInChildren<DynamicObjects>(false);
}
