#pragma once
// Reading the stand-ins' JSON files: one object's fields with defaults, each problem reported once.
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace sdk {

// Reads the fields of one JSON object, reporting a wrong type as an error line (the field keeps its
// default) and, at the end, any key it was not asked about as a warning.
class JsonFields {
public:
    static constexpr double kMaxSeconds = 1e6;
    // Only a reference to the object is kept, so the JSON must outlive this reader.
    JsonFields(const nlohmann::json& object, std::string where, bool report) : object_(object), where_(std::move(where)), report_(report) {}

    bool Has(const char* key) {
        asked_.insert(key);
        return object_.contains(key);
    }
    void Number(const char* key, double& out) {
        if (!Has(key)) return;
        const nlohmann::json& v = object_.at(key);
        if (v.is_number()) out = v.get<double>();
        else Wrong(key, "a number");
    }
    // A number from min to max; outside, an error line and the field keeps its default.
    void Number(const char* key, double& out, double min, double max, const char* expected) {
        double d = out;
        Number(key, d);
        if (d >= min && d <= max) out = d;
        else Wrong(key, expected);
    }
    // Seconds of a delay, a duration or a wait: from 0 to a million (about eleven days), so that a
    // time point computed from it stays within the clocks' range.
    void Seconds(const char* key, double& out) { Number(key, out, 0, kMaxSeconds, "seconds from 0 to 1000000"); }
    void Number(const char* key, float& out) {
        double d = out;
        Number(key, d, -3.0e38, 3.0e38, "a number");
        out = static_cast<float>(d);
    }
    void Int(const char* key, int& out) {
        if (!Has(key)) return;
        const nlohmann::json& v = object_.at(key);
        if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())) out = v.get<int>();
        else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() >= std::numeric_limits<int>::min() &&
                 v.get<int64_t>() <= std::numeric_limits<int>::max())
            out = v.get<int>();
        else Wrong(key, "a whole number of 32 bits");
    }
    void Bool(const char* key, bool& out) {
        if (!Has(key)) return;
        const nlohmann::json& v = object_.at(key);
        if (v.is_boolean()) out = v.get<bool>();
        else Wrong(key, "true or false");
    }
    void Text(const char* key, std::string& out) {
        if (!Has(key)) return;
        const nlohmann::json& v = object_.at(key);
        if (v.is_string()) out = v.get<std::string>();
        else Wrong(key, "a text");
    }
    void Choice(const char* key, std::string& out, std::initializer_list<const char*> allowed) {
        std::string v = out;
        Text(key, v);
        for (const char* a : allowed)
            if (v == a) {
                out = v;
                return;
            }
        Wrong(key, "one of the known words");
    }
    const nlohmann::json* Object(const char* key) {
        if (!Has(key)) return nullptr;
        const nlohmann::json& v = object_.at(key);
        if (v.is_object()) return &v;
        Wrong(key, "an object");
        return nullptr;
    }
    void Wrong(const std::string& key, const char* expected) {
        if (report_) engine::LogError(where_ + "." + engine::json::Excerpt(key) + ": expected " + expected);
    }
    void ReportUnknown() {
        if (!report_) return;
        for (const auto& [key, value] : object_.items())
            if (!asked_.count(key)) engine::LogWarning(where_ + "." + engine::json::Excerpt(key) + ": unknown field, ignored");
    }
    const std::string& where() const { return where_; }

private:
    const nlohmann::json& object_;
    std::string where_;
    bool report_;
    std::set<std::string> asked_;
};

}  // namespace sdk
