#pragma once
// Keyboard keys. Printable keys carry their lower-case character code (as SDL's key codes do), so a
// backend maps them without a table; the rest have numbers of their own above that range.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0', Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    UpArrow = 1000,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

// Key names as the game writes them: "a".."z", "0".."9", "space", "return" (or "enter"), "escape",
// "tab", "backspace", "delete", "up", "down", "left", "right", "left shift", "right shift",
// "left ctrl", "right ctrl", "f1".."f12". Case-insensitive; nothing for an unknown name.
std::optional<KeyCode> KeyFromName(std::string_view name);
std::string KeyName(KeyCode key);

}  // namespace engine
