#pragma once
// The analytics SDK as the game sees it: a dependency check, events with ordered parameters, user id.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableUpdateRequired, UnavailableOther };

// The status's name ("Available", "UnavailableOther", ...).
const char* ToString(DependencyStatus status);
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

// An event parameter: text, whole number or floating number; monostate for an absent text.
using ParameterValue = std::variant<std::monostate, std::string, int64_t, double>;

struct Parameter {
    std::string name;
    ParameterValue value;

    Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Parameter(std::string n, const char* v) : name(std::move(n)) {
        if (v) value = std::string(v);
    }
    Parameter(std::string n, const std::optional<std::string>& v) : name(std::move(n)) {
        if (v) value = *v;
    }
    Parameter(std::string n, double v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
};

class IAnalyticsSdk {
public:
    virtual ~IAnalyticsSdk() = default;

    // Checks (and where it can, fixes) the SDK's dependencies; the completion runs from the main-thread
    // queue, never inside this call.
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> completion) = 0;
    virtual void LogEvent(const std::string& name) = 0;
    // Parameters keep their order.
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;

    // Called once per frame at the callbacks stage, before the main-thread queue drains.
    virtual void Tick() {}
};

}  // namespace sdk
