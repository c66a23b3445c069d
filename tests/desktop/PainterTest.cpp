#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "TestScenes.h"
#include "platform/desktop/Painter.h"

namespace {

using desktop::Painter;
using desktop::Projection;
using desktop::TextCache;
using desktop_test::distance;
using desktop_test::Rgba;
using engine::Drawable;
using engine::DrawItem;
using engine::DrawList;

// A software renderer on a plain surface: the painter's real code path with
// no window at all. 90 x 160 pixels showing 10 x 17.78 world units (9 px per unit).
class DesktopCanvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(TTF_Init(), 0);
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
        std::string error;
        text_ = TextCache::open(renderer_, desktop::kDefaultFont, error);
        ASSERT_NE(text_, nullptr) << error;
        painter_ = std::make_unique<Painter>(renderer_, *text_);
        projection_.view.halfHeight = 80.0f / 9.0f;
        projection_.view.screen = {static_cast<float>(kW), static_cast<float>(kH)};
        projection_.output = projection_.view.screen;
    }
    void TearDown() override
    {
        painter_.reset();
        text_.reset();
        if (renderer_ != nullptr)
            SDL_DestroyRenderer(renderer_);
        if (surface_ != nullptr)
            SDL_FreeSurface(surface_);
        TTF_Quit();
    }

    void paint(const DrawList& list) { painter_->paint(list, projection_); }
    Rgba at(int x, int y) const
    {
        Uint8 p[4] = {0, 0, 0, 0};
        SDL_Rect r{x, y, 1, 1};
        SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_RGBA32, p, 4);
        return {p[0], p[1], p[2], p[3]};
    }
    // Columns (x) that hold ink darker than the background within rows [y0, y1).
    std::vector<int> inkColumns(int y0, int y1) const
    {
        std::vector<int> cols;
        for (int x = 0; x < kW; ++x) {
            for (int y = y0; y < y1; ++y) {
                if (at(x, y).r < 150) {
                    cols.push_back(x);
                    break;
                }
            }
        }
        return cols;
    }
    static Drawable rect(engine::Color c, engine::Vec2 size = {2.0f, 2.0f})
    {
        Drawable d;
        d.kind = Drawable::Kind::Sprite;
        d.color = c;
        d.sprite.size = size;
        return d;
    }
    static Drawable label(const std::string& text, float size, engine::TextAlign align = engine::TextAlign::Center)
    {
        Drawable d;
        d.kind = Drawable::Kind::Text;
        d.color = {0.0f, 0.0f, 0.0f, 1.0f};
        d.text.text = text;
        d.text.size = size;
        d.text.align = align;
        return d;
    }

    static constexpr int kW = 90;
    static constexpr int kH = 160;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextCache> text_;
    std::unique_ptr<Painter> painter_;
    Projection projection_;
};

const Rgba kPaper{desktop::kBackground.r, desktop::kBackground.g, desktop::kBackground.b, 255};

TEST_F(DesktopCanvas, DrawsInListOrderWithAlpha)
{
    const Drawable red = rect({1, 0, 0, 1});
    const Drawable halfBlue = rect({0, 0, 1, 0.5f});
    // The list comes far to near: red first, the half-transparent blue over it.
    paint({DrawItem{&red, {0, 0}, {1, 1}, 0, 2}, DrawItem{&halfBlue, {1, 0}, {1, 1}, 0, 1}});
    EXPECT_LE(distance(at(45 - 5, 80), {255, 0, 0, 255}), 2);      // red alone
    EXPECT_LE(distance(at(45 + 3, 80), {128, 0, 127, 255}), 3);    // blue over red
    EXPECT_LE(distance(at(45 + 15, 80), {123, 122, 247, 255}), 3); // blue over paper
    EXPECT_LE(distance(at(2, 2), kPaper), 0);
}

