#pragma once
// Registers the destructible cubes, their blast circle and the cube demo with the component registry
// (editor-set fields only).
void RegisterCubeComponents();
