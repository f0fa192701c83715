#pragma once
// Registers the background manager with its editor-set fields.
void RegisterBackgroundComponents();
