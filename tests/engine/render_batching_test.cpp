// Batching on the counting backend: one backend call per run of draws that
// share texture, blend mode, clip and target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/NullRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "render_fixture.h"

using namespace ve;

namespace {

// Gives each test two 8 by 8 textures and a small script language, so that a case is one short
// string: sceneOf turns its letters into sprites, and drawScript plays the whole string against a
// renderer.
class Batching : public render_test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        textures_[0] = render_test::solidTexture(8, 8, {255, 0, 0, 255});
        textures_[1] = render_test::solidTexture(8, 8, {0, 255, 0, 255});
        // The fixture holds its own reference to each texture from here to TearDown, so the
        // pointers stay valid however many sprites take and drop them.
        for (Texture2D* t : textures_) t->retain();
    }
    void TearDown() override {
        // Matches the retain in SetUp, and comes before the base class takes the engine services
        // down.
        for (Texture2D* t : textures_) t->release();
        RenderTest::TearDown();
    }
    // 'a' / 'b': a sprite of texture 0 / 1; upper case: additive; '0': blank
    // sprite; '[' / ']': push / pop a clip; '<' / '>': push / pop a target.
    Scene* sceneOf(const std::string& script) {
        Scene* scene = Scene::create();
        for (char c : script) {
            // Brackets make no sprite, so the children are just the drawing characters in script
            // order. drawScript relies on this and must treat the same four characters as
            // commands.
            if (c == '[' || c == ']' || c == '<' || c == '>') continue;
            // The letter picks the index: 'a' and 'A' give 0, 'b' and 'B' give 1. Other letters
            // would index past the two textures.
            Sprite* s = c == '0' ? Sprite::create() : Sprite::createWithTexture(textures_[std::tolower(c) - 'a']);
            // With no texture to take a size from, a blank sprite needs a rectangle set by hand to
            // cover an area.
            if (c == '0') s->setTextureRect(Rect(0, 0, 8, 8));
            if (std::isupper(static_cast<unsigned char>(c))) s->setBlendMode(BlendMode::Additive);
            scene->addChild(s);
        }
        return scene;
    }
    // Draws `script` (see sceneOf) into `renderer` in one frame.
    void drawScript(NullRenderer& renderer, const std::string& script) {
        // The scene only holds the sprites. They are visited one by one below, because clips and
        // targets have to change between them.
        Scene* scene = sceneOf(script);
        RenderTexture* target = RenderTexture::create(16, 16);
        std::size_t next = 0;
        renderer.beginFrame({0, 0, 0, 255});
        for (char c : script) {
            if (c == '[') renderer.pushClip(Rect(0, 0, 100, 100));
            else if (c == ']') renderer.popClip();
            else if (c == '<') renderer.pushTarget(target);
            else if (c == '>') renderer.popTarget();
            else scene->getChildren()[next++]->visit(renderer, AffineTransform::identity(), true);
        }
        renderer.endFrame();
    }
    Texture2D* textures_[2] = {};
};

} // namespace

TEST_F(Batching, HundredSpritesOfOneTextureAreOneCall) {
    NullRenderer renderer;
    Scene* scene = Scene::create();
    for (int i = 0; i < 100; ++i) {
        Sprite* s = Sprite::createWithTexture(textures_[0]);
        s->setPosition(float(i * 4), float(i * 3));
        s->setRotation(float(i));
        s->setOpacity(uint8_t(100 + i));  // colours differ per vertex, not per call
        scene->addChild(s);
    }
    renderer.beginFrame({0, 0, 0, 255});
    scene->visit(renderer, AffineTransform::identity(), true);
    renderer.endFrame();
    EXPECT_EQ(renderer.getDrawCalls(), 1u);
    // Each sprite is a quad of two triangles, so 100 sprites give 200.
    EXPECT_EQ(renderer.getTriangles(), 200u);
    ASSERT_EQ(renderer.getCalls().size(), 1u);
    EXPECT_EQ(renderer.getCalls()[0].texture, textures_[0]);
}

TEST_F(Batching, CallsGrowOnlyWhereTextureBlendClipOrTargetChanges) {
    struct Case {
        const char* script;
        std::size_t calls;
    };
    // What counts is the state at each draw. "a[]a" stays one call because the clip is back to
    // what it was before the second draw, whereas "a<>a" makes two: a change of target ends the
    // batch even when nothing is drawn into it. In "b[]b<b>" the first two sprites join and the
    // third goes to the target alone.
    const Case cases[] = {
        {"aaaa", 1},   {"aabb", 2},      {"abab", 4},    {"aAa", 3},      {"AAAA", 1},
        {"00a00", 3},  {"a[a]a", 3},     {"a[[a]]a", 3}, {"a[]a", 1},     {"a<a>a", 3},
        {"a<>a", 2},   {"", 0},          {"b[]b<b>", 2},
    };
    for (const Case& c : cases) {
        // A new renderer for each script keeps one case's state out of the next.
        NullRenderer renderer;
        drawScript(renderer, c.script);
        EXPECT_EQ(renderer.getDrawCalls(), c.calls) << "script \"" << c.script << "\"";
    }
}

