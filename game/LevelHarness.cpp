/*
 * Starts play without the home screen and writes the level's state as JSON. Start runs the
 * services, the scene load, the attribution object and the level selection in one call, whereas
 * PlayWhenMainIsUp waits in a frame hook until both managers exist. Both subscribe the same
 * handler, which selects the hero's current level again when the game goes home without a home
 * screen. WriteLevelState only reads the managers and copes with their absence, so it can run
 * before a level is loaded.
 */
#include "game/LevelHarness.h"

#include <charconv>

#include "core/DateTime.h"
#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/device/Device.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "frontend/LoadingManager.h"
#include "frontend/home/HomeManager.h"
#include "level/GameManager.h"
#include "level/Level.h"
#include "level/LevelManager.h"
#include "level/characters/Enemy.h"
#include "level/characters/Hero.h"
#include "level/characters/Hostage.h"
#include "services/AdsUtility.h"
#include "services/AppsFlyerObjectScript.h"
#include "services/FirebaseController.h"
#include "services/MAXAdsManager.h"
#include "services/RemoteConfigController.h"

namespace {

void StartRemoteConfig() {
    RemoteConfigController* remote = RemoteConfigController::Instance();
    remote->OnFetchCompleted = [](bool) {};  // play never waits for a fetch
    remote->Initialize();
    if (FirebaseController* firebase = FirebaseController::Instance()) firebase->SetUserId(engine::Device::uniqueIdentifier());
}

// The services, in the loading screen's order.
void StartServices() {
    engine::Time::SetTargetFrameRate(60);
    // The minimum date marks a record that has not been through a start yet. The date is stored
    // and saved at once, so the next start from that record finds a real date and leaves
    // IsFirstSession alone.
    if (GlobalVariable::GameData.FirstTouchDateTime.IsMinValue()) {
        GlobalVariable::GameData.FirstTouchDateTime = DateTime::Now();
        Utils::Util::SaveGameData();
        GlobalVariable::IsFirstSession = true;
    }
    MAXAdsManager::Instance()->Initialize();
    FirebaseController* firebase = FirebaseController::Instance();
    // Remote configuration waits for Firebase: it starts here when Firebase is already up,
    // otherwise from the ready event.
    if (firebase->IsReady()) StartRemoteConfig();
    else firebase->OnFirebaseReady.Subscribe([] { StartRemoteConfig(); });
    AdsUtility::SetBannerVisibility(false);
    AdsUtility::SetMrecVisibility(false);
}

// The loading scene's attribution object: it starts the SDK at its first frame and stays for the process.
void StartAttribution() {
    // The object outlives scene changes, so a second call finds the first one and adds no other.
    if (engine::FindObjectOfType<AppsFlyerObjectScript>()) return;
    engine::GameObject* go = engine::GameObject::Create("AppsFlyerObject");
    go->AddComponent<AppsFlyerObjectScript>();
    engine::DontDestroyOnLoad(go);
}

// Without a home screen, going home plays the hero's current level again.
void RestartCurrentLevel() {
    Manager::GameManager* game = Manager::GameManager::Instance.Get();
    HeroGameData* record = Utils::Util::GetCurrentHeroGameData();
    // Does nothing without a game manager or without a record for the hero.
    if (!game || !record) return;
    game->SelectLevel(record->CurrentLevelId);
}

// Reads `c` without a test, so callers pass only references that still resolve. The position
// becomes an array of x, y and z.
nlohmann::json Figure(const char* kind, Characters::Character* c) {
    const engine::Vector3 p = c->transform->position();
    return {{"kind", kind}, {"name", c->gameObject->name}, {"isDead", c->isDead}, {"position", {p.x, p.y, p.z}}};
}

}  // namespace

// `hero` and `level` are written only after both halves have passed; a failed call leaves them as
// they were and fills `error`.
bool LevelHarness::Parse(const std::string& arg, ::Hero& hero, int& level, std::string& error) {
    // The split is at the first colon: "Duskhand:3:4" leaves "3:4" as the number, which the end
    // test below refuses.
    const size_t colon = arg.find(':');
    if (colon == std::string::npos) {
        error = "--level " + arg + ": expected HERO:N, e.g. Duskhand:3";
        return false;
    }
    const std::string name = arg.substr(0, colon);
    const std::string number = arg.substr(colon + 1);
    const auto parsed = ParseHero(name);
    if (!parsed) {
        error = "--level " + arg + ": unknown hero \"" + name + "\" (Duskhand, Voltclad or Loomstrider)";
        return false;
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    // from_chars stops at the first character it cannot use, so "3a" gives n = 3 but an end short
    // of the text, and is refused. `ec` catches text without digits and numbers too large for an
    // int; "0" and "-2" do parse and fail on n < 1.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size() || n < 1) {
        error = "--level " + arg + ": the level must be a whole number of at least 1";
        return false;
    }
    hero = *parsed;
    level = n;
    return true;
}

