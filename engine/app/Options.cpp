/*
 * Turns command-line arguments into an Options value, or into nothing plus one error line. Parse
 * walks the list once and matches each argument by its exact name; an option that takes a value
 * consumes the next argument as well. Unknown arguments are errors, so the list must not include
 * the program name. Options left out keep the struct's defaults, and when one is repeated the last
 * value wins.
 */
#include "engine/app/Options.h"

#include <cerrno>
#include <cstdlib>

namespace engine {
namespace {
bool ParseInt(const std::string& s, long long& out) {
    // Needed because the end test below would accept an empty text: nothing is parsed, yet end
    // already points at the terminator.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number. The end test refuses trailing text, as in "12x".
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end && *end == '\0';
}
}  // namespace

std::string Options::Usage() {
    return "usage: game [--headless] [--frames N] [--level HERO:N] [--scene NAME|PATH] [--input FILE] "
           "[--state-out FILE] [--screenshot FILE] [--data-dir DIR] [--assets DIR] [--seed N] [--dt S] [--log FILE]";
}

std::optional<Options> Options::Parse(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) -> bool {
            // Only a double dash counts as the next option, so "--log --headless" reports a
            // missing value, while "--frames -5" passes here and gets the range message instead.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = "game: " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Only noted: parsing goes on, so a bad argument after it still fails the whole call.
            o.help = true;
        } else if (a == "--frames") {
            long long n;
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, n) || n < 0) {
                error = "game: --frames takes a whole number >= 0, not \"" + v + "\"";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seed") {
            long long n;
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, n) || n < 0) {
                error = "game: --seed takes a whole number >= 0, not \"" + v + "\"";
                return std::nullopt;
            }
            o.seed = static_cast<unsigned long long>(n);
        } else if (a == "--dt") {
            double d;
            if (!value(v)) return std::nullopt;
            // strtod also reads "nan" and "inf"; !(d > 0) refuses the first and the upper limit
            // the second.
            if (!ParseDouble(v, d) || !(d > 0) || d > 10) {
                error = "game: --dt takes seconds above 0 and at most 10, not \"" + v + "\"";
                return std::nullopt;
            }
            o.dt = d;
        } else if (a == "--level") {
            if (!value(o.level)) return std::nullopt;
            const auto colon = o.level.find(':');
            long long n;
            // Splits at the first colon: "Duskhand:3" passes, while ":3", "Duskhand:",
            // "Duskhand:0" and "A:B:3" are refused. The hero name itself is not checked against
            // anything here.
            if (colon == std::string::npos || colon == 0 || !ParseInt(o.level.substr(colon + 1), n) || n < 1) {
                error = "game: --level takes HERO:N (e.g. Duskhand:3), not \"" + o.level + "\"";
                return std::nullopt;
            }
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.input)) return std::nullopt;
        } else if (a == "--state-out") {
            if (!value(o.stateOut)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assets)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(o.log)) return std::nullopt;
        } else {
            error = "game: unknown option \"" + a + "\"; " + Usage();
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace engine
