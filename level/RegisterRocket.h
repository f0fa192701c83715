#pragma once
// Registers the rocket with the component registry and draws its sprite, registered as the texture
// "Sprites/Weapons/Generated/Rocket" that the rocket's sprite, assets/Prefabs/Weapons/RocketSprite.json, names.
void RegisterRocketComponents();
