#pragma once
// Scripted pointer events (--input FILE): a JSON list of {"frame": F, "type": "down" | "move" | "up",
// "world": [x, y]} or {..., "screen": [u, v]} with u, v in 0..1 from the top left of the screen.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/MathEx.h"

namespace engine {

enum class PointerPhase { Down, Move, Up };

struct InputScriptEvent {
    long long frame = 0;
    PointerPhase phase = PointerPhase::Move;
    bool world = false;   // point is a world point; else screen u, v from the top left
    Vector2 point{0, 0};
};

class InputScript {
public:
    // The events in frame order (stable for one frame). On the first fault: nothing, and error is
    // "<file>: <JSON path>: <what is wrong>".
    static std::optional<std::vector<InputScriptEvent>> Parse(const nlohmann::json& doc, const std::string& file,
                                                              std::string& error);
    static std::optional<std::vector<InputScriptEvent>> LoadFile(const std::string& file, std::string& error);
};

}  // namespace engine
