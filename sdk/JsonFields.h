/*
 * Each typed getter goes through Has, which notes the key as asked about, and then overwrites the
 * caller's variable only when the JSON type fits. The variable therefore holds the default on
 * entry. ReportUnknown compares the object's keys with those notes, so it belongs after the last
 * getter.
 */
#pragma once
// Reading the stand-ins' JSON files: one object's fields with defaults, each problem reported once.
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"

namespace sdk {

// Reads the fields of one JSON object, reporting a wrong type as an error line (the field keeps its
// default) and, at the end, any key it was not asked about as a warning.
class JsonFields {
public:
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
    void Number(const char* key, float& out) {
        double d = out;
        Number(key, d);
        out = static_cast<float>(d);
    }
    void Int(const char* key, int& out) {
        if (!Has(key)) return;
        const nlohmann::json& v = object_.at(key);
        // A value written as 3.0 is a floating number to the parser and is refused here.
        if (v.is_number_integer()) out = v.get<int>();
        else Wrong(key, "a whole number");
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
        // A missing or non-text value leaves v at the default, which is then checked like any
        // other, so the default must itself be in the allowed list or an absent key is reported as
        // wrong.
        std::string v = out;
        Text(key, v);
        for (const char* a : allowed)
            if (v == a) {
                out = v;
                return;
            }
        Wrong(key, "one of the known words");
    }
    // The pointer leads into the caller's JSON and lives no longer than it. Null means absent or
    // of the wrong type; only the latter is reported.
    const nlohmann::json* Object(const char* key) {
        if (!Has(key)) return nullptr;
        const nlohmann::json& v = object_.at(key);
        if (v.is_object()) return &v;
        Wrong(key, "an object");
        return nullptr;
    }
    void Wrong(const std::string& key, const char* expected) {
        if (report_) engine::LogError(where_ + "." + key + ": expected " + expected);
    }
    void ReportUnknown() {
        if (!report_) return;
        for (const auto& [key, value] : object_.items())
            if (!asked_.count(key)) engine::LogWarning(where_ + "." + key + ": unknown field, ignored");
    }
    const std::string& where() const { return where_; }

private:
    const nlohmann::json& object_;
    std::string where_;
    bool report_;
    std::set<std::string> asked_;
};

}  // namespace sdk
