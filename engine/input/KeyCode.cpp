/*
 * Converts between key names and KeyCode values in both directions. Letters and digits are their
 * own codes, function keys are computed from F1, and the rest go through the kNamed table, which
 * both functions search.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {
namespace {
// Names here must be lower case, because KeyFromName folds its input before comparing. A new row
// also needs the array size raised.
constexpr std::array<std::pair<std::string_view, KeyCode>, 16> kNamed{{
    {"space", KeyCode::Space},
    {"return", KeyCode::Return},
    {"enter", KeyCode::Return},
    {"escape", KeyCode::Escape},
    {"tab", KeyCode::Tab},
    {"backspace", KeyCode::Backspace},
    {"delete", KeyCode::Delete},
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},
    {"left shift", KeyCode::LeftShift},
    {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl},
    {"right ctrl", KeyCode::RightControl},
    {"none", KeyCode::None},
}};
}  // namespace

std::optional<KeyCode> KeyFromName(std::string_view name) {
    std::string lower;
    for (char c : name) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower.size() == 1) {
        const char c = lower[0];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return static_cast<KeyCode>(c);
        return std::nullopt;
    }
    for (const auto& [n, k] : kNamed)
        if (n == lower) return k;
    if (lower.size() >= 2 && lower[0] == 'f') {
        int n = 0;
        for (size_t i = 1; i < lower.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return std::nullopt;
            n = n * 10 + (lower[i] - '0');
            // Stopping as soon as n passes 12 also keeps a long run of digits from overflowing the
            // int.
            if (n > 12) return std::nullopt;
        }
        // F1 to F12 are consecutive, so "f12" gives F1 + 11, while "f0" is turned away.
        if (n >= 1) return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::F1) + n - 1);
    }
    return std::nullopt;
}

std::string KeyName(KeyCode key) {
    const auto v = static_cast<int32_t>(key);
    if ((v >= 'a' && v <= 'z') || (v >= '0' && v <= '9')) return std::string(1, static_cast<char>(v));
    for (const auto& [n, k] : kNamed)
        if (k == key && n != "enter") return std::string(n);
    if (v >= static_cast<int32_t>(KeyCode::F1) && v <= static_cast<int32_t>(KeyCode::F12))
        return "f" + std::to_string(v - static_cast<int32_t>(KeyCode::F1) + 1);
    // KeyFromName does not read this fallback form back, so such a key does not survive a round
    // trip.
    return "key " + std::to_string(v);
}

}  // namespace engine
