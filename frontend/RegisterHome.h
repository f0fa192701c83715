#pragma once
// Registers the home manager and its editor-set fields, so the main scene can name them. Call after the
// engine's UI components and the carousel, level-list and preview components.
void RegisterHomeComponents();
