// The scene data as one file the page fetches: every file of the scenes
// folder by its path, packed at build time so the wasm needs no file system.
// Layout, little-endian: "TVPK", u32 file count, then per file a u16 path
// length, the path, a u32 byte length and the bytes.
#pragma once

#include <map>
#include <string>

namespace web {

using Files = std::map<std::string, std::string>;

std::string packFiles(const Files& files);

// The files of a pack; false (and `error` says why) for a pack that is cut
// short or not a pack at all, in which case `out` is left empty.
bool unpackFiles(const std::string& pack, Files& out, std::string& error);

} // namespace web
