#pragma once
// Registers core's scene components (SoundManager, CameraShake) with the component registry.
void RegisterCoreComponents();