TEST_F(Batching, EachCallCarriesItsTextureAndBlend) {
    NullRenderer renderer;
    drawScript(renderer, "aaBBa0");
    const std::vector<NullRenderer::Call>& calls = renderer.getCalls();
    // Fatal on a mismatch, since the loop below indexes four calls.
    ASSERT_EQ(calls.size(), 4u);
    // Two triangles per sprite: "aa" and "BB" give 4 each, the single 'a' and the blank 2 each.
    // The blank's call has a null texture.
    const NullRenderer::Call expected[] = {
        {textures_[0], BlendMode::Normal, 4},
        {textures_[1], BlendMode::Additive, 4},
        {textures_[0], BlendMode::Normal, 2},
        {nullptr, BlendMode::Normal, 2},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].texture, expected[i].texture) << "call " << i;
        EXPECT_EQ(calls[i].blend, expected[i].blend) << "call " << i;
        EXPECT_EQ(calls[i].triangles, expected[i].triangles) << "call " << i;
    }
}

TEST_F(Batching, ADrawOutsideAnEmptyClipIsDropped) {
    NullRenderer renderer;
    Sprite* s = Sprite::createWithTexture(textures_[0]);
    renderer.beginFrame({0, 0, 0, 255});
    renderer.pushClip(Rect(0, 0, 50, 50));
    // Nested clips intersect: the outer one ends at 50 and this one starts at 100, so no area is
    // left.
    renderer.pushClip(Rect(100, 100, 50, 50));  // disjoint: nothing is visible
    s->visit(renderer, AffineTransform::identity(), true);
    renderer.popClip();
    renderer.popClip();
    renderer.endFrame();
    EXPECT_EQ(renderer.getDrawCalls(), 0u);
}

TEST_F(Batching, StripsBecomeTrianglesAndJoinTheBatch) {
    NullRenderer renderer;
    Vertex strip[6];
    // Integer division pairs the vertices into columns: x runs 0, 0, 10, 10, 20, 20 while y
    // alternates 0 and 10.
    for (int i = 0; i < 6; ++i) strip[i] = {{float(i / 2 * 10), float(i % 2 * 10)}, {255, 255, 255, 255}, {0, 0}};
    renderer.beginFrame({0, 0, 0, 255});
    renderer.drawTriangleStrip(textures_[0], strip, 6, BlendMode::NonPremultiplied);
    renderer.drawTriangleStrip(textures_[0], strip, 6, BlendMode::NonPremultiplied);
    renderer.drawTriangleStrip(textures_[0], strip, 2, BlendMode::NonPremultiplied);  // too short: nothing
    renderer.endFrame();
    EXPECT_EQ(renderer.getDrawCalls(), 1u);
    // A strip of n vertices makes n - 2 triangles, so the two strips of 6 give 4 each and the
    // strip of 2 gives none.
    EXPECT_EQ(renderer.getTriangles(), 8u);
}

TEST_F(Batching, ABatchThatWouldOverflowItsIndicesIsSplit) {
    // 16-bit indices: a batch holds at most 65536 vertices.
    NullRenderer renderer;
    std::vector<Vertex> quad(4, Vertex{{0, 0}, {255, 255, 255, 255}, {0, 0}});
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    renderer.beginFrame({0, 0, 0, 255});
    // 16384 quads of 4 vertices fill a batch exactly (65536), so the 16385th has to open a second
    // one.
    for (int i = 0; i < 16385; ++i) renderer.drawTriangles(textures_[0], quad.data(), 4, indices, 6, BlendMode::Normal);
    renderer.endFrame();
    EXPECT_EQ(renderer.getDrawCalls(), 2u);
    EXPECT_EQ(renderer.getTriangles(), 2u * 16385);
}

TEST_F(Batching, CountsRestartEachFrame) {
    NullRenderer renderer;
    drawScript(renderer, "ab");
    drawScript(renderer, "a");
    // The per-frame count covers only the last frame, the single 'a'; the total adds the 2 calls
    // of "ab" to it.
    EXPECT_EQ(renderer.getDrawCalls(), 1u);
    EXPECT_EQ(renderer.getTotalDrawCalls(), 3u);
}