TEST_F(DesktopCanvas, UpsideDownTurnsThePictureHalfARound)
{
    const Drawable red = rect({1, 0, 0, 1}, {1.0f, 1.0f});
    const DrawList list{DrawItem{&red, {-3.0f, 6.0f}, {1, 1}, 0, 0}}; // near the top-left
    paint(list);
    const int x = 45 - 27;
    const int y = 80 - 54;
    EXPECT_LE(distance(at(x, y), {255, 0, 0, 255}), 2);
    EXPECT_LE(distance(at(kW - 1 - x, kH - 1 - y), kPaper), 0);
    projection_.upsideDown = true;
    paint(list);
    EXPECT_LE(distance(at(x, y), kPaper), 0);
    EXPECT_LE(distance(at(kW - 1 - x, kH - 1 - y), {255, 0, 0, 255}), 2);
}

TEST_F(DesktopCanvas, ShapesFarLargerThanTheViewStillCoverIt)
{
    // The runtime hands over anything touching the view, however large.
    const Drawable huge = rect({0, 0.5f, 0, 1}, {1e7f, 1e7f});
    for (float rotation : {0.0f, 45.0f, 10.0f}) {
        paint({DrawItem{&huge, {3e6f, -2e6f}, {1, 1}, rotation, 0}});
        for (auto [x, y] : {std::pair{0, 0}, {45, 80}, {89, 159}}) {
            EXPECT_LE(distance(at(x, y), {0, 128, 0, 255}), 2) << rotation << " at " << x << "," << y;
        }
    }
}

TEST_F(DesktopCanvas, SpritesBetweenLabelsAreBatched)
{
    Drawable red = rect({1, 0, 0, 1}, {0.5f, 0.5f});
    red.sprite.shape = engine::SpriteShape::Circle;
    const Drawable text = label("A", 2.0f);
    DrawList list;
    for (int i = 0; i < 10; ++i)
        list.push_back(DrawItem{&red, {static_cast<float>(i) - 5.0f, 4}, {1, 1}, 0, 0});
    list.push_back(DrawItem{&text, {0, 0}, {1, 1}, 0, 0});
    for (int i = 0; i < 10; ++i)
        list.push_back(DrawItem{&red, {static_cast<float>(i) - 5.0f, -4}, {1, 1}, 0, 0});
    paint(list);
    EXPECT_EQ(painter_->batches(), 2);
}

TEST_F(DesktopCanvas, TheSoftwarePathPaintsLikeTheBatchedOneWithNoSeams)
{
    // A see-through panel shows any pixel covered twice as a darker seam;
    // opaque shapes must come out the same either way.
    Drawable panel;
    panel.kind = Drawable::Kind::Sprite;
    panel.color = {0.1f, 0.2f, 0.6f, 0.5f};
    panel.sprite.shape = engine::SpriteShape::RoundRect;
    panel.sprite.size = {7.0f, 4.0f};
    panel.sprite.radius = 1.0f;
    Drawable star = rect({0.9f, 0.7f, 0.1f, 1.0f}, {3.0f, 3.0f});
    star.sprite.shape = engine::SpriteShape::Star;
    const Drawable block = rect({0.8f, 0.3f, 0.2f, 1.0f}, {3.0f, 1.0f});
    const DrawList list{DrawItem{&panel, {0, 4}, {1, 1}, 90, 0}, DrawItem{&panel, {0, -4}, {1, 1}, 0, 0},
                        DrawItem{&star, {0, -4}, {1, 1}, 0, 0}, DrawItem{&block, {0, -7}, {1, 1}, 30, 0}};
    auto picture = [&](Painter::Mode mode) {
        Painter p(renderer_, *text_, mode);
        p.paint(list, projection_);
        std::vector<Rgba> px;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                px.push_back(at(x, y));
            }
        }
        return px;
    };
    const std::vector<Rgba> batched = picture(Painter::Mode::Batched);
    const std::vector<Rgba> perSprite = picture(Painter::Mode::PerSprite);
    // Edges differ by design (the software path keeps straight edges crisp);
    // everywhere the batched picture is flat, the two must agree.
    int compared = 0;
    // The software fringe is a little wider, so "flat" means two pixels round.
    for (int y = 2; y + 2 < kH; ++y) {
        for (int x = 2; x + 2 < kW; ++x) {
            const Rgba b = batched[static_cast<std::size_t>(y * kW + x)];
            bool flat = true;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    flat = flat && distance(batched[static_cast<std::size_t>((y + dy) * kW + x + dx)], b) <= 2;
                }
            }
            if (flat) {
                ++compared;
                EXPECT_LE(distance(perSprite[static_cast<std::size_t>(y * kW + x)], b), 3) << x << "," << y;
            }
        }
    }
    EXPECT_GT(compared, kW * kH / 2);
    // Inside the upper (turned) panel, away from its edges, every pixel is
    // the one blend of panel over paper.
    const Rgba inside = perSprite[static_cast<std::size_t>((80 - 36) * kW + 45)];
    for (int y = 80 - 36 - 25; y <= 80 - 36 + 25; ++y) {
        for (int x = 45 - 12; x <= 45 + 12; ++x) {
            ASSERT_LE(distance(perSprite[static_cast<std::size_t>(y * kW + x)], inside), 1) << x << "," << y;
        }
    }
}

