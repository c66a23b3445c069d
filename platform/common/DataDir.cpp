#include "platform/common/DataDir.h"

#include <fstream>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeDir()
{
    std::string home = env("HOME");
    if (!home.empty())
        return home;
    // No $HOME (started from a service or a bare environment): ask the
    // password database.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] != '\0')
        return entry->pw_dir;
    return "";
}

} // namespace

std::string dataDir(const std::string& override_)
{
    if (!override_.empty())
        return override_;
    if (std::string dir = env("TIVORRA_DATA_DIR"); !dir.empty())
        return dir;
    if (std::filesystem::path xdg = env("XDG_DATA_HOME"); xdg.is_absolute())
        return (xdg / "tivorra").string();
    std::string home = homeDir();
    if (home.empty())
        return "";
    return (std::filesystem::path(home) / ".local" / "share" / "tivorra").string();
}

bool ensureDir(const std::string& dir)
{
    if (dir.empty()) {
        std::fprintf(stderr, "store: no data folder (no home folder; use --data-dir or TIVORRA_DATA_DIR)\n");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "store: cannot create data folder %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    if (!std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "store: data folder %s is not a folder\n", dir.c_str());
        return false;
    }
    return true;
}

std::string storePath(const std::string& dir)
{
    return (std::filesystem::path(dir) / kStoreFileName).string();
}

std::optional<std::string> readFileUnder(const std::string& root, const std::string& path)
{
    if (root.empty() || path.empty() || path[0] == '/' || path.find("..") != std::string::npos) {
        return std::nullopt;
    }
    std::ifstream in(root + "/" + path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace platform
