#pragma once
// Registers the loading manager and its editor-set fields, so the loading scene can name them.
void RegisterLoadingComponents();
