#include "engine/ScenePack.h"

#include <cstdint>
#include <cstring>
#include <map>

#include "engine/Behaviour.h"
#include "engine/Registry.h"

namespace engine {

namespace {

constexpr const char* kSceneMagic = "TVSC1\n";
constexpr const char* kBuildMagic = "TVBL1\n";
constexpr const char* kClipsMagic = "TVCL1\n";
constexpr std::size_t kMagicLength = 6;

bool startsWith(const std::string& text, const char* magic)
{
    return text.compare(0, kMagicLength, magic, kMagicLength) == 0;
}

// Tokens one space apart: whole numbers, floats as the hex digits of their
// bits, strings in double quotes with \" \\ and \xHH for control characters.
class Writer {
public:
    explicit Writer(const char* magic) : out_(magic) {}

    void whole(long long n)
    {
        space();
        out_ += std::to_string(n);
    }
    // The hex digits of the bits from the top, the zeros at the end left
    // out (1.0f is "3f8"), at least one digit.
    void real(float f)
    {
        static const char* const kHex = "0123456789abcdef";
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        space();
        int shift = 28;
        do {
            out_ += kHex[(bits >> shift) & 0xfu];
            shift -= 4;
        } while (shift >= 0 && (bits & ((std::uint32_t{1} << (shift + 4)) - 1)) != 0);
    }
    void vec(Vec2 v)
    {
        real(v.x);
        real(v.y);
    }
    void vec(Vec3 v)
    {
        real(v.x);
        real(v.y);
        real(v.z);
    }
    void colour(Color c)
    {
        real(c.r);
        real(c.g);
        real(c.b);
        real(c.a);
    }
    void text(const std::string& s)
    {
        static const char* const kHex = "0123456789abcdef";
        space();
        out_ += '"';
        for (char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (u < 0x20 || u == 0x7f) {
                out_ += "\\x";
                out_ += kHex[u >> 4];
                out_ += kHex[u & 0xfu];
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }
    void endLine()
    {
        out_ += '\n';
        fresh_ = true;
    }
    std::string take() { return std::move(out_); }

private:
    void space()
    {
        if (!fresh_) {
            out_ += ' ';
        }
        fresh_ = false;
    }
    std::string out_;
    bool fresh_ = true;
};

class Reader {
public:
    Reader(const std::string& file, const std::string& text) : file_(file), text_(text), at_(kMagicLength) {}

    long long whole(long long lo, long long hi)
    {
        skip();
        const bool negative = at_ < text_.size() && text_[at_] == '-';
        at_ += negative ? 1 : 0;
        long long n = 0;
        std::size_t digits = 0;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && digits < 12) {
            n = n * 10 + (text_[at_++] - '0');
            ++digits;
        }
        n = negative ? -n : n;
        if (digits == 0 || n < lo || n > hi) {
            broken();
        }
        return n;
    }
    int count() { return static_cast<int>(whole(0, 1 << 24)); }
    float real()
    {
        skip();
        std::uint32_t bits = 0;
        int digits = 0;
        while (digits < 8 && at_ < text_.size() && text_[at_] != ' ' && text_[at_] != '\n') {
            bits |= static_cast<std::uint32_t>(hex(text_[at_++])) << (28 - 4 * digits++);
        }
        // The JSON loader takes no NaN or infinity, so the packer writes none.
        if (digits == 0 || (bits & 0x7f800000u) == 0x7f800000u) {
            broken();
        }
        float f = 0.0f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    float real(float lo, float hi)
    {
        const float f = real();
        if (f < lo || f > hi) {
            broken();
        }
        return f;
    }
    Vec2 vec2()
    {
        const float x = real();
        return {x, real()};
    }
    Vec3 vec3()
    {
        const float x = real();
        const float y = real();
        return {x, y, real()};
    }
    Color colour()
    {
        const float r = real(0.0f, 1.0f);
        const float g = real(0.0f, 1.0f);
        const float b = real(0.0f, 1.0f);
        return {r, g, b, real(0.0f, 1.0f)};
    }
    std::string text()
    {
        skip();
        if (at_ >= text_.size() || text_[at_] != '"') {
            broken();
        }
        std::string s;
        for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
            char c = text_[at_];
            if (c == '\\' && at_ + 1 < text_.size()) {
                c = text_[++at_];
                if (c == 'x' && at_ + 2 < text_.size()) {
                    c = static_cast<char>(hex(text_[at_ + 1]) * 16 + hex(text_[at_ + 2]));
                    at_ += 2;
                }
            }
            s += c;
        }
        if (at_++ >= text_.size()) {
            broken();
        }
        return s;
    }
    [[noreturn]] void broken() const
    {
        throw SceneError(file_ + ": " + (at_ >= text_.size() ? "packed data cut short" : "packed data damaged"));
    }
    [[noreturn]] void fail(const std::string& path, const std::string& field, const std::string& message) const
    {
        throw SceneError(file_ + ": object '" + path + "': field '" + field + "': " + message);
    }
    void end()
    {
        skip();
        if (at_ != text_.size()) {
            broken();
        }
    }

private:
    void skip()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) {
            ++at_;
        }
    }
    int hex(char c) const
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        broken();
    }

