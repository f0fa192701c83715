#include "tools/levelcheck/LevelRun.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ctime>
#include <functional>

#include "core/GlobalVariable.h"
#include "core/Util.h"
#include "engine/app/App.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/device/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/Storage.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "frontend/panels/Panel.h"
#include "game/EngineSetup.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "level/AimController.h"
#include "level/GameManager.h"
#include "level/DynamicObjects.h"
#include "level/Level.h"
#include "level/LevelManager.h"
#include "level/blocks/MovableBlock.h"
#include "level/blocks/RotatableBlock.h"
#include "level/characters/Enemy.h"
#include "level/characters/Hero.h"
#include "level/characters/Hostage.h"
#include "level/traps/LaserTrap.h"
#include "level/weapons/Weapon.h"
#include "sdk/SdkSettings.h"
#include "sdk/Sdks.h"

namespace levelcheck {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr long long kFramesPerSecond = 60;
// A projectile still flying this long after its release is taken as spent.
constexpr long long kShotTimeout = 6 * kFramesPerSecond;
// After the last projectile is spent: how long consequences (falling blocks, chains, blasts) may
// still kill; with every enemy dead the win comes two seconds after the last death; with every shot
// fired the game decides by itself (its two-second check and three-second rifle grace).
constexpr long long kSettle = 3 * kFramesPerSecond;
constexpr long long kAfterLastDeath = 3 * kFramesPerSecond;
constexpr long long kOutOfShots = 6 * kFramesPerSecond;
constexpr long long kAttemptCap = 45 * kFramesPerSecond;
// A press the hero ignored (still busy with the previous throw) is tried again this many frames later.
constexpr long long kRetryPress = 3;
// A probe waits this long for the level to come up.
constexpr long long kProbeCap = 2 * kFramesPerSecond;

// CPU milliseconds this process has used (what an attempt costs, whatever else the machine runs).
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

Manager::GameManager* Game() { return Manager::GameManager::Instance.Get(); }
Manager::LevelManager* Levels() { return Manager::LevelManager::Instance.Get(); }

engine::Transform* FindNamed(engine::Transform* t, const std::string& name) {
    if (!t) return nullptr;
    if (t->gameObject->name == name) return t;
    for (engine::Transform* c : t->children())
        if (engine::Transform* f = FindNamed(c, name)) return f;
    return nullptr;
}

// The hero's hand, where the aim line starts (both heroes' figures name it "handPosition").
bool HandPoint(engine::Vector2& out) {
    Manager::LevelManager* lm = Levels();
    Characters::Hero* hero = lm ? lm->currentHero.Get() : nullptr;
    if (!hero) return false;
    engine::Transform* hand = FindNamed(hero->transform, "handPosition");
    const engine::Vector3 p = hand ? hand->position() : hero->transform->position();
    out = {p.x, p.y};
    return true;
}

engine::Vector2 WorldToPixels(engine::Vector2 w) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return w;
    const engine::Vector3 p = cam->WorldToScreenPoint(engine::Vector3(w.x, w.y, 0.0f));
    return {p.x, p.y};
}

engine::Vector2 ScreenScriptToWorld(engine::Vector2 uv) {
    const engine::Vector3 px(uv.x * static_cast<float>(engine::Screen::width()), (1.0f - uv.y) * static_cast<float>(engine::Screen::height()), 0);
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return uv;
    const engine::Vector3 w = cam->ScreenToWorldPoint(px);
    return {w.x, w.y};
}

double AimAngle() {
    AimController* aim = AimController::Instance.Get();
    if (!aim) return 0;
    const engine::Vector3 d = aim->aimTo() - aim->aimFrom();
    return std::atan2(d.y, d.x) * 180.0 / kPi;
}

bool ProjectileDone(const engine::Ref<Weapons::Weapon>& ref) {
    Weapons::Weapon* w = ref.Get();
    if (!w) return true;
    if (!w->isUsed) return false;  // handed over, not launched yet
    if (!w->gameObject->activeInHierarchy()) return true;
    if (engine::Rigidbody* rb = w->GetComponent<engine::Rigidbody>(); rb && rb->isKinematic) return true;  // stuck
    return false;
}

bool AllEnemiesDead() {
    Manager::LevelManager* lm = Levels();
    Manager::GameManager* gm = Game();
    return lm && gm && lm->HasCharacterLists() && static_cast<size_t>(gm->enemyDieCount) >= lm->currentEnemies.size();
}

// Drives generated throws, one frame at a time, from the input stage (before the input module
// delivers this frame's events).
class ThrowDriver {
public:
    ThrowDriver(const std::vector<Shot>& shots, ::Hero hero) : shots_(shots), hero_(hero) {}

