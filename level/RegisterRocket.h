#pragma once
// Registers the rocket with the component registry and draws its sprite, registered as the texture
// "Sprites/Weapons/Generated/Rocket" that assets/Sprites/Weapons/Rocket.json names.
void RegisterRocketComponents();