    const std::string& file_;
    const std::string& text_;
    std::size_t at_;
};

void writeDrawable(Writer& w, const Drawable& d)
{
    w.whole(static_cast<int>(d.kind));
    w.colour(d.color);
    if (d.kind == Drawable::Kind::Sprite) {
        const Sprite& s = d.sprite;
        w.whole(static_cast<int>(s.shape));
        w.vec(s.size);
        w.real(s.radius);
        w.real(s.thickness);
        w.colour(s.bottom);
        w.whole(static_cast<long long>(s.points.size()));
        for (Vec2 p : s.points) {
            w.vec(p);
        }
    } else if (d.kind == Drawable::Kind::Text) {
        w.text(d.text.text);
        w.real(d.text.size);
        w.whole(static_cast<int>(d.text.align));
    }
}

void readDrawable(Reader& r, Drawable& d)
{
    d.kind = static_cast<Drawable::Kind>(r.whole(0, 2));
    d.color = r.colour();
    if (d.kind == Drawable::Kind::Sprite) {
        Sprite& s = d.sprite;
        s.shape = static_cast<SpriteShape>(r.whole(0, static_cast<int>(SpriteShape::Gradient)));
        s.size = r.vec2();
        s.radius = r.real();
        s.thickness = r.real();
        s.bottom = r.colour();
        for (int n = r.count(); n > 0; --n) {
            s.points.push_back(r.vec2());
        }
        if (s.shape == SpriteShape::Polygon && s.points.size() < 3) {
            r.broken();
        }
    } else if (d.kind == Drawable::Kind::Text) {
        d.text.text = r.text();
        d.text.size = r.real();
        d.text.align = static_cast<TextAlign>(r.whole(0, static_cast<int>(TextAlign::Right)));
    }
}

void writeField(Writer& w, const FieldInfo& f, const Behaviour& b)
{
    w.whole(static_cast<int>(f.type));
    switch (f.type) {
    case FieldType::Int:
        w.whole(f.at<int>(b));
        break;
    case FieldType::Float:
        w.real(f.at<float>(b));
        break;
    case FieldType::Bool:
        w.whole(f.at<bool>(b) ? 1 : 0);
        break;
    case FieldType::String:
        w.text(f.at<std::string>(b));
        break;
    case FieldType::Vec3:
        w.vec(f.at<Vec3>(b));
        break;
    }
}

// A value within the field's range, as the JSON loader took it; a text from
// outside the pack (the editor's level) may have been changed on its way.
void readField(Reader& r, const FieldInfo& f, Behaviour& b)
{
    const auto inRange = [&r, &f](double v) {
        if (v < f.lo || v > f.hi) {
            r.broken();
        }
    };
    switch (f.type) {
    case FieldType::Int:
        f.at<int>(b) = static_cast<int>(r.whole(-2147483648LL, 2147483647LL));
        inRange(f.at<int>(b));
        break;
    case FieldType::Float:
        f.at<float>(b) = r.real();
        inRange(f.at<float>(b));
        break;
    case FieldType::Bool:
        f.at<bool>(b) = r.whole(0, 1) != 0;
        break;
    case FieldType::String:
        f.at<std::string>(b) = r.text();
        break;
    case FieldType::Vec3: {
        const Vec3 v = r.vec3();
        inRange(v.x);
        inRange(v.y);
        inRange(v.z);
        f.at<Vec3>(b) = v;
        break;
    }
    }
}

