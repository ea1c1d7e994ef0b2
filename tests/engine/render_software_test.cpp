// The software renderer's own pixel loops against SDL's: translucent and solid
// fills, a picture's plain, tinted and scaled copies come out to the bit as
// SDL draws them, over every alpha and over pixels of every sort, and a
// picture's pixels made straight for SDL premultiply back to the picture. On
// its surface the renderer draws what SDL draws into a render texture, frame
// after frame, and drawing again only what changed gives the picture drawn
// whole.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/render/Label.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SoftwarePixels.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "render_fixture.h"

using namespace ve;
using namespace render_test::colours;

namespace {

// Device pixels of every sort: colours and alphas spread over their ranges.
std::vector<uint32_t> noise(int count, uint32_t seed) {
    std::vector<uint32_t> pixels(static_cast<std::size_t>(count));
    for (uint32_t& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed ^ (seed >> 13);
    }
    return pixels;
}

// SDL's software renderer drawing on `pixels` (`wide` × `high`, ARGB8888).
struct SdlCanvas {
    SdlCanvas(std::vector<uint32_t>& pixels, int wide, int high) {
        surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), wide, high, 32, wide * 4,
                                                     SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    ~SdlCanvas() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

std::size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

constexpr int kWide = 67, kHigh = 23;  // rows not a multiple of the loops' stride

} // namespace

// Each test of the loops runs them eight pixels at a time (where the
// processor can) and four at a time.
class SoftwarePixels : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { software_pixels::useNarrowLoops(GetParam()); }
    void TearDown() override { software_pixels::useNarrowLoops(false); }
};

