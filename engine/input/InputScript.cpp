/*
 * Turns a JSON list into pointer events sorted by frame, checking each entry strictly and giving
 * up at the first fault. LoadFile reads the document and hands it to Parse, which uses ReadPoint
 * for the coordinates. Errors travel back through the caller's string beside an empty optional, so
 * a partial list is never returned.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/base/Json.h"

namespace engine {
namespace {
// On failure the reason goes to what, without a path, which Parse adds. The value of out is not to
// be used then, as it is written before the unit range is checked.
bool ReadPoint(const nlohmann::json& j, Vector2& out, bool unitRange, std::string& what) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        what = "expected [x, y], two numbers";
        return false;
    }
    const double x = j[0].get<double>(), y = j[1].get<double>();
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) {
        what = "expected finite numbers";
        return false;
    }
    // Narrowing comes before the range check, so a value such as 1.00000001 rounds to 1 and
    // passes.
    out = Vector2(static_cast<float>(x), static_cast<float>(y));
    if (unitRange && (out.x < 0 || out.x > 1 || out.y < 0 || out.y > 1)) {
        what = "expected u and v from 0 to 1";
        return false;
    }
    return true;
}
}  // namespace

std::optional<std::vector<InputScriptEvent>> InputScript::Parse(const nlohmann::json& doc, const std::string& file,
                                                                std::string& error) {
    // Returning nullopt lets each check report and leave Parse in one statement.
    auto fail = [&](const std::string& path, const std::string& what) {
        error = file + ": " + path + ": " + what;
        return std::nullopt;
    };
    if (!doc.is_array()) return fail("/", "expected a list of pointer events");
    std::vector<InputScriptEvent> events;
    events.reserve(doc.size());
    for (size_t i = 0; i < doc.size(); ++i) {
        const std::string at = "/" + std::to_string(i);
        const nlohmann::json& e = doc[i];
        if (!e.is_object()) return fail(at, "expected an object");
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "frame" && it.key() != "type" && it.key() != "world" && it.key() != "screen")
                return fail(at + "/" + it.key(), "unknown field");
        InputScriptEvent ev;
        if (!e.contains("frame")) return fail(at + "/frame", "missing");
        if (!e["frame"].is_number_integer() || e["frame"].get<long long>() < 0)
            return fail(at + "/frame", "expected a frame number from 0 up");
        ev.frame = e["frame"].get<long long>();
        if (!e.contains("type")) return fail(at + "/type", "missing");
        // A type that is not a string becomes empty text and falls through to the same error as an
        // unknown word.
        const std::string type = e["type"].is_string() ? e["type"].get<std::string>() : "";
        if (type == "down") ev.phase = PointerPhase::Down;
        else if (type == "move") ev.phase = PointerPhase::Move;
        else if (type == "up") ev.phase = PointerPhase::Up;
        else return fail(at + "/type", "expected \"down\", \"move\" or \"up\"");
        const bool hasWorld = e.contains("world"), hasScreen = e.contains("screen");
        // Equal flags mean both keys or neither.
        if (hasWorld == hasScreen) return fail(at, "expected exactly one of \"world\" and \"screen\"");
        ev.world = hasWorld;
        std::string what;
        if (!ReadPoint(hasWorld ? e["world"] : e["screen"], ev.point, hasScreen, what))
            return fail(at + (hasWorld ? "/world" : "/screen"), what);
        events.push_back(ev);
    }
    // Stability matters: a down and an up listed for the same frame must keep their order.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return events;
}

std::optional<std::vector<InputScriptEvent>> InputScript::LoadFile(const std::string& file, std::string& error) {
    auto doc = json::ParseFile(file, error);
    if (!doc) return std::nullopt;
    return Parse(*doc, file, error);
}

}  // namespace engine
