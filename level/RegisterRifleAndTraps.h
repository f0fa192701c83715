#pragma once
// Registers the sniper rifle and the laser trap with the component registry (editor-set fields only),
// and the textures they draw by code: the laser beam and the rifle's scope.
void RegisterRifleAndTrapComponents();
