#pragma once
// Reading JSON from outside the program (content, saves, scripts, the stand-ins' files) with bounds:
// a file over 16 MB is refused before it is read, nesting deeper than 256 is refused before it is
// parsed, and a fault never throws. Error texts never repeat more than a short excerpt of the input.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

inline constexpr size_t kMaxFileBytes = 16u * 1024u * 1024u;
inline constexpr int kMaxDepth = 256;

// Parses text; nothing, with `what` set ("not valid JSON (byte 12)", "/a/0: a number beyond the range of a double", ...), on failure.
std::optional<nlohmann::json> Parse(std::string_view text, std::string& what, size_t maxBytes = kMaxFileBytes);
// Reads and parses a file; nothing on failure, with `error` set to "<file>: /: <what is wrong>".
std::optional<nlohmann::json> ParseFile(const std::string& file, std::string& error);
// Reads a whole file of at most maxBytes; false with `what` set when it cannot be read or is larger.
bool ReadText(const std::string& file, std::string& out, std::string& what, size_t maxBytes = kMaxFileBytes);
// The deepest nesting of arrays and objects in the text (strings skipped); stops counting past limit.
int NestingDepth(std::string_view text, int limit = kMaxDepth);

// At most `max` characters of s, with a note of how much was left out, for error lines.
std::string Excerpt(std::string_view s, size_t max = 120);
// A JSON value as text for an error line, bounded the same way.
std::string ExcerptValue(const nlohmann::json& j, size_t max = 120);

}  // namespace engine::json
