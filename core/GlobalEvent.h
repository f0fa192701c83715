#pragma once
// Change notices for screens that show the coin and sniper-rifle counts.
#include "engine/base/Event.h"

class GlobalEvent {
public:
    GlobalEvent() = delete;

    static engine::Event<> OnCoinsChange;
    static engine::Event<> OnSniperRifleSlotChange;

    // Raise the event when it has a subscriber; otherwise do nothing.
    static void OnCoinsChangeInvoke();
    static void OnSniperRifleSlotChangeInvoke();
};
