#pragma once
// Registers the home screen's hero previews (HeroPreview and its three heroes) and the drag-to-spin
// component, with their editor-set fields. Call after the engine's and the level's components.
void RegisterPreviewComponents();
