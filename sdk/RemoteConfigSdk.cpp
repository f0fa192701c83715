/*
 * Converts a JSON configuration value to text, double, integer or boolean, and formats times as
 * UTC text. Each getter tests the stored JSON type and converts what it can. A value with no
 * sensible conversion gives an empty string, 0 or false instead of an error.
 */
#include "sdk/RemoteConfigSdk.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "sdk/NumberText.h"

namespace sdk {
namespace {

// Accepts the text only if all of it is a number: "1.5" passes, while "1.5x" and " 1.5" fail. Use
// out only on true, since "1.5x" still stores 1.5 there.
bool ParseWholeDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

bool ParseWholeLong(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// Converting a double outside int64's range is undefined; such values read as 0.
int64_t CutToLong(double v) {
    // The upper bound is 2^63 itself, excluded, because INT64_MAX has no exact double. The lower
    // bound, -2^63, is exact and allowed.
    if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0) return 0;
    return static_cast<int64_t>(v);
}

}  // namespace

std::string ConfigValue::StringValue() const {
    if (value_.is_string()) return value_.get<std::string>();
    if (value_.is_boolean()) return value_.get<bool>() ? "true" : "false";
    // Unsigned must be tested first, because is_number_integer() is true for it as well and
    // 18446744073709551615 would come out as -1.
    if (value_.is_number_unsigned()) return std::to_string(value_.get<uint64_t>());
    if (value_.is_number_integer()) return std::to_string(value_.get<int64_t>());
    if (value_.is_number_float()) return FormatNumber(value_.get<double>());
    if (value_.is_structured()) return value_.dump();
    return "";
}

double ConfigValue::DoubleValue() const {
    if (value_.is_number()) return value_.get<double>();
    if (value_.is_boolean()) return value_.get<bool>() ? 1.0 : 0.0;
    double d = 0;
    if (value_.is_string() && ParseWholeDouble(value_.get<std::string>(), d)) return d;
    return 0;
}

int64_t ConfigValue::LongValue() const {
    if (value_.is_number_unsigned()) {
        const uint64_t u = value_.get<uint64_t>();
        return u > static_cast<uint64_t>(INT64_MAX) ? 0 : static_cast<int64_t>(u);
    }
    if (value_.is_number_integer()) return value_.get<int64_t>();
    if (value_.is_number_float()) return CutToLong(value_.get<double>());
    if (value_.is_boolean()) return value_.get<bool>() ? 1 : 0;
    if (value_.is_string()) {
        const std::string text = value_.get<std::string>();
        int64_t l = 0;
        // Whole integers are tried first because a double loses digits above 2^53. "2.9" fails
        // here, parses as a double and is cut to 2.
        if (ParseWholeLong(text, l)) return l;
        double d = 0;
        if (ParseWholeDouble(text, d)) return CutToLong(d);
    }
    return 0;
}

bool ConfigValue::BooleanValue() const {
    if (value_.is_boolean()) return value_.get<bool>();
    if (value_.is_number()) return value_.get<double>() != 0.0;
    if (value_.is_string()) {
        const std::string text = value_.get<std::string>();
        // Text is matched exactly, so "TRUE" and "2" are false, although the number 2 is true.
        return text == "true" || text == "1";
    }
    return false;
}

std::string FormatUtcTime(std::chrono::system_clock::time_point time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm tm{};
    // gmtime_r fills the caller's tm, not a shared static one. The epoch gives "1970-01-01
    // 00:00:00Z"; fractions of a second are not shown.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%SZ", &tm);
    return buf;
}

}  // namespace sdk