    void OnInput(long long frame) {
        AimController* aim = AimController::Instance.Get();
        Manager::GameManager* gm = Game();
        if (!aim || !gm) return;
        // A hint that holds the aim (do not kill the hostages) is closed with its button, as a player
        // closes it before the first throw.
        if (Panel::Panel* hint = gm->doNotKillHostagePanel.Get(); hint && hint->gameObject->activeInHierarchy() && state_ == State::Idle) {
            if (engine::Button* ok = hint->GetComponentInChildren<engine::Button>()) {
                engine::PointerEventData click;
                ok->OnPointerClick(click);
            } else {
                gm->HideNotKillHostagePanel();
            }
            return;
        }
        if (state_ == State::Released) {
            releaseAngles.push_back(AimAngle());
            state_ = gm->shootCount > shootsBefore_ ? State::Flying : State::Idle;
            releasedAt_ = frame;
            if (state_ == State::Idle) {
                ++next_;  // the game did not count it (a rocket released in its dead zone): move on
                readyAt_ = frame + kRetryPress;
            }
        }
        if (state_ == State::Flying) {
            if (ProjectileDone(weapon_) || frame - releasedAt_ > kShotTimeout) {
                state_ = State::Idle;
                ++next_;
                readyAt_ = frame;
                if (next_ >= shots_.size()) doneAt = frame;
            }
            return;
        }
        if (next_ >= shots_.size()) return;
        const Shot& shot = shots_[next_];
        engine::Vector2 hand;
        if (!HandPoint(hand)) return;
        const double a = shot.angleDeg * kPi / 180.0;
        const double reach = shot.pull + kPullBack;
        const engine::Vector2 finger(hand.x + static_cast<float>(reach * std::cos(a)), hand.y + static_cast<float>(reach * std::sin(a)));

        if (state_ == State::Idle) {
            long long pressAt = std::max(readyAt_, kFirstPressFrame);
            if (shot.releaseFrame >= 0) pressAt = std::max(pressAt, shot.releaseFrame - HoldFrames(hero_));
            if (frame < pressAt || !aim->active || aim->isHolding()) return;
            // Pressed at the hero, as a player starts a drag.
            engine::Vector2 heroAt = hand;
            if (Characters::Hero* hero = Levels() ? Levels()->currentHero.Get() : nullptr) {
                const engine::Vector3 p = hero->transform->position();
                heroAt = {p.x, p.y + 0.8f};
            }
            engine::Input::QueuePointer(engine::PointerPhase::Down, WorldToPixels(heroAt));
            state_ = State::Holding;
            held_ = 0;
            return;
        }
        if (state_ == State::Holding) {
            if (!aim->isHolding()) {
                // The press was not taken (the hero still busy): let go and press again shortly.
                engine::Input::QueuePointer(engine::PointerPhase::Up, WorldToPixels(finger));
                state_ = State::Idle;
                readyAt_ = frame + kRetryPress;
                return;
            }
            if (++held_ < HoldFrames(hero_)) {
                engine::Input::QueuePointer(engine::PointerPhase::Move, WorldToPixels(finger));
                return;
            }
            weapon_ = nullptr;
            for (const auto& w : aim->weapons())
                if (w && !w->isUsed) {
                    weapon_ = w;
                    break;
                }
            shootsBefore_ = gm->shootCount;
            engine::Input::QueuePointer(engine::PointerPhase::Up, WorldToPixels(finger));
            state_ = State::Released;
        }
    }

    bool finished() const { return next_ >= shots_.size() && state_ == State::Idle; }

    std::vector<double> releaseAngles;
    long long doneAt = -1;

private:
    enum class State { Idle, Holding, Released, Flying };
    const std::vector<Shot>& shots_;
    const ::Hero hero_;
    size_t next_ = 0;
    State state_ = State::Idle;
    int held_ = 0;
    long long readyAt_ = 0;
    long long releasedAt_ = 0;
    uint32_t shootsBefore_ = 0;
    engine::Ref<Weapons::Weapon> weapon_;
};