INSTANTIATE_TEST_SUITE_P(Loops, SoftwarePixels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Narrow" : "Widest"; });

TEST_P(SoftwarePixels, TranslucentFillsAreSdlsToTheBit) {
    const Color4B colours[] = {{255, 255, 255, 1},  {0, 0, 0, 128},    {25, 25, 25, 242}, {255, 255, 255, 68},
                               {200, 10, 90, 254}, {17, 200, 255, 37}, {90, 90, 90, 0},   {3, 250, 128, 255}};
    for (const Color4B c : colours) {
        std::vector<uint32_t> sdl = noise(kWide * kHigh, c.a + 7u), ours = sdl;
        {
            SdlCanvas canvas(sdl, kWide, kHigh);
            ASSERT_TRUE(canvas.renderer);
            SDL_SetRenderDrawBlendMode(canvas.renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(canvas.renderer, c.r, c.g, c.b, c.a);
            const SDL_Rect area{3, 2, kWide - 5, kHigh - 4};
            SDL_RenderFillRect(canvas.renderer, &area);
            SDL_RenderFlush(canvas.renderer);
        }
        software_pixels::blendFill({ours.data() + 2 * kWide + 3, kWide, kWide - 5, kHigh - 4}, c);
        EXPECT_EQ(differing(ours, sdl), 0u) << "fill of " << render_test::describe(c);
    }
    EXPECT_TRUE(software_pixels::sdlMatch().fills) << "the renderer leaves every translucent fill to SDL";
}

// Plain, and with a colour multiplied in on the way: what SDL draws of the
// tinted upload (each channel times the tint's, divided by 255, truncated).
TEST_P(SoftwarePixels, CopiesOfAPictureOfItsOwnAlphaAreSdlsToTheBit) {
    // Every alpha, against every sort of pixel under it.
    constexpr int kPictureWide = 256, kPictureHigh = 9;
    std::vector<uint32_t> picture = noise(kPictureWide * kPictureHigh, 99);
    for (int y = 0; y < kPictureHigh; ++y)
        for (int x = 0; x < kPictureWide; ++x) {
            uint32_t& p = picture[std::size_t(y) * kPictureWide + x];
            p = (p & 0x00FFFFFFu) | uint32_t(x) << 24;
        }
    const software_pixels::SdlMatch& match = software_pixels::sdlMatch();
    ASSERT_TRUE(match.copies) << "neither way of weighing alpha is this SDL's: SDL copies every picture itself";
    for (const Color4B tint : {Color4B(255, 255, 255, 255), Color4B(200, 120, 255, 150), Color4B(0, 255, 90, 254)}) {
        std::vector<uint32_t> tinted = picture;
        for (uint32_t& p : tinted) {
            uint32_t out = 0;
            const unsigned by[4] = {tint.b, tint.g, tint.r, tint.a};
            for (int k = 0; k < 4; ++k) out |= (((p >> (8 * k)) & 0xFF) * by[k] / 255) << (8 * k);
            p = out;
        }
        constexpr int kOutWide = kPictureWide + 11, kOutHigh = kPictureHigh + 4;
        std::vector<uint32_t> sdl = noise(kOutWide * kOutHigh, 5), ours = sdl;
        {
            SdlCanvas canvas(sdl, kOutWide, kOutHigh);
            ASSERT_TRUE(canvas.renderer);
            SDL_Texture* texture = SDL_CreateTexture(canvas.renderer, SDL_PIXELFORMAT_ARGB8888,
                                                     SDL_TEXTUREACCESS_STATIC, kPictureWide, kPictureHigh);
            ASSERT_TRUE(texture);
            SDL_UpdateTexture(texture, nullptr, tinted.data(), kPictureWide * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            const SDL_Rect area{5, 3, kPictureWide, kPictureHigh};
            SDL_RenderCopy(canvas.renderer, texture, nullptr, &area);
            SDL_RenderFlush(canvas.renderer);
            SDL_DestroyTexture(texture);
        }
        software_pixels::blendCopy({picture.data(), kPictureWide, kPictureWide, kPictureHigh},
                                   {ours.data() + 3 * kOutWide + 5, kOutWide, kPictureWide, kPictureHigh},
                                   match.weight, tint);
        EXPECT_EQ(differing(ours, sdl), 0u) << "tinted " << render_test::describe(tint);
    }
}

// SDL scales a picture, then blends it as it blends any: plainly, or with a
// colour and alpha multiplied in (a picture shrunk with a colour).
TEST_P(SoftwarePixels, ScaledPicturesAreSdlsToTheBit) {
    const software_pixels::SdlMatch& match = software_pixels::sdlMatch();
    ASSERT_TRUE(match.scaledCopies) << "the scaled copies are not this SDL's: SDL scales every picture itself";
    ASSERT_TRUE(match.modulatedScaledCopies) << "the shrunk tinted copies are not this SDL's: SDL draws them itself";
    // A picture enlarged by an odd ratio and one shrunk, drawn in part (as
    // where it runs off the edge) over pixels of every sort.
    struct Case {
        int texelsWide, texelsHigh, wide, high, fromX, fromY;
        std::optional<Color4B> mods;
    };
    const Case cases[] = {{256, 256, 650, 650, 177, 0, {}},
                          {612, 860, 616, 866, 0, 40, {}},
                          {120, 120, 115, 116, 3, 3, {}},
                          {64, 64, 11, 9, 0, 0, Color4B(221, 88, 254, 170)},
                          {180, 84, 57, 27, 5, 1, Color4B(255, 255, 255, 40)}};
    for (const Case& c : cases) {
        std::vector<uint32_t> picture = noise(c.texelsWide * c.texelsHigh, 41), scaled(std::size_t(c.wide) * c.high);
        for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = (picture[i] & 0x00FFFFFFu) | uint32_t(i * 7 % 256) << 24;
        const int shownWide = c.wide - c.fromX, shownHigh = c.high - c.fromY;
        std::vector<uint32_t> sdl = noise(shownWide * shownHigh, 3), ours = sdl;
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), c.texelsWide, c.texelsHigh, 32,
                                                               c.texelsWide * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(scaled.data(), c.wide, c.high, 32, c.wide * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* onto = SDL_CreateRGBSurfaceWithFormatFrom(sdl.data(), shownWide, shownHigh, 32, shownWide * 4,
                                                               SDL_PIXELFORMAT_ARGB8888);
        ASSERT_EQ(SDL_SoftStretchLinear(from, nullptr, to, nullptr), 0);
        SDL_SetSurfaceBlendMode(to, SDL_BLENDMODE_BLEND);
        if (c.mods) {
            SDL_SetSurfaceColorMod(to, c.mods->r, c.mods->g, c.mods->b);
            SDL_SetSurfaceAlphaMod(to, c.mods->a);
            SDL_Rect part{c.fromX, c.fromY, shownWide, shownHigh};
            ASSERT_EQ(SDL_BlitSurface(to, &part, onto, nullptr), 0);
        } else {
            software_pixels::blendCopy({scaled.data() + c.fromY * c.wide + c.fromX, c.wide, shownWide, shownHigh},
                                       {sdl.data(), shownWide, shownWide, shownHigh}, match.weight);
        }
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
        SDL_FreeSurface(onto);
        software_pixels::blendScaled({picture.data(), c.texelsWide, c.texelsWide, c.texelsHigh}, c.wide, c.high,
                                     c.fromX, c.fromY, {ours.data(), shownWide, shownWide, shownHigh}, match.weight,
                                     c.mods ? &*c.mods : nullptr);
        EXPECT_EQ(differing(ours, sdl), 0u) << c.texelsWide << " x " << c.texelsHigh << " to " << c.wide << " x "
                                            << c.high << (c.mods ? ", tinted" : "");
    }
}

TEST_P(SoftwarePixels, StraightPixelsPremultiplyBackToThePicture) {
    // Every premultiplied pixel there is: each channel at most its alpha.
    std::vector<uint8_t> rgba;
    for (unsigned a = 0; a < 256; ++a)
        for (unsigned c = 0; c <= a; ++c) rgba.insert(rgba.end(), {uint8_t(c), uint8_t(a - c), uint8_t(c / 2), uint8_t(a)});
    const int wide = int(rgba.size() / 4);
    std::vector<uint32_t> device(static_cast<std::size_t>(wide));
    software_pixels::straightFromPremultiplied(rgba.data(), wide, 1, {255, 255, 255, 255}, {device.data(), wide, wide, 1});
    std::size_t wrong = 0;
    for (int i = 0; i < wide; ++i) {
        const uint32_t p = device[std::size_t(i)];
        const unsigned a = p >> 24;
        const unsigned back[3] = {((p >> 16 & 0xFF) * a + 127) / 255, ((p >> 8 & 0xFF) * a + 127) / 255,
                                  ((p & 0xFF) * a + 127) / 255};
        const uint8_t* original = &rgba[std::size_t(i) * 4];
        wrong += a != original[3] || back[0] != original[0] || back[1] != original[1] || back[2] != original[2];
    }
    EXPECT_EQ(wrong, 0u);

    // A tint multiplies in as SDL's blitters multiply a colour in: truncating.
    const uint8_t opaque[4] = {200, 100, 51, 255};
    uint32_t tinted = 0;
    software_pixels::straightFromPremultiplied(opaque, 1, 1, {128, 255, 5, 100}, {&tinted, 1, 1, 1});
    EXPECT_EQ(tinted, uint32_t(100u << 24 | (200u * 128 / 255) << 16 | 100u << 8 | (51u * 5 / 255)));
}

namespace {

// The same scene drawn on the software renderer's surface (where it blends
// and scales pictures itself) and into a render texture (where SDL does all
// of it).
class SoftwareDrawing : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        surface_ = SurfaceRenderer::create(kSide, kSide);
        ASSERT_TRUE(surface_);
        ve::Director::getInstance()->setRenderer(surface_.get());
    }
    void TearDown() override {
        ve::Director::getInstance()->setRenderer(nullptr);
        RenderTest::TearDown();
        surface_.reset();
    }
    // The scene on the surface, and as SDL draws it into a target.
    void drawBoth(Scene* scene, std::vector<uint8_t>& onSurface, std::vector<uint8_t>& inTarget) {
        surface_->beginFrame(kBackground);
        scene->visit(*surface_, AffineTransform::identity(), true);
        surface_->endFrame();
        onSurface = surface_->readPixels();
        RenderTexture* target = RenderTexture::create(kSide, kSide);
        surface_->beginFrame(kBackground);
        target->beginWithClear(kBackground);
        target->drawNode(scene);
        target->end();
        surface_->endFrame();
        inTarget = target->getTexture()->getPixels();
    }
    std::unique_ptr<SurfaceRenderer> surface_;
};

// A picture of every alpha across and colours down.
Texture2D* shadedPicture(int wide, int high) {
    std::vector<uint8_t> rgba(std::size_t(wide) * high * 4);
    for (int y = 0; y < high; ++y)
        for (int x = 0; x < wide; ++x) {
            uint8_t* p = &rgba[(std::size_t(y) * wide + x) * 4];
            p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(255 - y * 3), p[2] = uint8_t(x * y), p[3] = uint8_t(x * 255 / (wide - 1));
        }
    return Texture2D::createWithPixels(wide, high, std::move(rgba), false);
}

} // namespace

TEST_F(SoftwareDrawing, TheSurfaceShowsWhatSdlDrawsInARenderTexture) {
    Random::seed(3);
    Scene* scene = Scene::create();
    Texture2D* picture = shadedPicture(60, 40);
    struct Placed {
        const char* what;
        Vec2 at;
        float scale;
    };
    const Placed placed[] = {
        {"as large as it is", {120, 300}, 1},
        {"enlarged", {250, 280}, 1.7f},
        {"shrunk", {330, 180}, 0.63f},
        {"off the left edge, enlarged", {10, 120}, 1.4f},
        {"off the top and right edges, as large as it is", {385, 395}, 1},
        {"off the bottom edge, shrunk", {200, 8}, 0.8f},
        {"off the left and bottom edges, as large as it is", {15, 10}, 1},
    };
    for (const Placed& p : placed) {
        Sprite* s = Sprite::createWithTexture(picture);
        s->setPosition(p.at);
        s->setScale(p.scale);
        scene->addChild(s);
    }
    // Tinted and see-through: as large as it is, enlarged (a glow), shrunk
    // (a spark), and shrunk off the edge.
    for (const float scale : {1.0f, 2.3f, 0.4f, 0.45f}) {
        Sprite* s = Sprite::createWithTexture(picture);
        s->setPosition(scale > 1 ? Vec2(330, 90) : scale == 1 ? Vec2(60, 360) : scale < 0.42f ? Vec2(250, 40) : Vec2(395, 200));
        s->setScale(scale);
        s->setColor({200, 120, 255});
        s->setOpacity(150);
        scene->addChild(s);
    }
    for (int i = 0; i < 12; ++i) {
        Sprite* veil = Sprite::create();
        veil->setTextureRect(Rect(0, 0, Random::realRange(20, 300), Random::realRange(20, 300)));
        veil->setPosition(Random::realRange(0, kSide), Random::realRange(0, kSide));
        veil->setColor({uint8_t(i * 20), uint8_t(255 - i * 9), 120});
        veil->setOpacity(uint8_t(20 + i * 19));
        scene->addChild(veil);
    }
    Label* label = Label::createWithSystemFont("every alpha 42", "DejaVuSans", 24);
    label->setTextColor({255, 200, 0, 255});
    label->setOpacity(180);
    label->setPosition(200, 60);
    scene->addChild(label);
    // A clip that cuts pictures as large as they are and scaled ones, one of
    // them while it also runs off the edge.
    ClippingNode* clip = render_test::clipOver(scene, {40, 200}, {150, 90});
    Texture2D* another = shadedPicture(50, 30);
    for (const Vec2 at : {Vec2(0, 0), Vec2(140, 80), Vec2(-30, 40)}) {
        Sprite* s = Sprite::createWithTexture(another);
        s->setPosition(at);
        s->setScale(at.x < 0 ? 1.3f : 1.0f);
        clip->addChild(s);
    }
    // Scaled: inside the clip, and cut by it alone.
    for (const Vec2 at : {Vec2(70, 45), Vec2(150, 10)}) {
        Sprite* s = Sprite::createWithTexture(another);
        s->setPosition(at);
        s->setScale(at.x > 100 ? 1.2f : 1.5f);
        clip->addChild(s);
    }

    for (int frame = 1; frame <= 3; ++frame) {
        std::vector<uint8_t> onSurface, inTarget;
        drawBoth(scene, onSurface, inTarget);
        ASSERT_EQ(onSurface.size(), inTarget.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < onSurface.size(); ++i) differ += onSurface[i] != inTarget[i];
        EXPECT_EQ(differ, 0u) << "frame " << frame;
    }
}

namespace {

// A sprite of `picture` at `at`, scaled, turned and tinted as asked.
Sprite* placeSprite(Node* parent, Texture2D* picture, Vec2 at, float scale = 1, float rotation = 0,
                    Color3B colour = Color3B::white(), uint8_t opacity = 255) {
    Sprite* s = Sprite::createWithTexture(picture);
    s->setPosition(at);
    s->setScale(scale);
    s->setRotation(rotation);
    s->setColor(colour);
    s->setOpacity(opacity);
    parent->addChild(s);
    return s;
}

} // namespace

// Frame after frame of a scene where a few things change (one moves, one
// turns, a text changes, a colour fades, one comes and one goes, two swap
// places in the order): drawn again only where they changed, the picture is
// the one drawn whole, to the bit, and an unchanged frame draws nothing.
TEST_F(SoftwareDrawing, DrawingAgainOnlyWhatChangedGivesThePictureDrawnWhole) {
    auto whole = SurfaceRenderer::create(kSide, kSide);
    ASSERT_TRUE(whole);
    whole->setRedrawsOnlyChanges(false);
    Scene* scene = Scene::create();
    Texture2D* picture = shadedPicture(60, 40);
    Sprite* backdrop = Sprite::create();
    backdrop->setTextureRect(Rect(0, 0, kSide, kSide));
    backdrop->setPosition(kSide / 2.0f, kSide / 2.0f);
    backdrop->setColor({40, 90, 120});
    scene->addChild(backdrop);
    placeSprite(scene, picture, {200, 200}, 4.5f);                         // scaled, under everything
    Sprite* walker = placeSprite(scene, picture, {60, 300});
    Sprite* spinner = placeSprite(scene, picture, {300, 300}, 1.2f, 10);
    Sprite* fader = placeSprite(scene, picture, {120, 120}, 1.6f, 0, {255, 200, 120}, 200);
    Sprite* below = placeSprite(scene, picture, {330, 120}, 1, 0, {120, 255, 120});
    Sprite* above = placeSprite(scene, picture, {345, 130}, 1, 0, {255, 120, 120});
    Sprite* veil = Sprite::create();
    veil->setTextureRect(Rect(0, 0, 250, 180));
    veil->setPosition(180, 230);
    veil->setColor({10, 10, 30});
    veil->setOpacity(120);
    scene->addChild(veil);
    Label* score = Label::createWithSystemFont("score 10", "DejaVuSans", 24);
    score->setPosition(200, 370);
    scene->addChild(score);
    ClippingNode* clip = render_test::clipOver(scene, {20, 20}, {120, 70});
    placeSprite(clip, picture, {100, 30}, 1.8f);  // scaled, cut by its clip
    Sprite* comer = nullptr;

    for (int frame = 1; frame <= 7; ++frame) {
        switch (frame) {
        case 2: walker->setPosition(walker->getPosition() + Vec2(7.5f, -3)); break;
        case 3: spinner->setRotation(35); break;
        case 4: score->setString("score 20"); fader->setOpacity(90); break;
        case 5: comer = placeSprite(scene, picture, {90, 60}, 0.8f); below->setLocalZOrder(1); break;
        case 6: comer->removeFromParent(); break;
        default: break;  // 1 draws it all, 7 changes nothing
        }
        std::vector<uint8_t> pictures[2];
        for (SurfaceRenderer* r : {surface_.get(), whole.get()}) {
            r->beginFrame(kBackground);
            scene->visit(*r, AffineTransform::identity(), true);
            r->endFrame();
            pictures[r == whole.get()] = r->readPixels();
        }
        std::size_t differ = 0;
        for (std::size_t i = 0; i < pictures[0].size(); ++i) differ += pictures[0][i] != pictures[1][i];
        EXPECT_EQ(differ, 0u) << "frame " << frame;
        const std::size_t all = std::size_t(kSide) * kSide;
        const std::size_t redrawn = surface_->getRedrawnPixels();
        if (frame == 1) {
            EXPECT_EQ(redrawn, all);
        } else if (frame < 7) {
            EXPECT_LT(redrawn, all / 2) << "frame " << frame;
        } else {
            EXPECT_EQ(redrawn, 0u);
        }
    }
    (void)above;
}

// A software surface that shows frames uploads a picture as it is made, so
// the frame that first draws it uploads nothing; one that has drawn no frame
// (render textures' spare) does not, nor one that is gone.
TEST_F(SoftwareDrawing, APictureIsUploadedWhenMadeNotWhenFirstDrawn) {
    Texture2D* early = shadedPicture(8, 8);
    EXPECT_EQ(early->backendHandle, nullptr) << "made before the surface drew a frame";
    Scene* scene = Scene::create();
    surface_->beginFrame(kBackground);
    scene->visit(*surface_, AffineTransform::identity(), true);
    surface_->endFrame();
    const std::size_t before = surface_->getUploads();
    Texture2D* picture = shadedPicture(30, 20);
    EXPECT_EQ(surface_->getUploads(), before + 1);
    placeSprite(scene, picture, {100, 100});
    surface_->beginFrame(kBackground);
    scene->visit(*surface_, AffineTransform::identity(), true);
    surface_->endFrame();
    EXPECT_EQ(surface_->getUploadsThisFrame(), 0u);
    EXPECT_FALSE(render_test::near(surface_->pixelAt(100, kSide - 100), kBackground, 10)) << "it was drawn";

    ve::Director::getInstance()->setRenderer(nullptr);
    surface_.reset();
    Texture2D* later = shadedPicture(10, 10);
    EXPECT_EQ(later->backendHandle, nullptr);
}
