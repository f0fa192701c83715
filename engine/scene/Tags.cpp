/*
 * Keeps the program-wide tag list, which starts with five built-in tags; the template builder
 * refuses tags not in it, so register custom ones before loading data.
 */
#include "engine/scene/Tags.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<std::string>& List() {
    static std::vector<std::string> tags{"Untagged", "MainCamera", "EditorOnly", "Respawn", "Finish"};
    return tags;
}
}  // namespace

void Tags::Register(const std::string& tag) {
    if (!IsKnown(tag)) List().push_back(tag);
}
bool Tags::IsKnown(const std::string& tag) { return std::find(List().begin(), List().end(), tag) != List().end(); }
std::vector<std::string> Tags::All() { return List(); }

}  // namespace engine
