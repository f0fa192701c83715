/*
 * Translates dependency statuses to names and back through one table, so the two directions cannot
 * drift apart; names match exactly, case included.
 */
#include "sdk/AnalyticsSdk.h"

#include <array>
#include <utility>

namespace sdk {
namespace {
constexpr std::array<std::pair<DependencyStatus, const char*>, 5> kNames{{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};
}  // namespace

const char* ToString(DependencyStatus status) {
    for (const auto& [s, name] : kNames)
        if (s == status) return name;
    // Reached when a status has no row in kNames, for example an enumerator added without one.
    return "UnavailableOther";
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    for (const auto& [s, n] : kNames)
        if (name == n) return s;
    return std::nullopt;
}

}  // namespace sdk
