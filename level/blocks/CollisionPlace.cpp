/*
 * Filters contacts by tag and lets the first matching one through to the sound.
 */
#include "level/blocks/CollisionPlace.h"

#include "core/SoundManager.h"
#include "engine/scene/GameObject.h"

namespace Blocks {

void CollisionPlace::OnCollisionEnter(const engine::Collision& c) {
    if (_isPlayedSfx || !c.gameObject) return;
    const std::string& tag = c.gameObject->tag;
    if (tag != "Enemy" && tag != "Civilian" && tag != "Player" && tag != "BodyPart") return;
    if (Manager::SoundManager* sm = Manager::SoundManager::Instance.Get()) sm->PlaySfx(Sfx::CharacterHitGround, 0.8f);
    // Set even when there is no sound manager, so that contact still uses up the thud.
    _isPlayedSfx = true;
}

}  // namespace Blocks
