// What the renderers leave undrawn, and the software renderer's rectangle
// copies: nothing that can show may go missing, mirrored or turned pictures
// keep their corners where they belong, and dropping what is hidden changes
// no pixel of the picture.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/render/Label.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/OffscreenGlRenderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "render_fixture.h"

using namespace ve;
using render_test::near;
using render_test::solidTexture;

namespace {

using namespace render_test::colours;

// A sprite that counts its draws.
class CountedSprite : public Sprite {
public:
    static CountedSprite* create(Texture2D* texture) {
        auto* s = new CountedSprite();
        return finishCreate(s, s->initWithTexture(texture, Rect(Vec2(), texture->getContentSize())));
    }
    void draw(Renderer& renderer, const AffineTransform& transform) override {
        ++draws;
        Sprite::draw(renderer, transform);
    }
    int draws = 0;
};

// A 20 × 20 blank (untextured) sprite of `color` at `centre`, drawn in `blend`.
Sprite* blank(Node* parent, Vec2 centre, Size size, Color4B color, BlendMode blend = BlendMode::Normal) {
    Sprite* s = Sprite::create();
    s->setTextureRect(Rect(Vec2(), size));
    s->setColor({color.r, color.g, color.b});
    s->setOpacity(color.a);
    s->setBlendMode(blend);
    s->setPosition(centre);
    parent->addChild(s);
    return s;
}

// A picture of four quarters: red top-left, green top-right, blue bottom-left,
// yellow bottom-right.
Texture2D* quarters(int wide, int high) {
    std::vector<uint8_t> rgba(std::size_t(wide) * high * 4);
    for (int y = 0; y < high; ++y)
        for (int x = 0; x < wide; ++x) {
            const Color4B c = y < high / 2 ? (x < wide / 2 ? kRed : kGreen) : (x < wide / 2 ? kBlue : kYellow);
            uint8_t* p = &rgba[(std::size_t(y) * wide + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return Texture2D::createWithPixels(wide, high, std::move(rgba), false);
}
Texture2D* quarters(int side) { return quarters(side, side); }

using Hidden = render_test::RenderTest;

} // namespace

TEST_F(Hidden, NodesOutOfSightAreNotDrawnButTheirChildrenAndEverythingInSightAre) {
    NullRenderer renderer;
    Scene* scene = Scene::create();
    Texture2D* picture = solidTexture(20, 20, kRed);
    struct Case {
        const char* what;
        Vec2 at;
        int draws;
    };
    const Case cases[] = {
        {"inside", {200, 200}, 1},
        {"straddling the left edge", {-5, 200}, 1},
        {"straddling the top edge", {200, kSide + 5}, 1},
        {"beyond the right edge", {kSide + 30, 200}, 0},
        {"below the bottom edge", {200, -30}, 0},
    };
    std::vector<CountedSprite*> sprites;
    for (const Case& c : cases) {
        CountedSprite* s = CountedSprite::create(picture);
        s->setPosition(c.at);
        scene->addChild(s);
        sprites.push_back(s);
    }
    // Out of sight itself, with a child that reaches back into sight.
    CountedSprite* parent = CountedSprite::create(picture);
    parent->setPosition(-100, 200);
    scene->addChild(parent);
    CountedSprite* child = CountedSprite::create(picture);
    child->setPosition(300, 10);
    parent->addChild(child);
    // A clip out of sight hides whatever its children are.
    Sprite* stencil = Sprite::create();
    stencil->setTextureRect(Rect(0, 0, 20, 20));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(kSide + 50, 50);
    scene->addChild(clip);
    CountedSprite* clipped = CountedSprite::create(picture);
    clipped->setPosition(-(kSide + 50) + 100, 100);  // in sight, were it not clipped
    clip->addChild(clipped);

    renderer.beginFrame(kBackground);
    scene->visit(renderer, AffineTransform::identity(), true);
    renderer.endFrame();
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(sprites[i]->draws, cases[i].draws) << cases[i].what;
    EXPECT_EQ(parent->draws, 0);
    EXPECT_EQ(child->draws, 1) << "a child in sight is drawn whatever its parent";
    EXPECT_EQ(clipped->draws, 0);
}

TEST_F(Hidden, ADrawIsDroppedOnlyUnderALaterOpaqueSolidRectangleThatCoversItAll) {
    struct Case {
        const char* what;
        Vec2 coverAt;
        Color4B coverColour;
        BlendMode coverBlend;
        std::size_t dropped;
    };
    const Case cases[] = {
        {"opaque, covering it all", {200, 200}, kBlue, BlendMode::Normal, 1},
        {"opaque, overwriting", {200, 200}, {0, 0, 255, 40}, BlendMode::None, 1},
        {"opaque, covering all but a corner", {212, 212}, kBlue, BlendMode::Normal, 0},
        {"half transparent", {200, 200}, {0, 0, 255, 128}, BlendMode::Normal, 0},
        {"added on", {200, 200}, kBlue, BlendMode::Additive, 0},
    };
    for (const Case& c : cases) {
        NullRenderer renderer;
        renderer.setDropsHiddenDraws(true);
        Scene* scene = Scene::create();
        Sprite* under = Sprite::createWithTexture(solidTexture(20, 20, kRed));
        under->setPosition(200, 200);
        scene->addChild(under);
        blank(scene, c.coverAt, {30, 30}, c.coverColour, c.coverBlend);
        renderer.beginFrame(kBackground);
        scene->visit(renderer, AffineTransform::identity(), true);
        renderer.endFrame();
        EXPECT_EQ(renderer.getDroppedDraws(), c.dropped) << c.what;
        EXPECT_EQ(renderer.getDrawCalls(), 2 - c.dropped) << c.what;
    }
}

// Stacked bands as wide as the screen, each drawn behind the one below it (the
// tower's floor blocks), with sprites, labels, see-through and added colours
// and a clip among them: drawn with and without dropping what is hidden, the
// two pictures are the same to the last pixel, whether the bands' edges fall
// on pixel edges or between them (a tower that has scrolled a fraction).
TEST_F(Hidden, DroppingWhatIsHiddenChangesNoPixel) {
    auto surface = SurfaceRenderer::create(kSide, kSide);
    ASSERT_TRUE(surface);
    std::size_t unshiftedDrops = 0;
    // Shifted by fractions: the bands' edges between the same pixels' centres
    // as unshifted, then just past a centre and on one.
    struct Shift {
        Vec2 by;
        bool sameCentres;
    };
    const Shift shifts[] = {{{0, 0}, true}, {{0.4f, 0.3f}, true}, {{-0.45f, 0.5f}, true}, {{0.5007f, 0}, false},
                            {{0.5f, -0.4993f}, false}};
    for (const Shift& shifted : shifts) {
        const Vec2 shift = shifted.by;
        Random::seed(11);
        Scene* scene = Scene::create();
        for (int band = 0; band < 8; ++band) {
            const float top = 360.0f - band * 37.3f + shift.y;
            Sprite* floor = blank(scene, {kSide * 0.5f + shift.x, top - 200.0f}, {float(kSide), 400.0f},
                                  {uint8_t(40 + band * 20), uint8_t(200 - band * 15), 90, 255});
            floor->setLocalZOrder(100 - band);
            Sprite* step = blank(scene, {Random::realRange(40, 360), top + 8.5f}, {Random::realRange(30, 120), 17.0f},
                                 {200, 180, 40, 255});
            step->setLocalZOrder(100 - band);
        }
        Texture2D* picture = quarters(16);
        for (int i = 0; i < 40; ++i) {
            Sprite* s = Sprite::createWithTexture(picture);
            s->setPosition(Random::realRange(-10, kSide + 10), Random::realRange(-10, kSide + 10));
            s->setScale(Random::realRange(0.5f, 3.0f));
            if (i % 3 == 0) s->setRotation(Random::realRange(0, 360));
            if (i % 4 == 0) s->setColor({200, 120, 255});
            if (i % 5 == 0) s->setOpacity(150);
            s->setFlippedX(i % 2 == 0);
            s->setLocalZOrder(Random::intRange(90, 110));
            scene->addChild(s);
        }
        for (int i = 0; i < 20; ++i) {
            const uint8_t alpha = i % 3 == 0 ? 255 : 120;
            blank(scene, {Random::realRange(0, kSide) + shift.x, Random::realRange(0, kSide)},
                  {Random::realRange(5, 150), Random::realRange(5, 150)}, {uint8_t(i * 12), 80, 160, alpha},
                  i % 7 == 0 ? BlendMode::Additive : BlendMode::Normal)
                ->setLocalZOrder(Random::intRange(90, 110));
        }
        Label* label = Label::createWithSystemFont("hidden 42", "DejaVuSans", 30);
        label->setTextColor({255, 200, 0, 255});
        label->setPosition(150, 250);
        scene->addChild(label, 95);
        Sprite* stencil = Sprite::create();
        stencil->setTextureRect(Rect(0, 0, 120, 90));
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setPosition(230, 60);
        scene->addChild(clip, 105);
        blank(clip, {60, 45}, {300, 300}, {10, 250, 250, 255});

        std::vector<uint8_t> pictures[2];
        for (bool drops : {true, false}) {
            surface->setDropsHiddenDraws(drops);
            surface->beginFrame(kBackground);
            scene->visit(*surface, AffineTransform::identity(), true);
            surface->endFrame();
            if (drops) {
                EXPECT_GT(surface->getDroppedDraws(), 3u) << "the bands behind the lowest ones are hidden";
                // A band whose edges fall between pixels still fills every
                // pixel whose centre it covers: what it hides does not change.
                if (unshiftedDrops == 0) unshiftedDrops = surface->getDroppedDraws();
                if (shifted.sameCentres) {
                    EXPECT_EQ(surface->getDroppedDraws(), unshiftedDrops) << "shifted by " << shift.x << ", " << shift.y;
                }
            }
            pictures[drops] = surface->readPixels();
        }
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < pictures[0].size(); ++i) differing += pictures[0][i] != pictures[1][i];
        EXPECT_EQ(differing, 0u) << "shifted by " << shift.x << ", " << shift.y;
    }
}

namespace {

// A counting backend that fills rectangles by their pixels' centres to the
// float rounding (as the software renderer does) and adds up the pixels of
// the solid rectangles it is given.
class CentreFillingRenderer : public NullRenderer {
public:
    explicit CentreFillingRenderer(Size output) : NullRenderer(output) {
        setDropsHiddenDraws(true);
        setCentreMargin(1.0f / 4096.0f);
    }
    double solidPixels = 0;

protected:
    void backendDraw(Texture2D* texture, BlendMode blend, const Vertex* vertices, std::size_t vertexCount,
                     const uint16_t* indices, std::size_t indexCount) override {
        for (std::size_t i = 0; !texture && i + 3 < vertexCount; i += 4) {
            float x0 = vertices[i].pos.x, x1 = x0, y0 = vertices[i].pos.y, y1 = y0;
            for (std::size_t k = 1; k < 4; ++k) {
                x0 = std::min(x0, vertices[i + k].pos.x), x1 = std::max(x1, vertices[i + k].pos.x);
                y0 = std::min(y0, vertices[i + k].pos.y), y1 = std::max(y1, vertices[i + k].pos.y);
            }
            solidPixels += double(x1 - x0) * double(y1 - y0);
        }
        NullRenderer::backendDraw(texture, blend, vertices, vertexCount, indices, indexCount);
    }
};

} // namespace

// The tower's floor blocks, each as tall as the screen and drawn behind the
// one below it, fill each pixel about once however the tower has scrolled,
// its edges just past a pixel's centre included.
TEST_F(Hidden, StackedBandsAreTrimmedToWhatShowsOfThem) {
    for (const float shiftX : {0.0f, 0.4f, 0.5007f, -0.4993f}) {
        CentreFillingRenderer renderer({float(kSide), float(kSide)});
        Scene* scene = Scene::create();
        for (int band = 0; band < 8; ++band) {
            const float top = kSide - band * 50.3f;
            blank(scene, {kSide * 0.5f + shiftX, top - kSide * 0.5f}, {float(kSide), float(kSide)},
                  {uint8_t(40 + band * 20), 90, 90, 255})
                ->setLocalZOrder(band);
        }
        renderer.beginFrame(kBackground);
        scene->visit(renderer, AffineTransform::identity(), true);
        renderer.endFrame();
        EXPECT_LT(renderer.solidPixels, 1.05 * kSide * kSide) << "shifted across by " << shiftX;
    }
}

// The software renderer copies a quad that is a rectangle on screen instead
// of drawing its triangles: mirrored, scaled, tinted or turned, and turned
// while mirrored, a picture still shows each of its quarters where the
// sprite's own transform puts it.
TEST_F(Hidden, MirroredScaledAndTurnedPicturesKeepTheirQuarters) {
    struct Case {
        const char* what;
        bool flipX, flipY;
        float scaleX, scaleY, rotation;
        Color3B tint;
        Size picture = {40, 40};
    };
    const Color3B white = Color3B::white();
    const Case cases[] = {
        {"plain", false, false, 1, 1, 0, white},
        {"doubled", false, false, 2, 2, 0, white},
        {"flipped across", true, false, 1, 1, 0, white},
        {"flipped upside down", false, true, 1, 1, 0, white},
        {"mirrored by its scale", false, false, -1, 1, 0, white},
        {"turned half round", false, false, 1, 1, 180, white},
        {"turned a quarter clockwise", false, false, 1, 1, 90, white},
        {"turned a little", false, false, 1.5f, 1.5f, 30, white},
        {"mirrored by its scale and turned", false, false, -1.5f, 1.5f, 30, white},
        {"flipped across and turned", true, false, 1.5f, 1.5f, -40, white},
        {"upside down by its scale and turned", false, false, 1.5f, -1.5f, 75, white},
        {"upside down by its scale and turned a quarter", false, false, 1.5f, -1.5f, 90, white},
        {"mirrored by its scale and turned a quarter back", false, false, -1.5f, 1.5f, -90, white},
        {"flipped upside down and turned half round", false, true, 1.5f, 1.5f, 180, white},
        {"stretched and turned a quarter", false, false, 0.6f, 2.2f, 90, white},
        {"stretched, upside down and turned a quarter", false, false, 0.6f, -2.2f, 90, white},
        {"stretched and turned a little", false, false, 0.6f, 2.2f, 25, white},
        {"a long picture, squeezed, upside down and turned a quarter", false, false, 0.32f, -3.0f, 90, white, {60, 16}},
        {"tinted", false, false, 1, 1, 0, {255, 0, 255}},
        {"tinted and turned", false, false, 1.5f, 1.5f, 20, {255, 0, 255}},
    };
    auto surface = SurfaceRenderer::create(kSide, kSide);
    ASSERT_TRUE(surface);
    const Color4B quarterColours[4] = {kRed, kGreen, kBlue, kYellow};  // top-left, top-right, bottom-left, bottom-right
    for (const Case& c : cases) {
        const float w = c.picture.width, h = c.picture.height;
        Sprite* s = Sprite::createWithTexture(quarters(int(w), int(h)));
        s->setPosition(200, 200);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        s->setRotation(c.rotation);
        s->setColor(c.tint);
        surface->beginFrame(kBackground);
        s->visit(*surface, AffineTransform::identity(), true);
        surface->endFrame();
        // The middle of each quarter of the sprite's own rectangle (y up), and
        // the quarter of the picture shown there.
        for (const Vec2 local : {Vec2(w / 4, h * 3 / 4), Vec2(w * 3 / 4, h * 3 / 4), Vec2(w / 4, h / 4), Vec2(w * 3 / 4, h / 4)}) {
            const bool right = (local.x > w / 2) != c.flipX;
            const bool bottom = (local.y < h / 2) != c.flipY;
            Color4B expected = quarterColours[(bottom ? 2 : 0) + (right ? 1 : 0)];
            expected = {uint8_t(expected.r * c.tint.r / 255), uint8_t(expected.g * c.tint.g / 255),
                        uint8_t(expected.b * c.tint.b / 255), 255};
            const Vec2 world = s->convertToWorldSpace(local);
            EXPECT_TRUE(near(surface->pixelAt(int(world.x), kSide - 1 - int(world.y)), expected, 3))
                << c.what << ", the quarter at (" << local.x << ", " << local.y << ")";
        }
        // Nothing beyond its edges.
        const Vec2 outside = s->convertToWorldSpace(Vec2(w * 1.6f, h * 0.5f));
        EXPECT_TRUE(near(surface->pixelAt(int(outside.x), kSide - 1 - int(outside.y)), kBackground, 0)) << c.what;
    }
}

// Mesa's software OpenGL through SDL, where this machine has it: the same
// scene comes out as the software renderer draws it, rows the same way up.
TEST_F(Hidden, TheOpenGLRendererDrawsWhatTheSoftwareOneDraws) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // Mesa's software OpenGL driver keeps allocations to the end of the
    // process from a module it has unloaded by then, which the leak checker
    // cannot be told about by name: the comparison runs in the plain build.
    GTEST_SKIP() << "the OpenGL driver's own allocations outlive the process's checks";
#endif
#endif
    auto gl = OffscreenGlRenderer::create(kSide, kSide);
    if (!gl) GTEST_SKIP() << "no OpenGL drawing here";
    auto software = SurfaceRenderer::create(kSide, kSide);
    ASSERT_TRUE(software);
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithTexture(quarters(40));
    s->setPosition(100, 300);
    s->setScale(2);
    scene->addChild(s);
    Sprite* turned = Sprite::createWithTexture(quarters(40));
    turned->setPosition(300, 300);
    turned->setRotation(30);
    turned->setColor({128, 255, 255});
    scene->addChild(turned);
    blank(scene, {200, 80}, {300, 60}, {40, 200, 90, 255});
    blank(scene, {200, 100}, {60, 100}, {255, 255, 255, 128});
    std::vector<uint8_t> pictures[2];
    for (PixelRenderer* r : {static_cast<PixelRenderer*>(software.get()), static_cast<PixelRenderer*>(gl.get())}) {
        r->beginFrame(kBackground);
        scene->visit(*r, AffineTransform::identity(), true);
        r->endFrame();
        pictures[r == gl.get()] = r->readPixels();
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pictures[0].size(); i += 4) {
        int worst = 0;
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(pictures[0][i + k]) - int(pictures[1][i + k])));
        differing += worst > 24;
    }
    // Edges are rasterised a little differently; the pictures are the same.
    EXPECT_LT(differing, pictures[0].size() / 4 / 100) << "more than 1 % of the pixels differ";
    EXPECT_TRUE(near(gl->pixelAt(80, 80), kRed, 3)) << "the top-left quarter of the doubled picture, top left";
    EXPECT_EQ(gl->getKind(), PixelRenderer::Kind::OpenGL);
}

