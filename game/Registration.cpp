#include "game/Registration.h"

#include "core/CoreRegistry.h"
#include "engine/scene/Tags.h"
#include "sdk/AdsOverlayView.h"
#include "services/ServiceRegistry.h"

void RegisterGameTypes() {
    // The collider tags that weapons, figures, blocks and level files share.
    for (const char* tag : {"Player", "Enemy", "Civilian", "BodyPart", "Ground", "RestrictedArea", "MetalBlock", "ImpalingBlock",
                            "BreakableBlock", "TNTBlock", "ChainLink", "Teleport", "Cloneport", "Hookdisc"})
        engine::Tags::Register(tag);
    sdk::RegisterSdkComponents();
    RegisterCoreComponents();
    RegisterServiceComponents();
}
