/*
 * Dresses a civilian, then runs an endless loop that waits, shows the help sign with a calling
 * state, and returns to idle. The loop and the level's reactions share the animation state, so the
 * loop checks it before starting a call and again before ending one. Start goes through the
 * virtual OnStart, which lets a derived hostage run the same loop with another state.
 */
#include "level/characters/Hostage.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "level/CharacterManager.h"
#include "level/GameManager.h"

namespace Characters {

void Hostage::Start() { OnStart(); }

void Hostage::OnStart() {
    GenerateCivilianData();
    Cry().Forget();
    // The sign is up from the start, before any call; the end of the first call takes it down, or
    // Happy does.
    ShowHelpMe(true);
}

void Hostage::GenerateCivilianData() {
    Manager::CharacterManager* manager = Manager::CharacterManager::Instance.Get();
    if (!manager || !manager->characterData) {
        engine::LogWarning("Hostage " + gameObject->PathName() + ": no character data; template look kept");
        return;
    }
    for (const Manager::CivilianData& entry : manager->characterData->civilianData) {
        if (entry.civilian != type) continue;
        for (auto& ref : Renderers)
            if (engine::Renderer* r = ref.Get()) r->sharedMaterial = entry.material;
        return;
    }
}

void Hostage::ShowHelpMe(bool show) {
    if (engine::GameObject* sign = helpMeSprite.Get()) sign->SetActive(show);
}

engine::Task<> Hostage::Cry() { return CallForHelp(CharacterAnimation::IsCry); }

engine::Task<> Hostage::CallForHelp(CharacterAnimation state) {
    // Kept as text because OldAnimation, compared below, holds the state's name.
    const std::string stateName = ToString(state);
    for (;;) {
        co_await engine::Delay(engine::Random::Range(kCallMinSeconds, kCallMaxSeconds));
        // A hostage showing a state (happy or hopeless after the level ended) keeps waiting.
        if (IsAnimating) continue;
        const Manager::GameManager* game = Manager::GameManager::Instance.Get();
        // Ends the loop for good once the level is finished or the hostage is dead or a ragdoll.
        if ((game && game->finishLevel) || RagDollOn || isDead) co_return;
        ShowHelpMe(true);
        SetAnimation(state);
        OnCallForHelp();
        co_await engine::Delay(kCallTime);
        ShowHelpMe(false);
        // If Happy, Hopeless or Scare replaced the call during its 1.3 s, that state is left to
        // play on.
        if (IsAnimating && OldAnimation == stateName) SetAnimation(CharacterAnimation::IsIdle);
    }
}

void Hostage::Happy() {
    if (RagDollOn) return;
    ShowHelpMe(false);
    SetAnimation(CharacterAnimation::IsHappy);
}

void Hostage::Hopeless() {
    if (RagDollOn) return;
    SetAnimation(CharacterAnimation::IsHopeless);
}

void Hostage::Scare() {
    if (RagDollOn) return;
    SetAnimation(CharacterAnimation::IsScare);
}

}  // namespace Characters
