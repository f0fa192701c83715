#pragma once
// Registers the aim controller, the projectiles, the effects manager and the blocks with the component
// registry (editor-set fields only).
void RegisterWeaponComponents();
