/*
 * Ties the two portal components to their names in files, each with the single field a level may
 * set.
 */
#include "level/RegisterPortals.h"

#include "engine/scene/Registry.h"
#include "level/portals/ClonePort.h"
#include "level/portals/Teleport.h"

void RegisterPortalComponents() {
    engine::Reflect<Blocks::Teleport>("Teleport").Field("target", &Blocks::Teleport::target);
    engine::Reflect<Blocks::ClonePort>("ClonePort").Field("clonePrefab", &Blocks::ClonePort::clonePrefab);
}
