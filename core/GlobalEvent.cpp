/*
 * Defines the two change events and raises each only while someone subscribes; the events carry no
 * value, so subscribers read the new count themselves.
 */
#include "core/GlobalEvent.h"

engine::Event<> GlobalEvent::OnCoinsChange;
engine::Event<> GlobalEvent::OnSniperRifleSlotChange;

void GlobalEvent::OnCoinsChangeInvoke() {
    if (OnCoinsChange.HasSubscribers()) OnCoinsChange.Invoke();
}

void GlobalEvent::OnSniperRifleSlotChangeInvoke() {
    if (OnSniperRifleSlotChange.HasSubscribers()) OnSniperRifleSlotChange.Invoke();
}
