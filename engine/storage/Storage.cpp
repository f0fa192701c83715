/*
 * Holds the current data folder and does the file work beneath the stores, using POSIX calls for
 * reading and writing. ReadJsonFile reads, parses and then runs the caller's check; a failure at
 * any of these steps goes through ReportDamaged to MoveAside. WriteFileAtomically fills a
 * temporary file, syncs it, renames it over the target and syncs the folder, in that order. The
 * folder is shared state that SetDataDir changes, dropping the preferences loaded from the old
 * one.
 */
#include "engine/storage/Storage.h"

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/storage/PlayerPrefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine::storage {
namespace fs = std::filesystem;

namespace {

// The default is worked out on the first call only; later changes to the environment have no
// effect here.
std::string& CurrentDir() {
    static std::string dir = DefaultDataDir();
    return dir;
}

std::string ErrnoText(int err) { return std::strerror(err); }

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// write() may accept fewer bytes than asked, so the loop goes on from where it stopped: if 4096 of
// 10000 bytes are taken, the next call offers 5904. On false, errno still holds the reason.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The rename itself must reach the disk too, or a crash can bring back the old name's content.
void SyncFolder(const fs::path& folder) {
    // A bare file name such as "prefs.json" has an empty parent path, which open() would reject,
    // so "." stands in for it.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

enum class ReadStatus { Ok, Absent, Unreadable };

// Fills error only for Unreadable, when text may hold just part of the file.
ReadStatus ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist and there
        // is nothing to move aside.
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Absent;
        error = "cannot be opened: " + ErrnoText(errno);
        return ReadStatus::Unreadable;
    }
    text.clear();
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot be read: " + ErrnoText(errno);
            ::close(fd);
            return ReadStatus::Unreadable;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadStatus::Ok;
}

void ReportDamaged(const std::string& path, const std::string& problem) {
    std::string why;
    const std::string aside = MoveAside(path, &why);
    if (aside.empty())
        LogError(path + " is damaged (" + problem + ") and could not be moved aside: " + why);
    else
        LogError(path + " is damaged (" + problem + "); moved aside to " + aside);
}

}  // namespace

std::string DefaultDataDir() {
    // Relative XDG paths are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return (fs::path(xdg) / "ricochet-heroes").string();
    // An empty HOME would turn this into a path relative to the working directory.
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return (fs::path(home) / ".local" / "share" / "ricochet-heroes").string();
    return "./data";
}

void SetDataDir(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) LogError("Could not create the data folder " + dir + ": " + ec.message());
    // Switch anyway: writes then fail with their own error line instead of landing in the old folder.
    CurrentDir() = dir;
    // Reload only clears memory. Without it, values from the old folder could be saved into the
    // new one.
    PlayerPrefs::Reload();
}

const std::string& DataDir() { return CurrentDir(); }

bool WriteFileAtomically(const std::string& path, const std::string& text) {
    const fs::path target(path);
    const fs::path folder = target.parent_path();
    const std::string temp = path + ".tmp";
    // The message is built before the call, so an errno used in it is read before unlink can
    // change it.
    auto fail = [&](const std::string& why) {
        ::unlink(temp.c_str());
        LogError("Could not write " + path + ": " + why);
        return false;
    };

    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return fail("cannot create the folder " + folder.string() + ": " + ec.message());
    }
    // No O_EXCL: a temporary file left by a crash must not block every later save.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        // Not ours to remove when it could not be opened (it may be a folder or someone else's file).
        LogError("Could not write " + path + ": cannot create " + temp + ": " + ErrnoText(err));
        return false;
    }
    if (!WriteAll(fd, text)) {
        // Copied first because close() may overwrite errno.
        const int err = errno;
        ::close(fd);
        return fail("write failed: " + ErrnoText(err));
    }
    // The data must be on disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("fsync failed: " + ErrnoText(err));
    }
    if (::close(fd) != 0) return fail("close failed: " + ErrnoText(errno));
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename failed: " + ErrnoText(errno));
    SyncFolder(folder);
    return true;
}

std::string MoveAside(const std::string& path, std::string* error) {
    const std::string base = path + ".damaged-" + UtcStamp();
    std::string aside = base;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as a taken name. A
    // third file moved in the same second gets "-2".
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        if (error) *error = ec.message();
        return {};
    }
    return aside;
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& path, const JsonCheck& check) {
    std::string text, error;
    switch (ReadWholeFile(path, text, error)) {
        case ReadStatus::Absent: return std::nullopt;
        case ReadStatus::Unreadable: ReportDamaged(path, error); return std::nullopt;
        case ReadStatus::Ok: break;
    }
    std::string what;
    // The player's own record is not held to the content limit; only to a bound no real save nears.
    auto parsed = json::Parse(text, what, 256u * 1024u * 1024u);
    if (!parsed) {
        ReportDamaged(path, what);
        return std::nullopt;
    }
    nlohmann::json doc = std::move(*parsed);
    // An empty check accepts whatever parses. A check may fill the caller's variables before
    // refusing, so use them only when a document is returned, as PlayerPrefs does.
    if (check) {
        if (std::string problem = check(doc); !problem.empty()) {
            ReportDamaged(path, problem);
            return std::nullopt;
        }
    }
    return doc;
}

}  // namespace engine::storage