// The software path bakes steady sprites into textures from the second
// frame on; the copies must look like the sprites drawn directly.
class BakedCanvas : public DesktopCanvas {
protected:
    std::vector<Rgba> grab() const
    {
        std::vector<Uint8> raw(static_cast<std::size_t>(kW * kH * 4));
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, raw.data(), kW * 4);
        std::vector<Rgba> px;
        for (std::size_t i = 0; i < raw.size(); i += 4) {
            px.push_back({raw[i], raw[i + 1], raw[i + 2], raw[i + 3]});
        }
        return px;
    }
    // The largest channel difference between two pictures, and where.
    static std::pair<int, std::string> worst(const std::vector<Rgba>& a, const std::vector<Rgba>& b)
    {
        int most = 0;
        std::string where;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const int d = distance(a[i], b[i]);
            if (d > most) {
                most = d;
                where = std::to_string(i % kW) + "," + std::to_string(i / kW);
            }
        }
        return {most, where};
    }
    static Drawable shape(engine::SpriteShape s, engine::Color c, engine::Vec2 size)
    {
        Drawable d = rect(c, size);
        d.sprite.shape = s;
        return d;
    }
};

TEST_F(BakedCanvas, SteadySpritesAreBakedOnceAndCopiedAsTheyWereDrawn)
{
    using engine::SpriteShape;
    Drawable panel = shape(SpriteShape::RoundRect, {0.1f, 0.2f, 0.6f, 0.55f}, {6.0f, 3.0f});
    panel.sprite.radius = 0.8f;
    Drawable edge = panel; // hangs off the left of the view: drawn directly
    edge.color = {0.9f, 0.4f, 0.1f, 1.0f};
    Drawable line = shape(SpriteShape::RoundRect, {0.5f, 0.55f, 0.6f, 1.0f}, {4.0f, 0.4f});
    line.sprite.radius = 0.2f;
    const Drawable circle = shape(SpriteShape::Circle, {0.2f, 0.7f, 0.3f, 1.0f}, {2.0f, 2.0f});
    const Drawable star = shape(SpriteShape::Star, {0.95f, 0.7f, 0.1f, 0.9f}, {3.0f, 3.0f});
    Drawable ring = shape(SpriteShape::Ring, {0.3f, 0.3f, 0.4f, 1.0f}, {2.5f, 2.5f});
    ring.sprite.thickness = 0.3f;
    Drawable lock = shape(SpriteShape::Polygon, {0.4f, 0.1f, 0.5f, 1.0f}, {1.0f, 1.0f});
    lock.sprite.points = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {0.0f, 0.2f}, {-1.0f, 1.0f}};
    Drawable shade = shape(SpriteShape::Gradient, {0.95f, 0.95f, 0.97f, 1.0f}, {10.0f, 3.0f});
    shade.sprite.bottom = {0.95f, 0.95f, 0.97f, 0.0f};
    Drawable caption = label("Go 12", 2.0f); // 18 px: a whole pixel size is copied as it is
    caption.color = {0.8f, 0.1f, 0.2f, 0.9f};
    const DrawList list{
        DrawItem{&panel, {0.3f, 5.1f}, {1, 1}, 0, 0},     DrawItem{&edge, {-5.5f, 1.0f}, {1, 1}, 0, 0},
        DrawItem{&line, {1.0f, 2.0f}, {1, 1}, -25, 0},    DrawItem{&circle, {-2.2f, -1.3f}, {1, 1}, 0, 0},
        DrawItem{&star, {2.0f, -1.0f}, {1, 1}, 10, 0},    DrawItem{&ring, {-2.0f, -4.5f}, {1, 1}, 0, 0},
        DrawItem{&lock, {2.3f, -4.6f}, {1, 1.2f}, 30, 0}, DrawItem{&shade, {0.0f, -7.4f}, {1, 1}, 0, 0},
        DrawItem{&caption, {0.1f, 5.0f}, {1, 1}, 0, 0},
    };
    // Copied by SDL, and copied by the painter itself onto the surface
    // (which fills the gradient rather than baking it).
    for (bool onCpu : {false, true}) {
        for (bool upsideDown : {false, true}) {
            projection_.upsideDown = upsideDown;
            Painter p(renderer_, *text_, Painter::Mode::PerSprite);
            if (onCpu) {
                p.setSoftwareTarget(surface_);
            }
            ASSERT_NE(p.cache(), nullptr);
            p.paint(list, projection_);
            const std::vector<Rgba> direct = grab();
            EXPECT_EQ(p.cache()->texturesMade(), 0) << "nothing is baked on first sight";
            p.paint(list, projection_);
            const long long made = p.cache()->texturesMade();
            // All but the clamped panel; upside down, the label too (SDL flips it as it copies).
            EXPECT_EQ(made, (upsideDown ? 7 : 8) - (onCpu ? 1 : 0)) << upsideDown;
            for (int i = 0; i < 3; ++i) {
                p.paint(list, projection_);
            }
            EXPECT_EQ(p.cache()->texturesMade(), made);
            // SDL fills a see-through panel and copies its bake with sums
            // that round apart by up to 3.
            const auto [most, where] = worst(direct, grab());
            EXPECT_LE(most, 3) << "on the CPU " << onCpu << ", upside down " << upsideDown << " at " << where;
        }
    }
}

