#pragma once
#include <cstdint>

#include "engine/app/Options.h"

// Installs the engine's services (physics, picture, sound, input,
// animation, tweens, UI) for this run: a window, or their null twins when headless.
void InstallEngineServices(const engine::Options& options);

// For a program that plays many runs in one process (a bench, the level checker), after the last run's
// objects are gone: nothing of it is left to the next (routines, queued calls, bodies, clocks, held
// input), and the random engine starts again from `seed`.
void ResetEngineForNextRun(uint64_t seed);