// A display named in the environment (as a script that also opens windows
// sets it) is not where an off-screen renderer draws, and is still what a
// window opened afterwards asks for.
TEST_F(Hidden, TheOpenGLRendererNeedsNoDisplayWhateverTheEnvironmentNames) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the OpenGL driver's own allocations outlive the process's checks";
#endif
#endif
    if (!OffscreenGlRenderer::create(8, 8)) GTEST_SKIP() << "no OpenGL drawing here";
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "the renderer gone, video is down again";
    // Set for this test, then as they were.
    class Variable {
    public:
        Variable(const char* name, const char* value) : name_(name) {
            if (const char* was = std::getenv(name)) was_ = was;
            setenv(name, value, 1);
        }
        ~Variable() {
            if (was_) setenv(name_, was_->c_str(), 1);
            else unsetenv(name_);
        }

    private:
        const char* name_;
        std::optional<std::string> was_;
    };
    const Variable driver("SDL_VIDEODRIVER", "x11"), display("DISPLAY", ":9999");  // no server there
    auto gl = OffscreenGlRenderer::create(kSide, kSide);
    ASSERT_TRUE(gl) << "the off-screen renderer went to the display the environment names";
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    EXPECT_STREQ(asked ? asked : "", "x11") << "the driver a window would ask for";
}
