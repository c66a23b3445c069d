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
#include "engine/Math.h"

namespace engine {

// A field value that does not fit its field; the loader adds file and object.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a field holds, which says how a scene value is checked and stored.
enum class FieldType : unsigned char { Int, Float, Bool, String, Vec3 };

// One public field as a row of a table: where it lies in its behaviour and
// what it holds, so setting it needs no code of its own per field.
struct FieldInfo {
    FieldType type = FieldType::Int;
    std::size_t offset = 0; // from the start of the Behaviour base
    double lo = std::numeric_limits<double>::lowest();
    double hi = std::numeric_limits<double>::max();

    // Checks a scene file's value against the type and range and stores it;
    // throws FieldError.
    void set(Behaviour& b, const nlohmann::ordered_json& v) const;
    // The value as a tool prints it.
    nlohmann::ordered_json get(const Behaviour& b) const;

    template <class V> V& at(Behaviour& b) const { return *reinterpret_cast<V*>(reinterpret_cast<char*>(&b) + offset); }
    template <class V> const V& at(const Behaviour& b) const
    {
        return *reinterpret_cast<const V*>(reinterpret_cast<const char*>(&b) + offset);
    }
};

struct ClassInfo {
    std::unique_ptr<Behaviour> (*create)() = nullptr;
    std::map<std::string, FieldInfo> fields;
};

template <class V> constexpr FieldType fieldType()
{
    if constexpr (std::is_same_v<V, int>) {
        return FieldType::Int;
    } else if constexpr (std::is_same_v<V, float>) {
        return FieldType::Float;
    } else if constexpr (std::is_same_v<V, bool>) {
        return FieldType::Bool;
    } else if constexpr (std::is_same_v<V, std::string>) {
        return FieldType::String;
    } else {
        static_assert(std::is_same_v<V, Vec3>, "a field is an int, float, bool, std::string or Vec3");
        return FieldType::Vec3;
    }
}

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
            // The member's place, measured on one default-made object.
            T probe{};
            const std::size_t offset =
                static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                         reinterpret_cast<const char*>(static_cast<const Behaviour*>(&probe)));
            info_.fields[name] = FieldInfo{fieldType<V>(), offset, lo, hi};
            return *this;
        }

    private:
        ClassInfo& info_;
    };

    template <class T> ClassBuilder<T> add(const std::string& className)
    {
        static_assert(std::is_base_of_v<Behaviour, T>);
        ClassInfo& info = classes_[className];
        info.create = []() -> std::unique_ptr<Behaviour> {
            std::unique_ptr<Behaviour> b = std::make_unique<T>();
            b->madeAs_ = behaviourKey<T>();
            return b;
        };
        return ClassBuilder<T>(info);
    }

    const ClassInfo* find(const std::string& className) const;
    const std::map<std::string, ClassInfo>& classes() const { return classes_; }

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
