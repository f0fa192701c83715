#pragma once
#include "engine/app/Options.h"

// Registers the engine's component types and installs its services (physics, picture, sound, input,
// animation, tweens, UI) for this run: a window, or their null twins when headless.
void InstallEngineServices(const engine::Options& options);