TEST_F(BakedCanvas, MovingSpritesKeepTheirBakeAndChangingOnesMakeNone)
{
    const Drawable star = shape(engine::SpriteShape::Star, {0.95f, 0.7f, 0.1f, 1.0f}, {3.0f, 3.0f});
    Drawable fading = star;
    Painter p(renderer_, *text_, Painter::Mode::PerSprite);
    // A fade, a turn and a zoom look different every frame: none is worth a texture.
    for (int i = 0; i < 10; ++i) {
        const float k = static_cast<float>(i);
        fading.color.a = 1.0f - 0.05f * k;
        p.paint({DrawItem{&fading, {0, 4}, {1, 1}, 0, 0}, DrawItem{&star, {0, 0}, {1, 1}, 5.0f * k, 0},
                 DrawItem{&star, {0, -4}, {1.0f + 0.02f * k, 1.0f + 0.02f * k}, 0, 0}},
                projection_);
    }
    EXPECT_EQ(p.cache()->texturesMade(), 0);
    // A sprite that only moves is baked once and copied to wherever it goes
    // (a world unit is 9 whole pixels here). SDL's rasterizer is not quite
    // the same at every offset for a point exactly on a pixel edge, so the
    // star stands a little off the pixel grid and a pixel or two may differ.
    for (int i = 0; i < 6; ++i) {
        const float k = static_cast<float>(i);
        const DrawList moved{DrawItem{&star, {-2.03f + k, -3.04f + k}, {1, 1}, 0, 0}};
        p.paint(moved, projection_);
        const std::vector<Rgba> copied = grab();
        Painter fresh(renderer_, *text_, Painter::Mode::PerSprite);
        fresh.paint(moved, projection_);
        const std::vector<Rgba> direct = grab();
        int differing = 0;
        for (std::size_t j = 0; j < direct.size(); ++j) {
            differing += distance(direct[j], copied[j]) > 2 ? 1 : 0;
        }
        EXPECT_LE(differing, 3) << "step " << i << ", worst at " << worst(direct, copied).second;
    }
    EXPECT_EQ(p.cache()->texturesMade(), 1);
    // Out of the picture, its texture goes once it has gone unused a while.
    for (long long i = 0; i <= desktop::SpriteCache::kKeepFrames; ++i) {
        p.paint({}, projection_);
    }
    EXPECT_EQ(p.cache()->textureCount(), 0);
    EXPECT_EQ(p.cache()->pixels(), 0);
}

