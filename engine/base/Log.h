#pragma once
// The log: plain, warning and error lines on standard error (and a file with --log), capturable by tests.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Log, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Also write every line to this file (appending); an empty path stops it. False when it cannot be opened.
bool SetLogFile(const std::string& path);
// Standard error on or off (tests keep their output quiet while capturing).
void SetLogToStderr(bool on);

// Collects every line written while it lives; nests (the innermost and all outer ones see each line).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    int Count(LogLevel level) const;
    // Lines of this level whose text contains the fragment.
    int Count(LogLevel level, std::string_view fragment) const;
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    friend void Write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
};

}  // namespace engine
