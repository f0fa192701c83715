#include "engine/base/Json.h"

#include <cstdio>
#include <memory>

namespace engine::json {

int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) return deepest;
            }
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> Parse(std::string_view text, std::string& what, size_t maxBytes) {
    if (text.size() > maxBytes) {
        what = "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
        return std::nullopt;
    }
    if (NestingDepth(text) > kMaxDepth) {
        what = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        what = "not valid JSON (byte " + std::to_string(e.byte) + ")";
    } catch (const nlohmann::json::out_of_range&) {
        // The parser's only range fault: a number beyond what a double holds (1e400).
        what = "not valid JSON (a number beyond range)";
    } catch (const nlohmann::json::exception&) {
        what = "not valid JSON";
    }
    return std::nullopt;
}

bool ReadText(const std::string& file, std::string& out, std::string& what, size_t maxBytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!f) {
        what = "cannot be read";
        return false;
    }
    out.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) {
        if (out.size() + n > maxBytes) {
            what = "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
            out.clear();
            return false;
        }
        out.append(buffer, n);
    }
    if (std::ferror(f.get())) {
        what = "cannot be read";
        out.clear();
        return false;
    }
    return true;
}

std::optional<nlohmann::json> ParseFile(const std::string& file, std::string& error) {
    std::string text, what;
    if (!ReadText(file, text, what)) {
        error = file + ": /: " + what;
        return std::nullopt;
    }
    auto j = Parse(text, what);
    if (!j) error = file + ": /: " + what;
    return j;
}

std::string Excerpt(std::string_view s, size_t max) {
    if (s.size() <= max) return std::string(s);
    // Cut on a character boundary, not inside a UTF-8 sequence.
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return std::string(s.substr(0, cut)) + "... (" + std::to_string(s.size() - cut) + " more characters)";
}

std::string ExcerptValue(const nlohmann::json& j, size_t max) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s.size() > max) return "\"" + Excerpt(s, max) + "\"";
    } else if (j.is_structured() && j.size() > max) {
        return j.is_array() ? "a list of " + std::to_string(j.size()) + " values" : "an object of " + std::to_string(j.size()) + " fields";
    }
    return Excerpt(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), max);
}

}  // namespace engine::json
