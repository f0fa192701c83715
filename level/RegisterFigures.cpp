/*
 * Binds the figure classes and the character manager to the component names and field keys used in
 * templates. Each parent is registered ahead of the types that name it in Base, an order to keep
 * when adding a figure.
 */
#include "level/RegisterFigures.h"

#include "engine/scene/Registry.h"
#include "level/CharacterManager.h"
#include "level/characters/BodyPart.h"
#include "level/characters/Character.h"
#include "level/characters/Duskhand.h"
#include "level/characters/Enemy.h"
#include "level/characters/Hero.h"
#include "level/characters/Hostage.h"
#include "level/characters/LensheadHostage.h"
#include "level/characters/Voltclad.h"

void RegisterFigureComponents() {
    using namespace Characters;
    engine::Reflect<Character>("Character").Field("ragDollRig", &Character::ragDollRig);
    // Written with its namespace because plain Hero would be ambiguous wherever the global
    // enumeration ::Hero is visible as well.
    engine::Reflect<Characters::Hero>("Hero").Base<Character>();
    engine::Reflect<Duskhand>("Duskhand").Base<Characters::Hero>().Field("handPosition", &Duskhand::handPosition);
    engine::Reflect<Voltclad>("Voltclad").Base<Characters::Hero>().Field("handPosition", &Voltclad::handPosition);
    // "type" names the component in a file, so the look goes by the key it has in the character data.
    engine::Reflect<Enemy>("Enemy").Base<Character>().Field("villain", &Enemy::type);
    // The type member gets a key of its own here too. A helpMeSprite from the file is replaced
    // when LevelManager hangs its sign on the hostage.
    engine::Reflect<Hostage>("Hostage")
        .Base<Character>()
        .Field("civilian", &Hostage::type)
        .Field("helpMeSprite", &Hostage::helpMeSprite);
    engine::Reflect<LensheadHostage>("LensheadHostage").Base<Hostage>();
    engine::Reflect<BodyPart>("BodyPart");
    engine::Reflect<Manager::CharacterManager>("CharacterManager")
        .Field("characterData", &Manager::CharacterManager::characterData)
        .Field("plunkoCharacterData", &Manager::CharacterManager::plunkoCharacterData);
}
