#pragma once
// The level transition's logos, drawn by code: one badge per hero and skin, in that skin's colours,
// with the hero's mark (Duskhand's disc, Voltclad's bolt). Registered as textures under
// "Sprites/Ui/Generated/Logo<Hero><skin>", which the sprite files assets/Sprites/Ui/Logo<Hero><skin>.json name.
#include <memory>
#include <string>

#include "core/Enums.h"
#include "engine/render/Texture2D.h"

namespace Ui {

class TransitionLogos {
public:
    TransitionLogos() = delete;

    static constexpr int kSize = 256;
    // Skins with a logo, per playable hero (ids 0 .. count - 1).
    static int SkinCount(::Hero hero);
    static std::string TexturePath(::Hero hero, int skin);
    static std::shared_ptr<engine::Texture2D> Draw(::Hero hero, int skin);
    // Draws and registers every logo; a second call draws them again.
    static void Register();
};

}  // namespace Ui
