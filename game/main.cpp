// The game program: registers what the content may name, sets the process up from the command line,
// loads the player's record and runs the loop.
#include <cstdio>
#include <string>
#include <vector>

#include "core/GameDataJson.h"
#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/app/App.h"
#include "engine/base/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/EngineSetup.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "engine/base/FrameHooks.h"
#include "sdk/AdsOverlayView.h"
#include "sdk/LocalAdsSdk.h"
#include "sdk/Sdks.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = engine::Options::Parse(args, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s\n", engine::Options::Usage().c_str());
        return 0;
    }

    ::Hero levelHero = ::Hero::Duskhand;
    int levelNumber = 0;
    if (!options->level.empty() && !LevelHarness::Parse(options->level, levelHero, levelNumber, error)) {
        std::fprintf(stderr, "game: --level: %s\n", error.c_str());
        return 2;
    }

    RegisterGameTypes();
    if (!engine::App::Init(*options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    InstallEngineServices(*options);

    // The vendor services are local stand-ins here; they say what they have to say at step 2 of a frame.
    sdk::Sdks::InstallLocal(sdk::SdkSettings::Load(engine::App::GameAssetsDir(), options->assets));
    engine::AddFrameHook(engine::FrameStage::Callbacks, [] { sdk::Sdks::Tick(); });
    // The test advertisement is drawn over the game; in a window the player closes it, headless it
    // closes itself after its scripted time.
    sdk::AdsOverlayView::Create();
    if (!options->headless)
        if (sdk::LocalAdsSdk* ads = sdk::Sdks::localAds()) ads->SetAutoClose(false);

    engine::App::AddStateProvider([](nlohmann::json& j) {
        j["gameData"] = GameDataJson::ToJson(GlobalVariable::GameData);
        WriteLevelState(j);
    });

    if (!options->scene.empty()) {
        Utils::Util::LoadGameData();
        engine::SceneManager::LoadSceneNow(options->scene);
    } else if (!options->level.empty()) {
        // The harness plays one level without the loading screen, so it loads the record itself.
        Utils::Util::LoadGameData();
        LevelHarness::Start(levelHero, levelNumber);
    } else {
        // The loading screen loads the record, starts the services and opens "Main".
        if (engine::SceneManager::LoadSceneNow("Loading")) LevelHarness::PlayWhenMainIsUp();
    }

    return engine::App::Run();
}