bool sameValue(const FieldInfo& f, const Behaviour& a, const Behaviour& b)
{
    switch (f.type) {
    case FieldType::Int:
        return f.at<int>(a) == f.at<int>(b);
    case FieldType::Float:
        return std::memcmp(&f.at<float>(a), &f.at<float>(b), sizeof(float)) == 0;
    case FieldType::Bool:
        return f.at<bool>(a) == f.at<bool>(b);
    case FieldType::String:
        return f.at<std::string>(a) == f.at<std::string>(b);
    case FieldType::Vec3:
        return std::memcmp(&f.at<Vec3>(a), &f.at<Vec3>(b), sizeof(Vec3)) == 0;
    }
    return false;
}

// The registered name of each behaviour class, by its key.
std::map<const void*, std::string> classNames(const Registry& registry)
{
    std::map<const void*, std::string> names;
    for (const auto& [name, info] : registry.classes()) {
        names.emplace(madeAs(*info.create()), name);
    }
    return names;
}

} // namespace

bool isPackedScene(const std::string& text)
{
    return startsWith(text, kSceneMagic);
}

bool isPackedBuildList(const std::string& text)
{
    return startsWith(text, kBuildMagic);
}

bool isPackedClips(const std::string& text)
{
    return startsWith(text, kClipsMagic);
}

std::string packScene(const Registry& registry, const std::vector<std::unique_ptr<Object>>& objects)
{
    const std::map<const void*, std::string> names = classNames(registry);
    std::map<const Object*, long long> index;
    Writer w(kSceneMagic);
    w.whole(static_cast<long long>(objects.size()));
    w.endLine();
    for (const auto& o : objects) {
        const long long at = static_cast<long long>(index.size());
        index[o.get()] = at;
        w.text(o->name());
        w.whole(o->parent() != nullptr ? index.at(o->parent()) : -1);
        w.text(o->tag());
        w.vec(o->localPosition());
        w.vec(o->localScale());
        w.real(o->localRotation());
        writeDrawable(w, o->drawable());
        const TriggerShape& s = o->shape();
        w.whole(static_cast<int>(s.kind));
        if (s.kind != TriggerShape::Kind::None) {
            w.vec(s.size);
            w.real(s.radius);
            w.vec(s.offset);
        }
        w.whole(o->shapeEnabled() ? 1 : 0);
        w.text(o->sound());
        w.whole(o->camera() != nullptr ? 1 : 0);
        if (o->camera() != nullptr) {
            w.real(o->camera()->halfHeight);
        }
        w.whole(static_cast<long long>(o->behaviours().size()));
        for (const auto& b : o->behaviours()) {
            const std::string& name = names.at(madeAs(*b));
            const ClassInfo& info = registry.classes().at(name);
            // Only the fields a new one does not already hold.
            const std::unique_ptr<Behaviour> fresh = info.create();
            std::vector<std::pair<const std::string*, const FieldInfo*>> changed;
            for (const auto& [field, f] : info.fields) {
                if (!sameValue(f, *b, *fresh)) {
                    changed.emplace_back(&field, &f);
                }
            }
            w.text(name);
            w.whole(static_cast<long long>(changed.size()));
            for (const auto& [field, f] : changed) {
                w.text(*field);
                writeField(w, *f, *b);
            }
        }
        w.endLine();
    }
    return w.take();
}