TEST(DesktopBaker, AStarShowsItsTurnInStepsFoldedByItsFivePoints)
{
    engine::Drawable star;
    star.kind = engine::Drawable::Kind::Sprite;
    star.sprite.shape = engine::SpriteShape::Star;
    star.sprite.size = {0.5f, 0.5f};
    engine::Drawable wide = star;
    wide.sprite.size = {0.8f, 0.5f};
    engine::Drawable box = star;
    box.sprite.shape = engine::SpriteShape::RoundRect;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const engine::Drawable* d;
        engine::Vec2 scale;
        float turn;
        float drawn;
    };
    const Case cases[] = {
        {&star, {1, 1}, 0.0f, 0.0f},   {&star, {1, 1}, 0.9f, 0.0f},     {&star, {1, 1}, 1.1f, 2.0f},
        {&star, {1, 1}, 73.0f, 2.0f},  {&star, {1, 1}, -1.0f, 0.0f},    {&star, {1, 1}, -3.2f, 68.0f},
        {&star, {1, 1}, 71.2f, 0.0f},  {&star, {-1, 1}, 400.0f, 40.0f}, {&star, {2, 1}, 13.7f, 13.7f},
        {&wide, {1, 1}, 13.7f, 13.7f}, {&box, {1, 1}, 13.7f, 13.7f},
    };
    for (const Case& c : cases) {
        const DrawItem item{c.d, {1.0f, 2.0f}, c.scale, c.turn, 0.5f};
        const DrawItem drawn = desktop::Baker::stepped(item);
        EXPECT_FLOAT_EQ(drawn.rotation, c.drawn) << c.turn;
        EXPECT_EQ(drawn.position.x, item.position.x);
        EXPECT_EQ(drawn.scale.x, item.scale.x);
    }
    EXPECT_TRUE(std::isnan(desktop::Baker::stepped(DrawItem{&star, {0, 0}, {1, 1}, nan, 0}).rotation));
    // However far it has turned, a star is drawn at one of 36 steps.
    for (float turn : {1e30f, -1e30f, 123456.7f}) {
        const float drawn = desktop::Baker::stepped(DrawItem{&star, {0, 0}, {1, 1}, turn, 0}).rotation;
        EXPECT_TRUE(drawn >= 0.0f && drawn < 72.0f && std::fmod(drawn, 2.0f) == 0.0f) << turn << " drawn at " << drawn;
    }
}

