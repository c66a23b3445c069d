/*
 * Turns strings into textures through SDL_ttf and keeps both the textures and the opened fonts for
 * reuse. open() loads the font file and measures it at a probe size, and that ratio lets get()
 * convert a line height into points. get() looks for an exact label, then for a near one while the
 * size is moving, and renders only when both fail. Labels, moving sizes and fonts carry the frame
 * of their last use, which endFrame() compares with the frame counter to drop the idle ones.
 */
#include "platform/desktop/TextCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace desktop {

namespace {

// TTF_FontLineSkip gives whole pixels, so measuring at 100 points keeps the rounding to about a
// hundredth per point.
constexpr int kProbePoints = 100;
constexpr long long kFontIdleFrames = 600;

// Empty text counts as blank too, so get() returns before it renders or logs anything for it.
bool drawable(const std::string& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c != '\n' && c != ' ' && c != '\t' && c != '\r'; });
}

} // namespace

std::string findDefaultFont()
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(kDefaultFont, ec)) {
        return kDefaultFont;
    }
    // Not where Debian puts it: ask fontconfig for the same face, or its
    // nearest bold sans. The command is fixed text, with no outside input.
    std::string found;
    if (FILE* p = popen("fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null", "r")) {
        char buf[512];
        // A path longer than the buffer arrives in pieces and is joined. The format prints no
        // newline, so the result can be used as a path unchanged. Without fc-match it stays empty.
        while (std::fgets(buf, sizeof buf, p) != nullptr) {
            found += buf;
        }
        pclose(p);
    }
    if (!found.empty() && std::filesystem::is_regular_file(found, ec)) {
        return found;
    }
    return kDefaultFont;
}

std::unique_ptr<TextCache> TextCache::open(SDL_Renderer* renderer, const std::string& fontPath, std::string& error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(fontPath, ec)) {
        // A folder opens as a stream here and only fails on the first read.
        error = "font is a folder, not a file: " + fontPath + " (name a font file with --font FILE)";
        return nullptr;
    }
    std::ifstream in(fontPath, std::ios::binary);
    if (!in) {
        error = "font not found: " + fontPath + " (install fonts-dejavu-core, or name a font with --font FILE)";
        return nullptr;
    }
    std::vector<unsigned char> data;
    try {
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        error = "font unreadable: " + fontPath + " (" + e.what() + ")";
        return nullptr;
    }
    if (in.bad() || data.empty()) {
        error = "font unreadable: " + fontPath + " (empty or cannot be read)";
        return nullptr;
    }
    std::unique_ptr<TextCache> cache(new TextCache(renderer, std::move(data), fontPath));
    // This one font proves that the data parses, gives the measure below and later answers
    // hasGlyph(), so endFrame() never closes it.
    TTF_Font* probe = cache->font(kProbePoints);
    if (probe == nullptr) {
        error = "font unreadable: " + fontPath + " (" + TTF_GetError() + ")";
        return nullptr;
    }
    // Scene sizes are line heights; TTF sizes are points. DejaVu's line is
    // about 1.16 points, but measure rather than assume.
    cache->lineSkipPerPoint_ = static_cast<float>(std::max(1, TTF_FontLineSkip(probe))) / kProbePoints;
    return cache;
}

TextCache::TextCache(SDL_Renderer* renderer, std::vector<unsigned char> fontData, std::string path)
    : renderer_(renderer), fontData_(std::move(fontData)), path_(std::move(path))
{
}

// The body runs before the members are destroyed, so the fonts close while fontData_, which they
// read from, still exists. The renderer and SDL_ttf must also still be up.
TextCache::~TextCache()
{
    for (auto& [key, label] : labels_) {
        SDL_DestroyTexture(label.texture);
    }
    for (auto& [size, f] : fonts_) {
        TTF_CloseFont(f.font);
    }
}

TTF_Font* TextCache::font(int pointSize)
{
    auto it = fonts_.find(pointSize);
    if (it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.font;
    }
    // From memory: one TTF_Font per size would otherwise hold one open file each.
    SDL_RWops* rw = SDL_RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size()));
    if (rw == nullptr) {
        return nullptr;
    }
    // The 1 hands rw over to SDL_ttf, which closes it with the font and also when opening fails.
    // The stream points into fontData_ without copying it, so those bytes must not move or change
    // while a font is open.
    TTF_Font* f = TTF_OpenFontRW(rw, 1, pointSize);
    if (f == nullptr) {
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[pointSize] = Font{f, frame_};
    return f;
}

