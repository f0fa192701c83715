/*
 * Describes the home screen's hero previews and the rotation component to the engine's registry.
 */
#include "frontend/RegisterPreviews.h"

#include "engine/scene/Registry.h"
#include "frontend/home/DuskhandPreview.h"
#include "frontend/home/HeroPreview.h"
#include "frontend/home/LoomstriderPreview.h"
#include "frontend/home/RotateHeroPreview.h"
#include "frontend/home/VoltcladPreview.h"

void RegisterPreviewComponents() {
    using namespace Characters;
    // Both shared fields are registered once, here; the three hero classes below add only a Base
    // call, so this line has to precede them.
    engine::Reflect<HeroPreview>("HeroPreview").Field("ragDollRig", &HeroPreview::ragDollRig).Field("hero", &HeroPreview::hero);
    engine::Reflect<DuskhandPreview>("DuskhandPreview").Base<HeroPreview>();
    engine::Reflect<VoltcladPreview>("VoltcladPreview").Base<HeroPreview>();
    engine::Reflect<LoomstriderPreview>("LoomstriderPreview").Base<HeroPreview>();
    engine::Reflect<RotateHeroPreview>("RotateHeroPreview").Field("rotateActive", &RotateHeroPreview::rotateActive);
}