TEST_F(BakedCanvas, AStarTurningWithAnOrbitIsCopiedFromAFewBakedTurns)
{
    // The main menu's star: it turns 50 degrees a second about a centre
    // while it goes round it, so every frame shows a new turn and place.
    const Drawable star = shape(engine::SpriteShape::Star, {0.95f, 0.7f, 0.1f, 1.0f}, {3.0f, 3.0f});
    Painter p(renderer_, *text_, Painter::Mode::PerSprite);
    p.setSoftwareTarget(surface_);
    const auto frame = [&](int i) {
        const float turn = 50.0f / 60.0f * static_cast<float>(i);
        const double rad = engine::radians(turn);
        const engine::Vec2 at{static_cast<float>(2.0 * std::cos(rad)), static_cast<float>(2.0 * std::sin(rad))};
        p.paint({DrawItem{&star, at, {1, 1}, turn, 0}}, projection_);
    };
    // A fifth of a turn bakes each step once; the next fifth copies them.
    const int fifth = 87;
    for (int i = 0; i < fifth; ++i) {
        frame(i);
    }
    const long long made = p.cache()->texturesMade();
    EXPECT_GT(made, 30);
    EXPECT_LE(made, 36);
    for (int i = fifth; i < 2 * fifth; ++i) {
        frame(i);
    }
    EXPECT_EQ(p.cache()->texturesMade(), made);
}