void LevelHarness::Start(::Hero hero, int level) {
    GlobalVariable::GameData.SelectedHero = hero;
    StartServices();
    if (!engine::SceneManager::LoadSceneNow(kMainScene)) return;  // the scene loader wrote the error line
    StartAttribution();
    Manager::GameManager* game = Manager::GameManager::Instance.Get();
    if (!game) {
        engine::LogError(std::string("--level: the scene ") + kMainScene + " has no GameManager");
        return;
    }
    // Straight into play: the home screen is put away as its play button would put it away.
    if (Manager::HomeManager* home = Manager::HomeManager::Instance.Get()) home->HidePanel();
    game->OnHomeWithoutHomeScreen.Subscribe(game, [] { RestartCurrentLevel(); });
    game->SelectLevel(level);
}

void LevelHarness::PlayWhenMainIsUp() {
    // Until there is a home screen, the loading screen's "Main" goes straight into the hero's current
    // level, and going home plays it again.
    static engine::HookId hook = 0;
    // The id is not cleared when the hook is removed, so a later call adds no second hook.
    if (hook) return;
    hook = engine::AddFrameHook(engine::FrameStage::Input, [] {
        Manager::GameManager* game = Manager::GameManager::Instance.Get();
        Manager::LevelManager* levels = Manager::LevelManager::Instance.Get();
        // Until both managers exist the hook stays in place and looks again in the next frame.
        if (!game || !levels) return;
        // Removed before the remaining work, so the steps below run once, whichever way the
        // function leaves.
        engine::RemoveFrameHook(hook);
        if (Manager::HomeManager::Instance.Get()) return;  // the home screen takes it from here
        game->OnHomeWithoutHomeScreen.Subscribe(game, [] { RestartCurrentLevel(); });
        RestartCurrentLevel();
        // What the home screen does once it is up: the loading screen's remains go, the banner shows.
        if (Manager::LoadingManager* loading = Manager::LoadingManager::Instance()) loading->ShowPanel(false);
        AdsUtility::SetBannerVisibility(true);
    });
}

void WriteLevelState(nlohmann::json& state) {
    Manager::GameManager* game = Manager::GameManager::Instance.Get();
    Manager::LevelManager* levels = Manager::LevelManager::Instance.Get();
    Level* level = levels && levels->HasLevel() ? levels->currentLevel.Get() : nullptr;
    if (level)
        state["level"] = {{"hero", ToString(level->hero)}, {"id", level->id}, {"maxShoot", level->maxShoot},
                          {"minShoot3Stars", level->minShoot3Stars}};
    else
        state["level"] = nullptr;
    // Without a game manager the counters read 0 and finishLevel reads false, so the keys are
    // present either way.
    state["shootCount"] = game ? game->shootCount : 0u;
    state["missingShootCount"] = game ? game->missingShootCount : 0u;
    state["enemyDieCount"] = game ? game->enemyDieCount : 0u;
    state["finishLevel"] = game ? game->finishLevel : false;
    // The outcome is asked for only once the level is finished; until then it is empty and is
    // written as null. Stars are a number only for "win", and that text can come only from a live
    // game manager, so `game` is not null there.
    const std::string outcome = game && game->finishLevel ? game->outcome() : "";
    state["outcome"] = outcome.empty() ? nlohmann::json(nullptr) : nlohmann::json(outcome);
    state["stars"] = outcome == "win" ? nlohmann::json(game->stars()) : nlohmann::json(nullptr);

    nlohmann::json figures = nlohmann::json::array();
    // A level found above implies that `levels` is set. Without one, `figures` stays an empty
    // array.
    if (level) {
        if (Characters::Hero* hero = levels->currentHero.Get()) figures.push_back(Figure("hero", hero));
        // Entries whose reference no longer resolves are left out, so the array can be shorter
        // than the level's lists. A dead figure that still exists is kept, with isDead true.
        for (auto& e : levels->currentEnemies)
            if (Characters::Enemy* enemy = e.Get()) figures.push_back(Figure("enemy", enemy));
        for (auto& h : levels->currentHostages)
            if (Characters::Hostage* hostage = h.Get()) figures.push_back(Figure("hostage", hostage));
    }
    state["figures"] = figures;
}
