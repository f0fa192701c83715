#pragma once
// The tag vocabulary. Data files may use only registered tags, so a misspelt tag is an error at load.
#include <string>
#include <vector>

namespace engine {

class Tags {
public:
    static void Register(const std::string& tag);
    static bool IsKnown(const std::string& tag);
    static std::vector<std::string> All();
    static inline const std::string Untagged = "Untagged";
};

}  // namespace engine