TEST_F(BakedCanvas, ADriftOfLessThanAPixelThatPaintsTheSameIsSeenWhereItWas)
{
    // A background line drifting a fifth of a pixel a frame (a world unit
    // is 9 pixels here), and a label beside it.
    Drawable line = shape(engine::SpriteShape::RoundRect, {0.79f, 0.82f, 0.87f, 1.0f}, {4.0f, 0.3f});
    line.sprite.radius = 0.15f;
    const Drawable caption = label("12", 2.0f);
    Painter p(renderer_, *text_, Painter::Mode::PerSprite);
    p.setSoftwareTarget(surface_);
    const engine::Vec2 at{0.3f / 9.0f, 0.3f / 9.0f};
    const DrawList still{DrawItem{&line, at, {1, 1}, -25, 0}, DrawItem{&caption, {0, 4}, {1, 1}, 0, 0}};
    p.paint(still, projection_);
    p.paint(still, projection_); // baked now
    const std::vector<Rgba> before = grab();
    engine::Drawing shown;
    engine::keepDrawing(still, shown);
    struct Case {
        engine::Vec2 lineBy; // pixels
        engine::Vec2 labelBy;
        bool lineSeenWhereItWas;
    };
    const Case cases[] = {
        {{0.2f, 0.1f}, {0.0f, 0.0f}, true},  // the copy lands on the same pixels
        {{0.0f, -0.2f}, {0.2f, 0.0f}, true}, // a label always counts as moved
        {{0.4f, 0.3f}, {0.0f, 0.0f}, true},
        {{0.6f, 0.0f}, {0.0f, 0.0f}, false}, // past half a pixel from where it was baked: the next pixel
        {{9.0f, 9.0f}, {0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        const DrawList moved{DrawItem{&line, {at.x + c.lineBy.x / 9.0f, at.y + c.lineBy.y / 9.0f}, {1, 1}, -25, 0},
                             DrawItem{&caption, {c.labelBy.x / 9.0f, 4.0f + c.labelBy.y / 9.0f}, {1, 1}, 0, 0}};
        DrawList seen;
        p.samePlaces(moved, shown, projection_, seen);
        ASSERT_EQ(seen.size(), moved.size());
        EXPECT_EQ(seen[0].position.x == at.x && seen[0].position.y == at.y, c.lineSeenWhereItWas) << c.lineBy.x;
        EXPECT_EQ(seen[1].position.x, moved[1].position.x);
        EXPECT_EQ(seen[1].position.y, moved[1].position.y);
        if (c.lineSeenWhereItWas && c.labelBy.x == 0.0f) {
            p.paint(moved, projection_);
            EXPECT_EQ(worst(before, grab()).first, 0) << "drifted by " << c.lineBy.x << ", " << c.lineBy.y;
        }
    }
    // Another list, or one of another length, is taken as it is.
    DrawList seen;
    p.samePlaces({still.front()}, shown, projection_, seen);
    ASSERT_EQ(seen.size(), 1u);
    Drawable other = line;
    other.color.a = 0.5f;
    const DrawList recoloured{DrawItem{&other, {at.x + 0.01f, at.y}, {1, 1}, -25, 0}, still[1]};
    p.samePlaces(recoloured, shown, projection_, seen);
    EXPECT_EQ(seen[0].position.x, recoloured[0].position.x);
}

TEST_F(BakedCanvas, AFrameOverABakedBackdropKeepsNothingOfTheLastOne)
{
    // The clear is skipped only under a backdrop that covers the whole view.
    Drawable backdrop = shape(engine::SpriteShape::Gradient, {0.9f, 0.95f, 1.0f, 1.0f}, {10.0f, 20.0f});
    backdrop.sprite.bottom = {0.7f, 0.8f, 0.9f, 1.0f};
    const Drawable red = rect({1, 0, 0, 1});
    for (float height : {20.0f, 8.0f}) {
        backdrop.sprite.size.y = height;
        Painter p(renderer_, *text_, Painter::Mode::PerSprite);
        const DrawItem back{&backdrop, {0, 0}, {1, 1}, 0, 0};
        for (int i = 0; i < 3; ++i) {
            p.paint({back, DrawItem{&red, {0, 7}, {1, 1}, 0, 0}, DrawItem{&red, {0, -7}, {1, 1}, 0, 0}}, projection_);
        }
        ASSERT_EQ(p.cache()->texturesMade(), 1);
        p.paint({back}, projection_);
        for (auto [x, y] : {std::pair{45, 80 - 63}, {45, 80 + 63}}) {
            const Rgba c = at(x, y);
            EXPECT_LT(c.r - c.b, 10) << "red left over at " << x << "," << y << " under a backdrop " << height
                                     << " tall";
        }
    }
}

TEST_F(DesktopCanvas, AlignmentAnchorsTheLabelAtItsPosition)
{
    // Anchor at x = 0 world, the canvas centre column 45.
    struct Case {
        engine::TextAlign align;
        int minInk;
        int maxInk;
    };
    const Case cases[] = {
        {engine::TextAlign::Left, 45, kW},
        {engine::TextAlign::Right, 0, 45},
        {engine::TextAlign::Center, 20, 70},
    };
    for (const Case& c : cases) {
        const Drawable d = label("HH", 2.0f, c.align);
        paint({DrawItem{&d, {0, 0}, {1, 1}, 0, 0}});
        const std::vector<int> ink = inkColumns(70, 90);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.front(), c.minInk) << static_cast<int>(c.align);
        EXPECT_LE(ink.back(), c.maxInk) << static_cast<int>(c.align);
        if (c.align == engine::TextAlign::Center) {
            EXPECT_NEAR((ink.front() + ink.back()) / 2.0, 45.0, 2.0);
        } else {
            // Flush against the anchor, give or take the glyph's side bearing.
            EXPECT_LE(std::abs((c.align == engine::TextAlign::Left ? ink.front() : ink.back()) - 45), 3);
        }
    }
}

TEST_F(DesktopCanvas, LabelLinesStackAndUseTheLineHeight)
{
    // Two lines of 2 world units (18 px) centred on y = 0: ink above and
    // below the centre row, and nothing beyond the two lines.
    const Drawable d = label("H\nH", 2.0f);
    paint({DrawItem{&d, {0, 0}, {1, 1}, 0, 0}});
    EXPECT_FALSE(inkColumns(80 - 18, 80).empty());
    EXPECT_FALSE(inkColumns(80, 80 + 18).empty());
    EXPECT_TRUE(inkColumns(0, 80 - 20).empty());
    EXPECT_TRUE(inkColumns(80 + 20, kH).empty());
}

TEST_F(DesktopCanvas, AnUnchangedLabelCostsNoNewTexture)
{
    Drawable d = label("Score 10", 1.5f);
    const DrawList list{DrawItem{&d, {0, 0}, {1, 1}, 0, 0}};
    paint(list);
    EXPECT_EQ(text_->texturesMade(), 1);
    for (int i = 0; i < 5; ++i) {
        d.color = {0.1f * static_cast<float>(i), 0.5f, 0.2f, 1.0f - 0.15f * static_cast<float>(i)}; // colour and fades
        paint(list);
    }
    EXPECT_EQ(text_->texturesMade(), 1);
    d.text.text = "Score 11";
    paint(list);
    EXPECT_EQ(text_->texturesMade(), 2);
    // "Score 10" is no longer drawn: it goes once it has been unused for a while.
    for (long long i = 0; i < TextCache::kEvictAfterFrames + 31; ++i) {
        paint(list);
    }
    EXPECT_EQ(text_->textureCount(), 1u);
    EXPECT_EQ(text_->texturesMade(), 2);
}

TEST_F(DesktopCanvas, AZoomingLabelScalesOneTextureAndEndsSharp)
{
    // A label shrinking a little every frame, as in the menu's opening zoom,
    // then holding still: one texture while it moves, one exact one after.
    Drawable d = label("Tivorra", 1.5f);
    DrawList list{DrawItem{&d, {0, 0}, {1, 1}, 0, 0}};
    for (int i = 0; i < 60; ++i) {
        list[0].scale = {1.25f - 0.004f * static_cast<float>(i), 1.25f - 0.004f * static_cast<float>(i)};
        paint(list);
    }
    EXPECT_EQ(text_->texturesMade(), 1);
    for (int i = 0; i < 30; ++i) {
        paint(list);
    }
    EXPECT_EQ(text_->texturesMade(), 2);
    for (int i = 0; i < 30; ++i) {
        paint(list);
    }
    EXPECT_EQ(text_->texturesMade(), 2);
}

TEST_F(DesktopCanvas, OddLabelsDrawNothingOrStayWithinLimits)
{
    const std::string badUtf8 = "caf\xC3\x28 \xFF\xFE";
    const char* texts[] = {"", " ", "\n\n", "\t", badUtf8.c_str()};
    for (const char* t : texts) {
        const Drawable d = label(t, 2.0f);
        paint({DrawItem{&d, {0, 0}, {1, 1}, 0, 0}});
    }
    // A label far taller than the window renders at the size cap, scaled up.
    const Drawable giant = label("W", 1000.0f);
    paint({DrawItem{&giant, {0, 0}, {1, 1}, 0, 0}});
    const TextCache::Label* l = text_->get("W", 100000, engine::TextAlign::Center);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->pixelSize, TextCache::kMaxPixelSize);
    // A label smaller than a pixel, or squashed to nothing, is skipped.
    const Drawable tiny = label("tiny", 0.01f);
    const Drawable flat = label("flat", 2.0f);
    const std::size_t before = text_->textureCount();
    paint({DrawItem{&tiny, {0, 0}, {1, 1}, 0, 0}, DrawItem{&flat, {0, 0}, {0, 1}, 0, 0}});
    EXPECT_EQ(text_->textureCount(), before);
}

TEST_F(DesktopCanvas, TheFontHasCyrillicAndAccentedLatin)
{
    for (std::uint32_t cp : {0x041Fu /* П */, 0x0436u /* ж */, 0x0451u /* ё */, 0x00C7u /* Ç */, 0x00E9u /* é */,
                             0x00DFu /* ß */, 0x0103u /* ă */, 0x00F1u /* ñ */}) {
        EXPECT_TRUE(text_->hasGlyph(cp)) << std::hex << cp;
    }
}

TEST(DesktopText, AMissingOrBrokenFontIsOneLineNamingThePath)
{
    ASSERT_EQ(TTF_Init(), 0);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    desktop_test::TempDir dir("font");
    const std::string notAFont = dir.file("broken.ttf");
    {
        std::ofstream(notAFont) << "not a font";
    }
    for (const std::string& path : {std::string("/nonexistent/DejaVuSans-Bold.ttf"), notAFont}) {
        std::string error;
        EXPECT_EQ(TextCache::open(r, path, error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
    TTF_Quit();
}

} // namespace
