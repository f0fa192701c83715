/*
 * Makes the names that data files use known to the engine in one call: the engine's component
 * types, then the collider tags, then the component types of the SDK, the services and the game.
 * The program calls it before the engine is initialised and before a scene is loaded, so the names
 * are in place when the first scene is read.
 */
#include "game/Registration.h"

#include "core/CoreRegistry.h"
#include "frontend/RegisterCarousel.h"
#include "frontend/RegisterHome.h"
#include "frontend/RegisterLoading.h"
#include "frontend/RegisterPanels.h"
#include "frontend/RegisterPreviews.h"
#include "frontend/RegisterWidgets.h"
#include "level/RegisterBackground.h"
#include "level/RegisterCubes.h"
#include "level/RegisterFigures.h"
#include "level/RegisterPortals.h"
#include "level/RegisterRifleAndTraps.h"
#include "level/RegisterRules.h"
#include "level/RegisterWeapons.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RenderComponents.h"
#include "engine/scene/Tags.h"
#include "engine/ui/Ui.h"
#include "sdk/AdsOverlayView.h"
#include "services/ServiceRegistry.h"

void RegisterGameTypes() {
    // The engine's own types first: game types inherit their fields (an inverted mask is an image).
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterAnimComponents();
    engine::RegisterAudioComponents();
    engine::RegisterUiComponents();

    // The collider tags that weapons, figures, blocks and level files share.
    for (const char* tag : {"Player", "Enemy", "Civilian", "BodyPart", "Ground", "RestrictedArea", "MetalBlock", "ImpalingBlock",
                            "BreakableBlock", "TNTBlock", "ChainLink", "Teleport", "Cloneport", "Hookdisc"})
        engine::Tags::Register(tag);
    // A type that inherits fields needs its base registered earlier, so a new group belongs after
    // the groups its types derive from. A new tag goes into the list above.
    sdk::RegisterSdkComponents();
    RegisterCoreComponents();
    RegisterServiceComponents();
    RegisterRulesComponents();
    RegisterWeaponComponents();
    RegisterRifleAndTrapComponents();
    RegisterCubeComponents();
    RegisterPortalComponents();
    RegisterFigureComponents();
    RegisterPanelComponents();
    RegisterWidgetComponents();
    RegisterBackgroundComponents();
    RegisterLoadingComponents();
    RegisterCarouselComponents();
    RegisterPreviewComponents();
    RegisterHomeComponents();
}