std::vector<std::unique_ptr<Object>> readPackedScene(const std::string& file, const std::string& text,
                                                     const Registry& registry, const SceneLoader::MakeObject& make)
{
    if (!isPackedScene(text)) {
        throw SceneError(file + ": not a packed scene");
    }
    Reader r(file, text);
    std::vector<std::unique_ptr<Object>> out;
    std::vector<std::string> paths;
    const long long count = r.whole(-1, 1 << 24);
    if (count < 0) {
        throw SceneError(r.text());
    }
    for (long long i = 0; i < count; ++i) {
        std::string name = r.text();
        const long long parent = r.whole(-1, i - 1);
        paths.push_back(parent < 0 ? name : paths[static_cast<std::size_t>(parent)] + "/" + name);
        std::unique_ptr<Object> made = make(name);
        Object& o = *made;
        out.push_back(std::move(made));
        o.setParent(parent < 0 ? nullptr : out[static_cast<std::size_t>(parent)].get());
        o.setTag(r.text());
        o.setLocalPosition(r.vec3());
        o.setLocalScale(r.vec2());
        o.setLocalRotation(r.real());
        readDrawable(r, o.drawable());
        TriggerShape& s = o.shape();
        s.kind = static_cast<TriggerShape::Kind>(r.whole(0, 2));
        if (s.kind != TriggerShape::Kind::None) {
            s.size = r.vec2();
            s.radius = r.real();
            s.offset = r.vec2();
        }
        if (r.whole(0, 1) == 0) {
            o.setShapeEnabled(false);
        }
        o.setSound(r.text());
        if (r.whole(0, 1) == 1) {
            const float halfHeight = r.real();
            if (!(halfHeight > 0.0f)) {
                r.broken();
            }
            o.setCamera(Camera{halfHeight});
        }
        for (int n = r.count(); n > 0; --n) {
            const std::string className = r.text();
            const ClassInfo* info = registry.find(className);
            if (info == nullptr) {
                r.fail(paths.back(), "behaviours." + className, "unknown behaviour class");
            }
            std::unique_ptr<Behaviour> b = info->create();
            for (int k = r.count(); k > 0; --k) {
                const std::string field = r.text();
                auto f = info->fields.find(field);
                if (f == info->fields.end()) {
                    r.fail(paths.back(), className + "." + field, "unknown field");
                }
                if (r.whole(0, static_cast<int>(FieldType::Vec3)) != static_cast<int>(f->second.type)) {
                    r.fail(paths.back(), className + "." + field, "packed with another type");
                }
                readField(r, f->second, *b);
            }
            o.addBehaviour(std::move(b));
        }
    }
    r.end();
    return out;
}

std::string packRefusal(const std::string& message)
{
    Writer w(kSceneMagic);
    w.whole(-1);
    w.text(message);
    w.endLine();
    return w.take();
}

std::string packBuildList(const BuildList& list)
{
    Writer w(kBuildMagic);
    w.whole(static_cast<long long>(list.scenes.size()));
    w.endLine();
    for (const SceneEntry& e : list.scenes) {
        w.text(e.name);
        w.text(e.file);
        w.endLine();
    }
    w.text(list.soundsFile);
    w.endLine();
    return w.take();
}

BuildList readPackedBuildList(const std::string& file, const std::string& text)
{
    if (!isPackedBuildList(text)) {
        throw SceneError(file + ": not a packed build list");
    }
    Reader r(file, text);
    BuildList list;
    for (int n = r.count(); n > 0; --n) {
        SceneEntry e;
        e.name = r.text();
        e.file = r.text();
        list.scenes.push_back(std::move(e));
    }
    list.soundsFile = r.text();
    r.end();
    return list;
}

std::string packClips(const std::vector<ClipDesc>& clips)
{
    Writer w(kClipsMagic);
    w.whole(static_cast<long long>(clips.size()));
    w.endLine();
    for (const ClipDesc& c : clips) {
        w.text(c.name);
        w.text(c.wave);
        for (float f : {c.pitch, c.pitchEnd, c.attack, c.decay, c.length, c.volume}) {
            w.real(f);
        }
        w.endLine();
    }
    return w.take();
}

std::vector<ClipDesc> readPackedClips(const std::string& file, const std::string& text)
{
    if (!isPackedClips(text)) {
        throw SceneError(file + ": not a packed clips file");
    }
    Reader r(file, text);
    std::vector<ClipDesc> clips;
    for (int n = r.count(); n > 0; --n) {
        ClipDesc c;
        c.name = r.text();
        c.wave = r.text();
        for (float* f : {&c.pitch, &c.pitchEnd, &c.attack, &c.decay, &c.length, &c.volume}) {
            *f = r.real();
        }
        // As the JSON loader checks them: a clip is synthesized at start-up.
        const bool knownWave =
            c.wave == "sine" || c.wave == "square" || c.wave == "triangle" || c.wave == "saw" || c.wave == "noise";
        if (!knownWave || c.length <= 0.0f || c.length > 5.0f || c.attack < 0.0f || c.decay < 0.0f || c.pitch <= 0.0f ||
            c.volume < 0.0f || c.volume > 1.0f) {
            r.broken();
        }
        clips.push_back(std::move(c));
    }
    r.end();
    return clips;
}

} // namespace engine
