#include "platform/desktop/GameData.h"

#include <filesystem>
#include <sstream>

namespace desktop {

std::vector<std::string> dataFolderCandidates(const std::string& binaryDir, const char* xdgDataHome,
                                              const char* xdgDataDirs, const char* home)
{
    std::vector<std::string> out;
    if (!binaryDir.empty()) {
        out.push_back((std::filesystem::path(binaryDir) / ".." / "share" / "tivorra").lexically_normal().string());
    }
    auto add = [&out](const std::filesystem::path& base) {
        if (base.is_absolute()) {
            out.push_back((base / "tivorra").lexically_normal().string());
        }
    };
    if (xdgDataHome != nullptr && xdgDataHome[0] != '\0') {
        add(xdgDataHome);
    } else if (home != nullptr && home[0] != '\0') {
        add(std::filesystem::path(home) / ".local" / "share");
    }
    const std::string dirs =
        xdgDataDirs != nullptr && xdgDataDirs[0] != '\0' ? xdgDataDirs : "/usr/local/share:/usr/share";
    std::istringstream in(dirs);
    for (std::string dir; std::getline(in, dir, ':');) {
        if (!dir.empty()) {
            add(dir);
        }
    }
    return out;
}

std::string findDataFolder(const std::vector<std::string>& candidates)
{
    for (const std::string& dir : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::path(dir) / "build.json", ec)) {
            return dir;
        }
    }
    return "";
}

} // namespace desktop
