#pragma once
// Registers the skin carousel (SwipeMenu, SkinItem, UnlockSkinByCoins) and the level list (LevelPanel,
// LevelItem) with their editor-set fields. Call after the engine's UI and the panels are registered
// (LevelPanel inherits the Panel base).
void RegisterCarouselComponents();