// The script with its nudges applied: turned strokes and changed pulls in world points about the hand
// of the plain run, shifted strokes moved in time.
std::vector<engine::InputScriptEvent> Nudged(const AttemptSpec& spec) {
    std::vector<engine::InputScriptEvent> events = *spec.script;
    const auto strokes = Strokes(events);
    for (const StrokeNudge& n : spec.nudges) {
        if (n.stroke < 0 || static_cast<size_t>(n.stroke) >= strokes.size()) continue;
        const auto [first, last] = strokes[static_cast<size_t>(n.stroke)];
        const bool moves = n.turnDeg != 0 || n.pullDelta != 0;
        const size_t k = static_cast<size_t>(n.stroke);
        const engine::Vector2 pivot = k < spec.strokeHands.size() ? engine::Vector2(spec.strokeHands[k].first, spec.strokeHands[k].second)
                                                                  : engine::Vector2(0, 0);
        const double a = n.turnDeg * kPi / 180.0;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        for (size_t i = first; i <= last; ++i) {
            engine::InputScriptEvent& e = events[i];
            e.frame += n.shiftFrames;
            if (!moves) continue;
            if (!e.world) {
                e.point = ScreenScriptToWorld(e.point);
                e.world = true;
            }
            engine::Vector2 d = e.point - pivot;
            d = engine::Vector2(c * d.x - s * d.y, s * d.x + c * d.y);
            const float len = std::sqrt(d.x * d.x + d.y * d.y);
            if (n.pullDelta != 0 && len > 1e-4f) d *= std::max(0.0f, len + static_cast<float>(n.pullDelta)) / len;
            e.point = pivot + d;
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& x, const auto& y) { return x.frame < y.frame; });
    return events;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> Strokes(const std::vector<engine::InputScriptEvent>& events) {
    std::vector<std::pair<size_t, size_t>> out;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t down = kNone;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].phase == engine::PointerPhase::Down) down = i;
        else if (events[i].phase == engine::PointerPhase::Up && down != kNone) {
            out.emplace_back(down, i);
            down = kNone;
        }
    }
    return out;
}

namespace {
sdk::SdkSettings g_sdkSettings;

// What `game --level` starts from: an empty data directory (no record, no preferences, no mark of an
// earlier launch) and vendor stand-ins that have seen nothing yet. What an attempt wrote goes, and the
// stand-ins are installed afresh, so no attempt depends on those that ran before it in this worker
// (the advertising stand-in draws from the random engine as its ads load).
void FreshProcessState() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(engine::storage::DataDir(), ec)) fs::remove_all(entry.path(), ec);
    engine::PlayerPrefs::Reload();
    sdk::Sdks::InstallLocal(g_sdkSettings);
}
}  // namespace

bool InitProcess(const std::string& dataDir, const std::string& assetsOverlay, std::string& error) {
    engine::SetLogToStderr(false);
    RegisterGameTypes();
    engine::Options o;
    o.headless = true;
    o.seed = 1;
    o.dataDir = dataDir;
    o.assets = assetsOverlay;
    if (!engine::App::Init(o, error)) return false;
    // The main scene's large parts (the home screen's level lists, the backgrounds) are parsed once for
    // the worker instead of once an attempt; every attempt still builds the scene and the level afresh.
    engine::Resources::SetKeepEveryTemplate(true);
    InstallEngineServices(o);
    // The vendor stand-ins as the game installs them, saying what they have to say at step 2.
    g_sdkSettings = sdk::SdkSettings::Load(engine::App::GameAssetsDir(), o.assets);
    sdk::Sdks::InstallLocal(g_sdkSettings);
    engine::AddFrameHook(engine::FrameStage::Callbacks, [] { sdk::Sdks::Tick(); });
    return true;
}

namespace {
// The level's blocks that move or turn and its laser traps that cycle, in the level as it is played
// (objects switched off included: a level may switch one on later), not in the copy of its dynamic
// objects the level manager keeps switched off for restarts.
LevelClock ReadClock(const Level& level) {
    const engine::GameObject* kept = level.dynamicObjects ? level.dynamicObjects->gameObject : nullptr;
    auto played = [kept](const engine::Component* c) {
        for (const engine::Transform* t = c->transform; t; t = t->parent())
            if (t->gameObject == kept) return false;
        return true;
    };
    LevelClock clock;
    const engine::GameObject* root = level.gameObject;
    for (const auto* b : root->GetComponentsInChildren<Blocks::MovableBlock>(true)) clock.movingBlocks += played(b);
    for (const auto* b : root->GetComponentsInChildren<Blocks::RotatableBlock>(true)) clock.rotatingBlocks += played(b);
    for (const Blocks::LaserTrap* trap : root->GetComponentsInChildren<Blocks::LaserTrap>(true))
        if (played(trap) && trap->cycle != 0) clock.laserCycles.push_back(trap->cycle);  // 0: as it is for good
    return clock;
}
}  // namespace

