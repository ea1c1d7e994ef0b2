// What the software backend draws: a whole test scene probed pixel by pixel,
// blend modes, the world-to-pixel mapping and render targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FileWriter.h"
#include "engine/render/Label.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ScreenshotWriter.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/platform_testing.h"
#include "render_fixture.h"

using namespace ve;
using render_test::near;
using render_test::solidTexture;

namespace {

using namespace render_test::colours;

// Pixel (x, y) of a 400 × 400 picture that shows world point (x, 400 - y).
struct Probe {
    const char* what;
    Vec2 world;
    Color4B expected;
    // Handed to near(). It is 0 where nothing but the background may show, at the picture's corner
    // and outside the clip, and 3 or 4 where drawing may round.
    int tolerance;
};

// The position is in the parent's coordinates: {30, 30} inside the clip node at (200, 40) is world
// (230, 70).
Sprite* addSprite(Node* parent, Texture2D* texture, Vec2 position) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setPosition(position);
    parent->addChild(s);
    return s;
}

// The test scene: every kind of picture node the game uses, each in its own
// spot of a 400 × 400 design.
Scene* buildTestScene() {
    Scene* scene = Scene::create();

    // At scale 2 it covers world (40, 280)..(120, 360). The probe at (45, 285) would see
    // background if the scale were lost, as the plain sprite starts at (60, 300).
    Sprite* scaled = addSprite(scene, solidTexture(40, 40, kRed), {80, 320});  // 80 × 80
    scaled->setScale(2);

    // Turned by 45 degrees, the square's half diagonal of 30 × 1.414 = 42.4 points lies along the
    // x axis. The probe 38 points to the right is therefore inside, though the unrotated side ends
    // at 30. The one at (+27, +27) is outside, since 27 + 27 = 54 is more than 42.4.
    Sprite* rotated = addSprite(scene, solidTexture(60, 60, kGreen), {240, 320});
    rotated->setRotation(45);

    // The tint multiplies the texture's colour, so white times blue must come out as pure blue.
    Sprite* tinted = addSprite(scene, solidTexture(40, 40, kWhite), {340, 320});
    tinted->setColor({0, 0, 255});

    // White at opacity 128 adds 255 × 128 / 255 = 128 to each channel, and the dark background
    // shows through for the remaining 10 or so of the expected 138.
    Sprite* faded = addSprite(scene, solidTexture(60, 60, kWhite), {80, 200});
    faded->setOpacity(128);

    // U+2588 FULL BLOCK: a glyph that is a solid box, so its middle is a sure probe.
    Label* block = Label::createWithSystemFont("\xE2\x96\x88", "DejaVuSans", 64);
    block->setTextColor(kYellow);
    block->setPosition(240, 200);
    scene->addChild(block);
    // No probe looks at the caption; the comparisons of whole pictures and whole files cover it.
    Label* caption = Label::createWithSystemFont("Velvo 25%", "DejaVuSans-Bold", 24);
    caption->setPosition(320, 150);
    scene->addChild(caption);

    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(solidTexture(80, 80, kMagenta)));
    timer->setType(ProgressTimer::Type::Radial);
    // A quarter of the turn is 90 degrees, clockwise from the top, so only the top-right quadrant
    // is filled. The probes stand 20 points from the centre, diagonally, in three of the
    // quadrants.
    timer->setPercentage(25);
    timer->setPosition(80, 80);
    scene->addChild(timer);

    // Clip to world (200, 40)..(260, 100); the child is larger than that.
    ClippingNode* clip = render_test::clipOver(scene, {200, 40}, {60, 60});
    // The child covers world (180, 20)..(280, 120), so the probes at (270, 70) and (230, 30) lie
    // on it but outside the clip. They show background only if the clipping works.
    addSprite(clip, solidTexture(100, 100, kCyan), {30, 30});

    // 30 × 30 picture, 10-pixel orange frame, drawn at 120 × 60: the frame keeps its width.
    NineSliceSprite* panel = NineSliceSprite::createWithTexture(render_test::framedTexture(30, 10, kOrange, kGreen));
    // The panel spans x 280..400, so its left frame should end at 290. Plain stretching from 30 to
    // 120 would widen the frame to 40 points, and the probe at x = 295 would then be orange
    // instead of green.
    panel->setPreferredSize({120, 60});
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(340, 70);
    scene->addChild(panel);
    return scene;
}

