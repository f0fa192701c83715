#include "services/NetworkReachability.h"

#include "sdk/LocalAdsSdk.h"
#include "sdk/Sdks.h"

namespace {
std::optional<bool> g_override;
}

bool NetworkReachability::IsReachable() {
    if (g_override) return *g_override;
    if (const sdk::LocalAdsSdk* local = sdk::Sdks::localAds()) return !local->scenario().offline;
    return true;
}

void NetworkReachability::SetOverride(std::optional<bool> reachable) { g_override = reachable; }
