#include "platform/web/WebStore.h"

#include "platform/web/JsImports.h"

namespace web {

namespace {

void quote(std::string& out, const std::string& s)
{
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
}

} // namespace

int WebStore::get(const std::string& key) const
{
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

std::string WebStore::json() const
{
    std::string out = "{";
    for (const auto& [key, value] : values_) {
        if (out.size() > 1) {
            out.push_back(',');
        }
        quote(out, key);
        out.push_back(':');
        out += std::to_string(value);
    }
    out.push_back('}');
    return out;
}

bool WebStore::flush()
{
    const std::string text = json();
    return js_store(text.data(), static_cast<int>(text.size())) != 0;
}

} // namespace web
