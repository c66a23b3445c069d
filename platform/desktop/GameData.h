// Where the desktop game finds its data folder (build.json, the scenes, the
// privacy page) when --scenes is not given. An installed game keeps it in
// ../share/tivorra beside its own binary, so the whole tree can move; the
// build tree stages the same layout. After that come the XDG data folders.
// No path of the build machine is compiled in.
#pragma once

#include <string>
#include <vector>

namespace desktop {

// The folders tried, in order: `binaryDir`/../share/tivorra, then
// tivorra/ under $XDG_DATA_HOME (default ~/.local/share) and each folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share). `binaryDir` is the
// binary's own folder with a trailing '/', or empty when unknown; empty and
// relative XDG entries are skipped, as the XDG rules ask.
std::vector<std::string> dataFolderCandidates(const std::string& binaryDir, const char* xdgDataHome,
                                              const char* xdgDataDirs, const char* home);

// The first candidate holding a build.json, or empty.
std::string findDataFolder(const std::vector<std::string>& candidates);

} // namespace desktop
