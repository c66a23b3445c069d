// Scene data: the build list (scene index -> name and file), the sound clips,
// and scene files of objects with components, behaviours and prefabs. Every
// error is one SceneError naming the file, the object and the field; a scene
// either builds whole or not at all.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Platform.h"

namespace engine {

class Registry;

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SceneEntry {
    std::string name;
    std::string file;
};

struct BuildList {
    std::vector<SceneEntry> scenes;
    std::string soundsFile; // empty: no clips
};

// Parses build.json; throws SceneError.
BuildList parseBuildList(const std::string& file, const std::string& text);
// Parses a sounds file; throws SceneError.
std::vector<ClipDesc> parseClips(const std::string& file, const std::string& text);

class SceneLoader {
public:
    using ReadFile = std::function<std::optional<std::string>(const std::string&)>;
    using MakeObject = std::function<std::unique_ptr<Object>(const std::string& name)>;

    SceneLoader(ReadFile read, const Registry& registry, std::set<std::string> clips);

    // Builds every object of the scene in `text` (read from `file`), in
    // creation order, parents before children. No hook runs here.
    std::vector<std::unique_ptr<Object>> build(const std::string& file, const std::string& text,
                                               const MakeObject& make) const;

private:
    ReadFile read_;
    const Registry& registry_;
    std::set<std::string> clips_;
};

} // namespace engine
