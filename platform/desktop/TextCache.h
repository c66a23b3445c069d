// Rendered text for the painter: the font file read once into memory, one
// TTF_Font per pixel size, and one white texture per (text, pixel size,
// alignment). Colour and alpha are applied when the texture is drawn, so a
// label that fades or changes colour still costs no new texture; only new
// text or a new size does, and a size that changes every frame (a zoom) is
// drawn from a near size's texture, scaled, until it holds still. Textures
// unused for a while are destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/Drawable.h"

namespace desktop {

inline constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The font to use when none is named: kDefaultFont where it exists, else
// what fontconfig's fc-match finds for DejaVu Sans Bold, else kDefaultFont
// (so the error names the path a player can install).
std::string findDefaultFont();

class TextCache {
public:
    // Labels are drawn at line heights up to this many pixels and scaled
    // beyond it, so a huge window cannot ask for a huge glyph atlas.
    static constexpr int kMaxPixelSize = 512;
    // A texture not drawn for this many frames is destroyed.
    static constexpr long long kEvictAfterFrames = 120;

    // Reads and checks the font. On failure returns null and sets `error` to
    // one line naming the path. Needs TTF_Init to have run.
    static std::unique_ptr<TextCache> open(SDL_Renderer* renderer, const std::string& fontPath, std::string& error);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Label {
        SDL_Texture* texture = nullptr;
        int width = 0; // pixels
        int height = 0;
        int pixelSize = 0; // the line height it was rendered at
        long long lastUsed = 0;
        long long made = 0; // the frame it was rendered in
    };

    // The texture for `text` with a line height of `pixelSize` pixels, made
    // on first use. Null for text with nothing to draw or a failed render
    // (logged once per text through the log callback).
    const Label* get(const std::string& text, int pixelSize, engine::TextAlign align);
    // Rendered in this frame: where it replaces a near size's texture, the
    // label looks different though its item did not change.
    bool madeNow(const Label& label) const { return label.made == frame_; }
    // Ends a frame: textures unused for kEvictAfterFrames go.
    void endFrame();

    // Does the font have a glyph for this code point?
    bool hasGlyph(std::uint32_t codePoint);

    std::size_t textureCount() const { return labels_.size(); }
    long long texturesMade() const { return made_; }
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

private:
    TextCache(SDL_Renderer* renderer, std::vector<unsigned char> fontData, std::string path);
    TTF_Font* font(int pointSize);

    struct Key {
        std::string text;
        int pixelSize = 0;
        engine::TextAlign align = engine::TextAlign::Center;
        bool operator<(const Key& o) const
        {
            if (pixelSize != o.pixelSize)
                return pixelSize < o.pixelSize;
            if (align != o.align)
                return align < o.align;
            return text < o.text;
        }
    };
    struct Font {
        TTF_Font* font = nullptr;
        long long lastUsed = 0;
    };
    struct MovingKey {
        std::string text;
        engine::TextAlign align = engine::TextAlign::Center;
        bool operator<(const MovingKey& o) const { return align != o.align ? align < o.align : text < o.text; }
    };
    struct Moving {
        int pixelSize = 0;   // the size last asked for that had no texture
        long long since = 0; // the frame it was first asked for
        long long lastUsed = 0;
    };
    static constexpr long long kSettleFrames = 20;

    SDL_Renderer* renderer_;
    std::vector<unsigned char> fontData_;
    std::string path_;
    float lineSkipPerPoint_ = 1.0f;
    std::map<int, Font> fonts_;
    std::map<Key, Label> labels_;
    std::map<MovingKey, Moving> moving_;
    std::map<std::string, bool> failed_;
    long long frame_ = 0;
    long long made_ = 0;
    std::function<void(const std::string&)> log_;
};

} // namespace desktop
