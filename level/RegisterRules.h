#pragma once
// Registers the level rules' components (game manager, level manager, level root, dynamic-objects
// marker) with their editor-set fields.
void RegisterRulesComponents();
