#include "engine/storage/PlayerPrefs.h"

#include "engine/storage/Storage.h"

#include "engine/base/Json.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <variant>

namespace engine {
namespace {

// Each value keeps its type in the file, so a key read with another type can give the default.
using Value = std::variant<int, float, std::string>;

struct Prefs {
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, Value> values;
};

Prefs& State() {
    static Prefs prefs;
    return prefs;
}

std::string PrefsPath() { return (std::filesystem::path(storage::DataDir()) / "prefs.json").string(); }

// JSON has no NaN or infinities; they are kept as these words so every float comes back.
constexpr const char* kNaN = "NaN";
constexpr const char* kInf = "Infinity";
constexpr const char* kNegInf = "-Infinity";

// The shortest text that reads back as the same float ("0.1", not 0.10000000149011612), unless going
// through a double would round it to a neighbour; then the float's exact double value.
nlohmann::json FloatToJson(float f) {
    if (std::isnan(f)) return kNaN;
    if (std::isinf(f)) return f > 0 ? kInf : kNegInf;
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, f).ptr;
    double d = 0.0;
    std::from_chars(buf, end, d);
    if (std::bit_cast<std::uint32_t>(static_cast<float>(d)) == std::bit_cast<std::uint32_t>(f)) return d;
    return static_cast<double>(f);
}

// Empty when the stored value is a float; otherwise what is wrong with it.
std::string FloatFromJson(const nlohmann::json& v, float& out) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == kNaN) out = std::numeric_limits<float>::quiet_NaN();
        else if (s == kInf) out = std::numeric_limits<float>::infinity();
        else if (s == kNegInf) out = -std::numeric_limits<float>::infinity();
        else return "not a number";
        return {};
    }
    if (!v.is_number()) return "not a number";
    const double d = v.get<double>();
    // Halfway above the largest float is where narrowing turns into infinity; shortest texts of the
    // largest float ("3.4028235e+38") read as doubles slightly above it and must still be accepted.
    const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (std::fabs(d) >= overflow) return "out of float range";
    out = static_cast<float>(d);
    return {};
}

nlohmann::json ToJson(const Value& value) {
    nlohmann::json entry;
    if (const int* i = std::get_if<int>(&value)) {
        entry["type"] = "int";
        entry["value"] = *i;
    } else if (const float* f = std::get_if<float>(&value)) {
        entry["type"] = "float";
        entry["value"] = FloatToJson(*f);
    } else {
        entry["type"] = "string";
        entry["value"] = std::get<std::string>(value);
    }
    return entry;
}

std::string FromJson(const nlohmann::json& entry, Value& out) {
    if (!entry.is_object() || !entry.contains("type") || !entry.contains("value"))
        return "not an object with \"type\" and \"value\"";
    const nlohmann::json& type = entry["type"];
    const nlohmann::json& v = entry["value"];
    if (type == "int") {
        if (!v.is_number_integer()) return "not an integer";
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<int>::max()
                                   : v.get<std::int64_t>() < std::numeric_limits<int>::min())
            return "out of 32-bit range";
        out = v.get<int>();
        return {};
    }
    if (type == "float") {
        float f = 0.0f;
        std::string problem = FloatFromJson(v, f);
        if (problem.empty()) out = f;
        return problem;
    }
    if (type == "string") {
        if (!v.is_string()) return "not a string";
        out = v.get<std::string>();
        return {};
    }
    return "unknown type " + json::ExcerptValue(type);
}

// Equal down to the bit: 0 replaced by -0 is a change, the same NaN set again is not.
bool Same(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

Prefs& Loaded() {
    Prefs& p = State();
    if (p.loaded) return p;
    p.loaded = true;
    p.dirty = false;
    p.values.clear();
    std::map<std::string, Value> read;
    const auto doc = storage::ReadJsonFile(PrefsPath(), [&read](const nlohmann::json& j) -> std::string {
        if (!j.is_object()) return "the top level is not an object";
        for (const auto& [key, entry] : j.items()) {
            Value value;
            if (std::string problem = FromJson(entry, value); !problem.empty())
                return "key \"" + key + "\": " + problem;
            read.emplace(key, std::move(value));
        }
        return {};
    });
    if (doc) p.values = std::move(read);
    return p;
}

template <typename T>
T Get(const std::string& key, const T& defaultValue) {
    const Prefs& p = Loaded();
    const auto it = p.values.find(key);
    if (it == p.values.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
}

void Set(const std::string& key, Value value) {
    Prefs& p = Loaded();
    auto it = p.values.find(key);
    if (it != p.values.end() && Same(it->second, value)) return;
    p.values.insert_or_assign(key, std::move(value));
    p.dirty = true;
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Get(key, defaultValue); }
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Get(key, defaultValue); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get(key, defaultValue);
}

void PlayerPrefs::SetInt(const std::string& key, int value) { Set(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) != 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    if (Loaded().values.erase(key) != 0) State().dirty = true;
}

void PlayerPrefs::DeleteAll() {
    Prefs& p = Loaded();
    if (p.values.empty()) return;
    p.values.clear();
    p.dirty = true;
}

void PlayerPrefs::Save() {
    Prefs& p = State();
    if (!p.loaded || !p.dirty) return;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : p.values) doc[key] = ToJson(value);
    // Bytes that are not UTF-8 become U+FFFD rather than making the whole file unwritable.
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (storage::WriteFileAtomically(PrefsPath(), text)) p.dirty = false;
}

void PlayerPrefs::Flush() { Save(); }

void PlayerPrefs::Reload() { State() = Prefs{}; }

}  // namespace engine
