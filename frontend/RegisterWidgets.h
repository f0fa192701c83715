#pragma once
// Registers the interface widgets (aspect-ratio layout, pressed-sprite button, late-appearing button,
// coin label, highlight pulse, safe-area fitter) with their editor-set fields.
void RegisterWidgetComponents();