// Most nodes have a probe that must hit and one just beyond the edge that must miss, so a node
// drawn too large or in the wrong place fails as well as one not drawn. Moving a node in
// buildTestScene() means moving its probes here.
const Probe kSceneProbes[] = {
    {"background corner", {395, 395}, kBackground, 0},
    {"scaled sprite, inside its doubled size", {45, 285}, kRed, 3},
    {"scaled sprite, centre", {80, 320}, kRed, 3},
    {"rotated sprite, centre", {240, 320}, kGreen, 3},
    {"rotated sprite, a diamond tip beyond the unrotated side", {240 + 38, 320}, kGreen, 3},
    {"rotated sprite, an unrotated corner is empty", {240 + 27, 320 + 27}, kBackground, 3},
    {"tinted sprite", {340, 320}, kBlue, 3},
    {"half-transparent white over the background", {80, 200}, {138, 138, 138, 255}, 4},
    {"label glyph in its text colour", {240, 200}, kYellow, 3},
    {"radial 25 %: the top-right quarter is filled", {100, 100}, kMagenta, 3},
    {"radial 25 %: the top-left quarter is empty", {60, 100}, kBackground, 3},
    {"radial 25 %: the bottom-right quarter is empty", {100, 60}, kBackground, 3},
    {"clipped child inside the clip", {230, 70}, kCyan, 3},
    {"clipped child cut away outside the clip", {270, 70}, kBackground, 0},
    {"clipped child cut away below the clip", {230, 30}, kBackground, 0},
    {"nine-slice corner", {340 - 55, 70 + 25}, kOrange, 3},
    {"nine-slice left edge keeps 10 points", {340 - 56, 70}, kOrange, 3},
    {"nine-slice centre next to the edge", {340 - 45, 70}, kGreen, 3},
    {"nine-slice centre", {340, 70}, kGreen, 3},
};

class RenderScene : public render_test::RenderTest {};

} // namespace

TEST_F(RenderScene, TestSceneScreenshotHasTheExpectedPixels) {
    auto surface = SurfaceRenderer::create(kSide, kSide);
    ASSERT_TRUE(surface);
    director()->setClearColor(kBackground);
    director()->runWithScene(buildTestScene());
    director()->step(1.0f / 60);  // makes the scene current; no renderer yet

    std::string path = inFolder("test_scene.png");
    // This draws the running scene onto the surface as well as writing the file, so the probes
    // below can read the surface directly.
    ASSERT_TRUE(saveScreenshot(*surface, path));
    // With the variable set, the picture is copied there for viewing. This copy_file overload
    // throws on failure, so an unusable path fails the test.
    if (const char* keep = std::getenv("VELVO_KEEP_SCREENSHOT")) std::filesystem::copy_file(path, keep,
        std::filesystem::copy_options::overwrite_existing);

    // World y points up and pixel rows count down: world y 320 is row 400 - 1 - 320 = 79.
    for (const Probe& p : kSceneProbes)
        EXPECT_TRUE(near(surface->pixelAt(int(p.world.x), kSide - 1 - int(p.world.y)), p.expected, p.tolerance))
            << p.what;

    // The file holds the same picture.
    Texture2D* saved = TextureCache::getInstance()->addImage(path);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->getPixelsWide(), kSide);
    ASSERT_EQ(saved->getPixelsHigh(), kSide);
    for (const Probe& p : kSceneProbes) {
        int x = int(p.world.x), y = kSide - 1 - int(p.world.y);
        // Compared with the surface, not with the probe's colour, so the tolerance of 1 allows for
        // the trip through the file alone.
        EXPECT_TRUE(near(render_test::pixelOf(saved->getPixels(), kSide, x, y), surface->pixelAt(x, y), 1)) << p.what;
    }

    // Same scene, same pixels: the headless picture is reproducible.
    auto again = SurfaceRenderer::create(kSide, kSide);
    // A second renderer draws the same scene with no step in between, so nothing has moved and the
    // two pictures must match exactly, at every pixel.
    ASSERT_TRUE(saveScreenshot(*again, inFolder("again.png")));
    EXPECT_EQ(again->readPixels(), surface->readPixels());
}

