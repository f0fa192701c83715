#pragma once
// Registers the panels, the switch, the level transition, the inverted mask image and the button
// binder, and makes the transition's logo textures (drawn by code, one per hero and skin).
void RegisterPanelComponents();