AttemptResult RunAttempt(const AttemptSpec& spec) {
    AttemptResult r;
    const double startedAt = CpuMs();
    engine::SceneManager::ResetAll();
    FreshProcessState();
    ResetEngineForNextRun(spec.seed);
    GlobalVariable::GameData = Utils::Util::CreateDefaultGameData();
    GlobalVariable::IsFirstSession = false;

    LevelHarness::Start(spec.hero, spec.level);
    r.mainSceneCpuMs = CpuMs() - startedAt;

    if (spec.probe) {
        for (long long frame = 1; frame <= kProbeCap; ++frame) {
            Manager::LevelManager* lm = Levels();
            if (lm && lm->HasLevel()) {
                r.loaded = true;
                r.clock = ReadClock(*lm->currentLevel.Get());
                break;
            }
            engine::App::Frame(kDt);
            r.frames = frame;
        }
        r.cpuMs = CpuMs() - startedAt;
        return r;
    }

    std::optional<ThrowDriver> driver;
    std::vector<engine::InputScriptEvent> script;
    std::vector<std::pair<size_t, size_t>> strokes;
    long long lastEventFrame = 0;
    if (spec.script) {
        script = Nudged(spec);
        strokes = Strokes(script);
        for (const auto& e : script) lastEventFrame = std::max(lastEventFrame, e.frame);
        r.strokes.resize(strokes.size());
        for (size_t k = 0; k < strokes.size(); ++k) r.strokes[k].upFrame = script[strokes[k].second].frame;
        engine::Input::SetScript(script);
    } else {
        driver.emplace(spec.shots, spec.hero);
    }

    uint32_t shotsAtLastHook = 0;
    const engine::HookId hook = engine::AddFrameHook(
        engine::FrameStage::Input,
        [&] {
            const long long frame = engine::Time::frameCount();
            Manager::GameManager* gm = Game();
            if (driver) {
                driver->OnInput(frame);
            } else if (gm) {
                for (size_t k = 0; k < r.strokes.size(); ++k) {
                    StrokeRecord& s = r.strokes[k];
                    if (s.upFrame != frame - 1) continue;
                    s.threw = gm->shootCount > shotsAtLastHook;
                    if (AimController* aim = AimController::Instance.Get()) {
                        s.handX = aim->aimFrom().x;
                        s.handY = aim->aimFrom().y;
                        s.force = aim->force();
                    }
                    s.angleDeg = AimAngle();
                }
            }
            if (gm) shotsAtLastHook = gm->shootCount;
        },
        50);

    long long allDoneAt = -1, lastDeathAt = -1;
    uint32_t deaths = 0;
    for (long long frame = 1; frame <= kAttemptCap; ++frame) {
        engine::App::Frame(kDt);
        r.frames = frame;
        if (r.loadCpuMs < 0 && Levels() && Levels()->HasLevel()) r.loadCpuMs = CpuMs() - startedAt;
        Manager::GameManager* gm = Game();
        Manager::LevelManager* lm = Levels();
        if (!gm || !lm) break;
        if (gm->finishLevel) break;
        if (gm->enemyDieCount != deaths) {
            deaths = gm->enemyDieCount;
            lastDeathAt = frame;
        }
        if (driver) {
            if (!driver->finished()) continue;
            if (allDoneAt < 0) allDoneAt = std::max<long long>(driver->doneAt, frame);
        } else {
            if (frame < lastEventFrame + 1) continue;
            if (allDoneAt < 0) allDoneAt = frame;
        }
        long long until = allDoneAt + kSettle;
        if (AllEnemiesDead()) until = std::max(until, lastDeathAt + kAfterLastDeath);
        if (const Level* level = lm->HasLevel() ? lm->currentLevel.Get() : nullptr; level && static_cast<int64_t>(gm->shootCount) >= level->maxShoot)
            until = std::max(until, allDoneAt + kOutOfShots);
        // A script's projectiles are not followed one by one: give its last throw time to fly.
        if (!driver) until += kShotTimeout / 2;
        if (frame >= until) break;
    }
    engine::RemoveFrameHook(hook);
    r.cpuMs = CpuMs() - startedAt;
    if (driver) r.releaseAngles = driver->releaseAngles;

    Manager::GameManager* gm = Game();
    Manager::LevelManager* lm = Levels();
    r.loaded = lm && lm->HasLevel();
    if (gm && gm->finishLevel) r.outcome = gm->outcome();
    if (r.win()) r.stars = gm->stars();
    if (gm) {
        r.shots = static_cast<int>(gm->shootCount);
        r.enemiesKilled = static_cast<int>(gm->enemyDieCount);
    }
    if (lm && lm->HasCharacterLists()) {
        r.enemies = static_cast<int>(lm->currentEnemies.size());
        r.heroDead = lm->currentHero && lm->currentHero->isDead;
        r.hostageDead = std::any_of(lm->currentHostages.begin(), lm->currentHostages.end(), [](const auto& h) { return h && h->isDead; });
    }
    if (r.outcome.empty() && (r.heroDead || r.hostageDead)) r.outcome = "lose";
    // Let go of a finger still down, so the next attempt starts clean.
    engine::Input::QueueReleaseAll();
    return r;
}

}  // namespace levelcheck