// Screenshots handed to the file writer land as the very file a direct save
// writes, more of them than may wait at once included; one whose folder is
// missing makes finish() say so.
TEST_F(RenderScene, ScreenshotsWrittenBehindTheLoopAreTheFilesADirectSaveWrites) {
    auto surface = SurfaceRenderer::create(kSide, kSide);
    ASSERT_TRUE(surface);
    director()->setClearColor(kBackground);
    director()->runWithScene(buildTestScene());
    director()->step(1.0f / 60);
    const std::string direct = inFolder("direct.png");
    ASSERT_TRUE(saveScreenshot(*surface, direct));
    const std::string expected = velvo_test::readFile(direct);
    ASSERT_FALSE(expected.empty());

    ScreenshotWriter pictures;
    std::vector<std::string> paths;
    // Two more than may wait at once, so save() also has to succeed when the writer is full.
    for (std::size_t i = 0; i < ScreenshotWriter::kInFlight + 2; ++i) {
        paths.push_back(inFolder("behind_" + std::to_string(i) + ".png"));
        ASSERT_TRUE(pictures.save(*surface, paths.back()));
    }
    // finish() has to come before the files are read back; until then some may still be waiting to
    // be written.
    ASSERT_TRUE(pictures.finish());
    for (const std::string& path : paths) EXPECT_EQ(velvo_test::readFile(path), expected) << path;

    const std::string folder = inFolder("not_yet"), lost = folder + "/lost.png";
    // save() accepts the picture although its folder does not exist; the failure comes out later,
    // from finish().
    ASSERT_TRUE(pictures.save(*surface, lost));
    EXPECT_FALSE(pictures.finish()) << "a picture that could not be written";
    EXPECT_TRUE(pictures.finish()) << "each failure is told once";
    // The writer keeps trying it; let it land so nothing fails after this test.
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    EXPECT_TRUE(FileWriter::forThisProcess().flush(lost));
}

TEST_F(RenderScene, WorldPointsMapToPixelsByOutputOverDesignSize) {
    // Design 200 × 100 shown on 400 × 400: x doubles, y quadruples and flips.
    director()->setFrameSize({200, 100});
    auto surface = SurfaceRenderer::create(400, 400);
    ASSERT_TRUE(surface);
    surface->beginFrame(kBackground);
    // The sprite should fill columns 0..99 and rows 300..399. Two probes lie just inside that
    // area's corners, and two just past its right and top edges.
    Sprite* s = Sprite::createWithTexture(solidTexture(50, 25, kRed));
    s->setAnchorPoint({0, 0});  // world (0, 0)..(50, 25)
    s->visit(*surface, AffineTransform::identity(), true);
    surface->endFrame();
    EXPECT_TRUE(near(surface->pixelAt(1, 398), kRed, 0)) << "bottom-left of the world is the bottom-left pixel";
    EXPECT_TRUE(near(surface->pixelAt(98, 302), kRed, 0)) << "(50, 25) points end at (100, 300) pixels";
    EXPECT_TRUE(near(surface->pixelAt(101, 350), kBackground, 0));
    EXPECT_TRUE(near(surface->pixelAt(50, 297), kBackground, 0));
    // The design's top-right corner: 200 × 2 = 400 across, and (100 - 100) × 4 = 0 down.
    EXPECT_EQ(surface->worldToPixel({200, 100}), Vec2(400, 0));
}

TEST_F(RenderScene, BlendModesOverAKnownBackground) {
    struct Case {
        BlendMode mode;
        Color4B expected;  // of (200, 50, 0) at alpha 128 over (100, 100, 100)
    };
    // Alpha 128 is a weight of about 0.5. For red, Normal gives 200 × 0.5 + 100 × 0.5 = 150 and
    // Additive 100 + 100 = 200. Multiply gives 200 × 100 / 255 + 100 × 0.5 = 128. None copies the
    // source as it is, alpha included.
    const Case cases[] = {
        {BlendMode::Normal, {150, 75, 50, 255}},
        {BlendMode::NonPremultiplied, {150, 75, 50, 255}},
        {BlendMode::Additive, {200, 125, 100, 255}},
        {BlendMode::Multiply, {128, 70, 50, 255}},
        {BlendMode::None, {200, 50, 0, 128}},
    };
    auto surface = SurfaceRenderer::create(40, 40);
    ASSERT_TRUE(surface);
    director()->setFrameSize({40, 40});
    Texture2D* texture = solidTexture(8, 8, {200, 50, 0, 128});
    for (const Case& c : cases) {
        // Each case starts from a fresh clear, or it would blend over the result of the mode
        // before it.
        surface->beginFrame({100, 100, 100, 255});
        Sprite* s = Sprite::createWithTexture(texture);
        // 8 × 4 = 32 pixels, centred on a 40-pixel surface, keeps the probe at (20, 20) far from
        // any edge.
        s->setScale(4);
        s->setPosition(20, 20);
        s->setBlendMode(c.mode);
        s->visit(*surface, AffineTransform::identity(), true);
        surface->endFrame();
        EXPECT_TRUE(near(surface->pixelAt(20, 20), c.expected, 3)) << "blend mode " << int(c.mode);
    }
}

