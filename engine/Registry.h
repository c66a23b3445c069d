// The behaviour classes a scene file may name, each under its exact class
// name with its public fields, and the process-wide statics a tool may print.
// Scene files set fields by name; the registry checks type and range.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Behaviour.h"

namespace engine {

// A field value that does not fit its field; the loader adds file and object.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FieldInfo {
    std::function<void(Behaviour&, const nlohmann::ordered_json&)> set;
    std::function<nlohmann::ordered_json(const Behaviour&)> get;
};

struct ClassInfo {
    std::function<std::unique_ptr<Behaviour>()> create;
    std::map<std::string, FieldInfo> fields;
};

void checkFieldValue(const nlohmann::ordered_json& v, int& out, double lo, double hi);
void checkFieldValue(const nlohmann::ordered_json& v, float& out, double lo, double hi);
void checkFieldValue(const nlohmann::ordered_json& v, bool& out, double lo, double hi);
void checkFieldValue(const nlohmann::ordered_json& v, std::string& out, double lo, double hi);

class Registry {
public:
    template <class T> class ClassBuilder {
    public:
        explicit ClassBuilder(ClassInfo& info) : info_(info) {}
        // A public field; numbers may carry an inclusive range.
        template <class V>
        ClassBuilder& field(const std::string& name, V T::*member, double lo = std::numeric_limits<double>::lowest(),
                            double hi = std::numeric_limits<double>::max())
        {
            info_.fields[name] = FieldInfo{
                [member, lo, hi](Behaviour& b, const nlohmann::ordered_json& v) {
                    checkFieldValue(v, static_cast<T&>(b).*member, lo, hi);
                },
                [member](const Behaviour& b) { return nlohmann::ordered_json(static_cast<const T&>(b).*member); }};
            return *this;
        }

    private:
        ClassInfo& info_;
    };

    template <class T> ClassBuilder<T> add(const std::string& className)
    {
        static_assert(std::is_base_of_v<Behaviour, T>);
        ClassInfo& info = classes_[className];
        info.create = [] { return std::make_unique<T>(); };
        return ClassBuilder<T>(info);
    }

    const ClassInfo* find(const std::string& className) const;

    // A scene file format of the game's own, by file extension (".lvl"): the
    // converter turns the file's text into scene JSON, or throws SceneError
    // naming the file and line.
    using SceneConverter = std::function<std::string(const std::string& file, const std::string& text)>;
    void addSceneFormat(const std::string& extension, SceneConverter convert)
    {
        formats_[extension] = std::move(convert);
    }
    const SceneConverter* findSceneFormat(const std::string& file) const;

    using StaticRef = std::variant<int*, float*, bool*>;
    void addStatic(const std::string& name, StaticRef ref) { statics_[name] = ref; }
    // The value of a named static as JSON, or nullopt for an unknown name.
    std::optional<nlohmann::ordered_json> readStatic(const std::string& name) const;
    const std::map<std::string, StaticRef>& statics() const { return statics_; }

private:
    std::map<std::string, ClassInfo> classes_;
    std::map<std::string, StaticRef> statics_;
    std::map<std::string, SceneConverter> formats_;
};

} // namespace engine
