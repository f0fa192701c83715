/*
 * Reads JSON text under limits and turns faults into short error texts. ParseFile loads the bytes
 * with ReadText and passes them to Parse, which checks size and nesting before the real parser
 * runs. When that parser meets a number too large for a double, a SAX handler walks the text a
 * second time, just to name the field that holds it. Excerpt and ExcerptValue bound what is quoted
 * from the input.
 */
#include "engine/base/Json.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace engine::json {

// Counts brackets without checking that they match. It stops at the first level past the limit, so
// limit + 1 means "too deep", not the true depth. [{"a":"[["}] gives 2, as the brackets inside the
// string are skipped.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Steps over the escaped character, so \" does not end the string.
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

namespace {
// Walks a text that does not parse to say where it fails, as a JSON path ("/components/0/speed").
class FaultPath : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string path;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        frames_.back().key = Excerpt(k, 60);
        frames_.back().haveKey = true;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    // Joins the open containers into a path, outermost first, and returns false to end the walk.
    // In {"a":[1,1e400]} the frames hold key a and index 1, giving /a/1.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        for (const Frame& f : frames_) {
            if (f.array) path += "/" + std::to_string(f.index);
            else if (f.haveKey) path += "/" + f.key;
        }
        return false;
    }

private:
    struct Frame {
        bool array = false;
        // Values finished so far, which is also the index of the one being read.
        size_t index = 0;
        std::string key;
        bool haveKey = false;
    };
    std::vector<Frame> frames_;

    bool Value() {
        if (!frames_.empty()) {
            if (frames_.back().array) ++frames_.back().index;
            else frames_.back().haveKey = false;
        }
        return true;
    }
    bool Open(bool array) {
        frames_.push_back({array, 0, {}, false});
        return true;
    }
    bool Close() {
        // The closed container is itself a finished value of its parent, so the parent's index or
        // key moves on.
        frames_.pop_back();
        return Value();
    }
};

std::string WhereItFails(std::string_view text) {
    FaultPath walk;
    nlohmann::json::sax_parse(text, &walk, nlohmann::json::input_format_t::json, false);
    return walk.path.empty() ? "/" : walk.path;
}
}  // namespace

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
        // The parser's only range fault: a number beyond what a double holds (1e400). Said with the
        // path of the field that holds it.
        what = WhereItFails(text) + ": a number beyond the range of a double";
        return std::nullopt;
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
        // Checked before each block is added, so out never exceeds maxBytes however large the file
        // is.
        if (out.size() + n > maxBytes) {
            what = "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
            out.clear();
            return false;
        }
        out.append(buffer, n);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart.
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
    // A fault that carries its own path starts with a slash and is kept as it is; others get the
    // root path: "f.json: /a/1: a number beyond..." against "f.json: /: not valid JSON (byte 12)".
    if (!j) error = file + ": " + (what.rfind('/', 0) == 0 ? what : "/: " + what);
    return j;
}

std::string Excerpt(std::string_view s, size_t max) {
    if (s.size() <= max) return std::string(s);
    // Cut on a character boundary, not inside a UTF-8 sequence.
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    // With max 120, 200 ASCII bytes give the first 120 and "... (80 more characters)"; the count
    // is in bytes.
    return std::string(s.substr(0, cut)) + "... (" + std::to_string(s.size() - cut) + " more characters)";
}

std::string ExcerptValue(const nlohmann::json& j, size_t max) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s.size() > max) return "\"" + Excerpt(s, max) + "\"";
    } else if (j.is_structured() && j.size() > max) {
        // Tells a large container by its count rather than dumping it.
        return j.is_array() ? "a list of " + std::to_string(j.size()) + " values" : "an object of " + std::to_string(j.size()) + " fields";
    }
    // The replace handler substitutes a character for invalid UTF-8, where dump would otherwise
    // throw.
    return Excerpt(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), max);
}

}  // namespace engine::json