TEST_F(RenderScene, ATintDoesNotLingerOnTheTextureInTheNextFrame) {
    // The software renderer keeps a uniform quad's colour on the texture unless reset.
    auto surface = SurfaceRenderer::create(40, 40);
    ASSERT_TRUE(surface);
    director()->setFrameSize({40, 40});
    Sprite* s = Sprite::createWithTexture(solidTexture(20, 20, kWhite));
    s->setPosition(20, 20);
    // The sprite has no parent to hold it, so the test keeps a reference of its own across both
    // frames and gives it back at the end.
    s->retain();
    // Red has to come first: a tint left over from it would colour the white frame, while a
    // leftover white would change nothing.
    const Color4B expectations[] = {{255, 0, 0, 255}, kWhite};
    for (Color4B expected : expectations) {
        s->setColor({expected.r, expected.g, expected.b});
        surface->beginFrame(kBackground);
        s->visit(*surface, AffineTransform::identity(), true);
        surface->endFrame();
        EXPECT_TRUE(near(surface->pixelAt(20, 20), expected, 0));
    }
    s->release();
}

// ---- render targets ----------------------------------------------------------

class RenderTarget : public render_test::RenderTest {
protected:
    // The base fixture comes first, as the director must be ready to take the renderer. A failed
    // ASSERT in SetUp() keeps the test body from running with a null surface_.
    void SetUp() override {
        RenderTest::SetUp();
        surface_ = SurfaceRenderer::create(kSide, kSide);
        ASSERT_TRUE(surface_);
        director()->setRenderer(surface_.get());
    }
    // The director was given a bare pointer to the surface, so the base fixture is taken down
    // before the surface is freed.
    void TearDown() override {
        RenderTest::TearDown();
        surface_.reset();
    }
    // A sprite of one colour, `size` pixels (points at content scale 1), bottom-left at `origin`.
    static Sprite* patch(Color4B color, Vec2 origin, Size size, uint8_t opacity = 255) {
        Sprite* s = Sprite::createWithTexture(solidTexture(int(size.width), int(size.height), color));
        s->setAnchorPoint({0, 0});
        s->setPosition(origin);
        s->setOpacity(opacity);
        return s;
    }
    // Row 0 is the top of the picture, unlike world coordinates, and the texture's width in pixels
    // serves as the row length.
    static Color4B texel(RenderTexture* rt, int x, int y) {
        return render_test::pixelOf(rt->getTexture()->getPixels(), rt->getTexture()->getPixelsWide(), x, y);
    }
    std::unique_ptr<SurfaceRenderer> surface_;
};

TEST_F(RenderTarget, DrawsNodesWhereTheyStandWithRowZeroAtTheTop) {
    RenderTexture* rt = RenderTexture::create(50, 50);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear({0, 0, 0, 0});
    rt->drawNode(patch(kRed, {0, 30}, {20, 20}));            // the top-left corner in the world
    // Half-transparent white on a clear target is stored as (128, 128, 128, 128); with straight
    // alpha the colour channels would read 255.
    rt->drawNode(patch(kWhite, {30, 0}, {20, 20}, 128));      // bottom-right, half transparent
    rt->end();
    EXPECT_FALSE(rt->isDrawing());
    EXPECT_TRUE(near(texel(rt, 5, 5), kRed, 0));
    EXPECT_TRUE(near(texel(rt, 45, 45), {128, 128, 128, 128}, 1)) << "kept premultiplied";
    EXPECT_TRUE(near(texel(rt, 45, 5), {0, 0, 0, 0}, 0)) << "the clear colour where nothing was drawn";
}

TEST_F(RenderTarget, NestedTargetsKeepTheirOwnPictures) {
    RenderTexture* outer = RenderTexture::create(40, 40);
    RenderTexture* inner = RenderTexture::create(40, 40);
    // The frame stays open while both targets are used, so drawing has to return to the screen
    // once the outer one ends.
    surface_->beginFrame(kBackground);
    outer->beginWithClear({0, 0, 0, 255});
    outer->drawNode(patch(kRed, {0, 0}, {20, 40}));
    inner->beginWithClear({0, 0, 0, 0});
    inner->drawNode(patch(kBlue, {0, 0}, {40, 40}));
    inner->end();
    // Drawn after the inner target has ended. If end() went back to the screen instead of to the
    // outer target, texel (30, 20) would keep the opaque black of the clear.
    outer->drawNode(patch(kGreen, {20, 0}, {20, 40}));
    outer->end();
    surface_->endFrame();

    EXPECT_TRUE(near(texel(outer, 10, 20), kRed, 0));
    EXPECT_TRUE(near(texel(outer, 30, 20), kGreen, 0)) << "drawing resumed in the outer target";
    EXPECT_TRUE(near(texel(inner, 10, 20), kBlue, 0));
    EXPECT_TRUE(near(surface_->pixelAt(5, 5), kBackground, 0)) << "nothing leaked onto the screen";
}

