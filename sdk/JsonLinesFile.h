#pragma once
// A file of JSON lines in the data folder, one object a line, appended and flushed at each write.
#include <string>

#include <nlohmann/json.hpp>

namespace sdk {

class JsonLinesFile {
public:
    explicit JsonLinesFile(std::string fileName) : fileName_(std::move(fileName)) {}

    // False (with one error line until a write succeeds again) when the file cannot be written.
    bool Append(const nlohmann::ordered_json& line);
    // The file's path in the current data folder.
    std::string path() const;

private:
    std::string fileName_;
    bool failing_ = false;
};

}  // namespace sdk
