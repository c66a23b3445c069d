// Where the desktop and headless front ends keep their files: the folder
// given with --data-dir, else $TIVORRA_DATA_DIR, else $XDG_DATA_HOME/tivorra,
// else ~/.local/share/tivorra. The store lives in it as settings.sqlite.
#pragma once

#include <optional>
#include <string>

namespace platform {

inline constexpr const char* kStoreFileName = "settings.sqlite";

// Resolves the data folder; `override_` is the --data-dir value, empty when
// the option was not given. Empty variables are treated as unset and a
// relative $XDG_DATA_HOME is ignored, as the XDG rules ask. Returns an empty
// string only when no home folder can be found at all.
std::string dataDir(const std::string& override_);

// Creates `dir` and its parents if needed. Returns false, with one line on
// stderr, when it cannot be created or is not a folder.
bool ensureDir(const std::string& dir);

// Reads a data file (a scene, a prefab, the links) by a path relative to
// `root`. Paths come from scene files, so an absolute path or one that
// climbs out of the root with ".." is refused, like a missing file.
std::optional<std::string> readFileUnder(const std::string& root, const std::string& path);

// The store file inside `dir`.
std::string storePath(const std::string& dir);

} // namespace platform
