#pragma once
// The game's fixed numbers; each is also written out where it is used.
#include <cstdint>

class Constants {
public:
    Constants() = delete;

    static constexpr int32_t DefaultCoins = 2000;
    static constexpr int32_t DefaultSkinCost = 2000;
    static constexpr int32_t DefaultSniperRifleSlot = 3;
    static constexpr int32_t DuskhandTotalLevels = 50;
    static constexpr int32_t VoltcladTotalLevels = 30;
    static constexpr int32_t LoomstriderTotalLevels = 50;
    static constexpr int32_t DuskhandLevelShowHostageTut = 14;
    static constexpr int32_t AddWeaponSlotNumber = 5;
};
