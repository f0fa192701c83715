#pragma once
// Registers the figure components (characters, limbs, the character manager) with their template fields.
void RegisterFigureComponents();
