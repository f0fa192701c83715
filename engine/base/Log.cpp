/*
 * Sends every log line through Write, which bounds its length, adds the level's prefix and passes
 * it to standard error, to the log file if one is set and to each live LogCapture. These targets
 * are state shared by the whole program, changed by SetLogToStderr, SetLogFile and the capture's
 * constructor and destructor.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace engine {
namespace {
// Built on first use, so logging from another file's static constructors finds it ready.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}
std::unique_ptr<std::ofstream>& File() {
    static std::unique_ptr<std::ofstream> file;
    return file;
}
bool g_stderr = true;

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Log: return "log: ";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "log: ";
}
}  // namespace

// A line never repeats more than this much of what it reports (a damaged file's 200 MB value).
constexpr size_t kMaxLineChars = 2000;

void Write(LogLevel level, std::string_view full) {
    // Declared out here because text may point into it until the end of the function.
    std::string bounded;
    std::string_view text = full;
    if (full.size() > kMaxLineChars) {
        size_t cut = kMaxLineChars;
        while (cut > 0 && (static_cast<unsigned char>(full[cut]) & 0xC0) == 0x80) --cut;
        // 2500 ASCII bytes become the first 2000 and "... (500 more characters)".
        bounded = std::string(full.substr(0, cut)) + "... (" + std::to_string(full.size() - cut) + " more characters)";
        text = bounded;
    }
    std::string line = Prefix(level);
    line.append(text);
    line.push_back('\n');
    if (g_stderr) std::fwrite(line.data(), 1, line.size(), stderr);
    if (auto& f = File(); f && f->good()) {
        f->write(line.data(), static_cast<std::streamsize>(line.size()));
        // Flushed line by line, so the file is current even if the program ends abruptly.
        f->flush();
    }
    // Captures get the bounded text without prefix or newline; the level is kept apart.
    for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(text)});
}

void Log(std::string_view text) { Write(LogLevel::Log, text); }
void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { Write(LogLevel::Error, text); }

bool SetLogFile(const std::string& path) {
    // The old file closes first, so if the new one cannot be opened, no file is written.
    File().reset();
    if (path.empty()) return true;
    auto f = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!f->good()) return false;
    File() = std::move(f);
    return true;
}

void SetLogToStderr(bool on) { g_stderr = on; }

LogCapture::LogCapture() { Captures().push_back(this); }
LogCapture::~LogCapture() {
    auto& c = Captures();
    // Removed by address, so captures may end in any order.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}
int LogCapture::Count(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    }));
}
bool LogCapture::Contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

}  // namespace engine
