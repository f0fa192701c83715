/*
 * Asks the device module anew at each call; anything but NotReachable counts.
 */
#include "services/NetworkReachability.h"

#include "engine/device/Device.h"

bool NetworkReachability::IsReachable() {
    return engine::Device::internetReachability() != engine::NetworkReachability::NotReachable;
}
