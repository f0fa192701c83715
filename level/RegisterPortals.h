#pragma once
// Registers the teleport and clone portals with the component registry (editor-set fields only).
void RegisterPortalComponents();