const TextCache::Label* TextCache::get(const std::string& text, int pixelSize, engine::TextAlign align)
{
    if (!drawable(text) || pixelSize < 1) {
        return nullptr;
    }
    // Requests for 600 and 800 pixels share the 512 label, whose pixelSize then differs from the
    // size asked for.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    Key key{text, pixelSize, align};
    auto it = labels_.find(key);
    if (it != labels_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // A label whose size changes every frame (the menu's opening zoom) would
    // be rasterized every frame. While its size keeps moving, scale a texture
    // already made for it at a near size; once the size has held still for
    // kSettleFrames, rasterize it exactly so it ends sharp.
    Moving& moving = moving_[MovingKey{text, align}];
    // A new record holds size 0, which no request can have, so the first miss starts the clock
    // too. A size first missed in frame 50 may be scaled through frame 69 and is rendered from
    // frame 70 on.
    if (moving.pixelSize != pixelSize) {
        moving.pixelSize = pixelSize;
        moving.since = frame_;
    }
    moving.lastUsed = frame_;
    if (frame_ - moving.since < kSettleFrames) {
        Label* nearest = nullptr;
        for (auto& [k, label] : labels_) {
            // From 0.8 to 1.6 times the wanted size, in whole numbers: for 100 pixels, labels from
            // 80 to 160 will do. Shrinking is thus allowed further than enlarging.
            const bool near = k.pixelSize * 5 >= pixelSize * 4 && k.pixelSize * 5 <= pixelSize * 8;
            if (near && k.align == align && k.text == text &&
                (nearest == nullptr || std::abs(k.pixelSize - pixelSize) < std::abs(nearest->pixelSize - pixelSize))) {
                nearest = &label;
            }
        }
        // With no near label the text is rendered at once even while its size moves, which gives
        // the following frames something to scale.
        if (nearest != nullptr) {
            nearest->lastUsed = frame_;
            return nearest;
        }
    }
    // At a measured 1.16 pixels per point, 40 pixels give 34.48, so 34 points. The floor of 1
    // keeps tiny sizes from rounding to zero.
    const int points = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelSize) / lineSkipPerPoint_)));
    TTF_Font* f = font(points);
    SDL_Surface* surface = nullptr;
    if (f != nullptr) {
        int wrapped = TTF_WRAPPED_ALIGN_CENTER;
        if (align == engine::TextAlign::Left)
            wrapped = TTF_WRAPPED_ALIGN_LEFT;
        if (align == engine::TextAlign::Right)
            wrapped = TTF_WRAPPED_ALIGN_RIGHT;
        // Set before each render, because labels of every alignment share the font of one point
        // size.
        TTF_SetFontWrappedAlign(f, wrapped);
        // Wrap length 0 breaks lines at '\n' only; scenes place their own breaks.
        surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    }
    SDL_Texture* texture = surface != nullptr ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    if (texture == nullptr) {
        // Bounds the memory spent on failed texts; after a clear, a text may be logged again.
        if (failed_.size() > 256) {
            failed_.clear();
        }
        if (log_ && !failed_[text]) {
            log_("text: cannot render \"" + text.substr(0, 40) + "\" at " + std::to_string(pixelSize) +
                 " px: " + (surface != nullptr ? SDL_GetError() : TTF_GetError()));
        }
        // This only silences the log. The next get() for the text tries to render it again.
        failed_[text] = true;
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Label label{texture, surface->w, surface->h, pixelSize, frame_, frame_};
    SDL_FreeSurface(surface);
    ++made_;
    // Map nodes do not move when others are added, so the pointer stays good until endFrame()
    // evicts the label.
    return &labels_.emplace(std::move(key), label).first->second;
}

void TextCache::endFrame()
{
    ++frame_;
    // Sweeping every 30th frame lets textures outlive the limit a little: one last used in frame
    // 10 goes at frame 150.
    if (frame_ % 30 != 0) {
        return;
    }
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = moving_.begin(); it != moving_.end();) {
        it = frame_ - it->second.lastUsed > kEvictAfterFrames ? moving_.erase(it) : std::next(it);
    }
    for (auto it = fonts_.begin(); it != fonts_.end();) {
        // Closing a font leaves its labels intact, as their textures hold their own pixels; font()
        // reopens the size when needed.
        if (it->first != kProbePoints && frame_ - it->second.lastUsed > kFontIdleFrames) {
            TTF_CloseFont(it->second.font);
            it = fonts_.erase(it);
        } else {
            ++it;
        }
    }
}

bool TextCache::hasGlyph(std::uint32_t codePoint)
{
    // Which glyphs a font has does not depend on its size, so the probe font can answer.
    TTF_Font* f = font(kProbePoints);
    return f != nullptr && TTF_GlyphIsProvided32(f, codePoint) != 0;
}

} // namespace desktop