TEST_F(RenderTarget, ItsPictureCanBeDrawnAndSaved) {
    RenderTexture* rt = RenderTexture::create(40, 40);
    rt->beginWithClear({0, 0, 0, 0});
    // Orange fills the lower half, rows 20..39 of the texture, and the half-transparent white the
    // upper half, rows 0..19.
    rt->drawNode(patch(kOrange, {0, 0}, {40, 20}));
    rt->drawNode(patch(kWhite, {0, 20}, {40, 20}, 128));
    rt->end();

    // As a node: anchored at its centre, drawn like a sprite.
    Scene* scene = Scene::create();
    // Centred here, the picture spans world 80..120 both ways, so the probes at heights of about
    // 90 and 110 hit the orange and the white half. Over black, premultiplied white stays at 128;
    // multiplying by alpha a second time would give 64.
    rt->setPosition(100, 100);
    scene->addChild(rt);
    surface_->beginFrame({0, 0, 0, 255});
    scene->visit(*surface_, AffineTransform::identity(), true);
    surface_->endFrame();
    EXPECT_TRUE(near(surface_->pixelAt(100, kSide - 90), kOrange, 1));
    EXPECT_TRUE(near(surface_->pixelAt(100, kSide - 110), {128, 128, 128, 255}, 2));

    // Saved with straight alpha; loading it back gives the same premultiplied pixels.
    ASSERT_TRUE(rt->saveToFile("snapshot.png"));
    Texture2D* loaded = TextureCache::getInstance()->addImage(inFolder("snapshot.png"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(near(render_test::pixelOf(loaded->getPixels(), 40, 20, 10), texel(rt, 20, 10), 1));
    EXPECT_TRUE(near(render_test::pixelOf(loaded->getPixels(), 40, 20, 30), texel(rt, 20, 30), 1));
}

TEST_F(RenderTarget, MakesPixelsEvenWhenTheDirectorOnlyCounts) {
    NullRenderer counter;
    // The counting renderer takes the place of surface_, so the target has to make its pixels
    // without help from the director's renderer, and its drawing must not add to that renderer's
    // draw calls.
    director()->setRenderer(&counter);
    RenderTexture* rt = RenderTexture::create(10, 10);
    rt->beginWithClear({0, 0, 0, 0});
    rt->drawNode(patch(kCyan, {0, 0}, {10, 10}));
    rt->end();
    EXPECT_TRUE(near(texel(rt, 5, 5), kCyan, 0));
    EXPECT_EQ(counter.getTotalDrawCalls(), 0u);
}

TEST_F(RenderTarget, FollowsTheContentScaleFactor) {
    // Set before the target and the patch are made, since both turn pixels into points by it: 10
    // points become 20 pixels here, while the content size stays in points.
    director()->setContentScaleFactor(2);
    RenderTexture* rt = RenderTexture::create(10, 10);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getTexture()->getPixelsWide(), 20);
    EXPECT_EQ(rt->getContentSize(), Size(10, 10));
    rt->beginWithClear({0, 0, 0, 0});
    rt->drawNode(patch(kRed, {5, 0}, {10, 20}));  // 10 × 20 pixels = the right half, 5 × 10 points
    rt->end();
    EXPECT_TRUE(near(texel(rt, 15, 10), kRed, 0));
    EXPECT_TRUE(near(texel(rt, 5, 10), {0, 0, 0, 0}, 0));
}

TEST_F(RenderTarget, RejectsBadSizesAndUnbalancedUse) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it has to be removed before the test
    // returns.
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    RenderTexture* rt = RenderTexture::create(10, 10);
    rt->end();  // not drawing: nothing happens
    // The second begin() does not nest, so a single end() is enough to stop the drawing.
    rt->begin();
    rt->begin();  // twice: logged, still one target
    rt->end();
    EXPECT_FALSE(rt->isDrawing());
    surface_->popTarget();  // nothing pushed: logged, no harm
    setLogSink(nullptr);
    // Two refused sizes, the repeated begin() and the popTarget() with nothing pushed make four
    // lines. The count is exact, so a log line from the idle end() would fail here too.
    EXPECT_EQ(lines.size(), 4u);
}
