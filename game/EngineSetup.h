#pragma once
#include "engine/app/Options.h"

// Installs the engine's services (physics, picture, sound, input,
// animation, tweens, UI) for this run: a window, or their null twins when headless.
void InstallEngineServices(const engine::Options& options);
