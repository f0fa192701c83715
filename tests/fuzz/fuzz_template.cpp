// Levels, prefabs and scenes: parsed as a content file, built with every game type registered, woken in
// a scene, then destroyed.
#include "engine/base/Json.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "game/Registration.h"
#include "FuzzSupport.h"

#ifndef GAME_ASSETS_DIR
#define GAME_ASSETS_DIR "assets"
#endif
#ifndef GAME_GENERATED_DIR
#define GAME_GENERATED_DIR "generated"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)fuzz::Dir();
        RegisterGameTypes();
        engine::Resources::SetRoots({GAME_ASSETS_DIR, GAME_GENERATED_DIR});
        return true;
    }();
    (void)ready;
    std::string what;
    auto j = engine::json::Parse(fuzz::Text(data, size), what);
    if (!j) return 0;
    // A level or prefab is one object; a scene file is a list of them.
    std::string error;
    if (j->is_array()) {
        auto roots = engine::TemplateBuilder::BuildRoots(*j, "fuzz.json", "", error);
        return 0;
    }
    if (engine::GameObject* g = engine::InstantiateJson(*j, "fuzz.json")) engine::Destroy(g);
    engine::World::ProcessDestroys();
    engine::SceneManager::ResetAll();
    return 0;
}
