// The motion streak: which points it keeps, how they fade, and what it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core_fixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "physics/CustomMotionStreak.h"

namespace {

using ve::Vec2;
using ve::coretest::expectNear;

// Keeps the strips handed to it (world positions, colours, texture coordinates).
class StripRecorder : public ve::Renderer {
public:
    struct Strip {
        ve::Texture2D* texture;
        std::vector<ve::Vertex> vertices;
        ve::BlendMode blend;
    };
    // The strips are dropped at the start of a frame and not at its end, so they can still be read
    // after drawScene has returned.
    void beginFrame(ve::Color4B) override { strips.clear(); }
    void endFrame() override {}
    void drawTriangles(ve::Texture2D*, const ve::Vertex*, std::size_t, const uint16_t*, std::size_t,
                       ve::BlendMode) override {
        ADD_FAILURE() << "a streak draws strips only";
    }
    void drawTriangleStrip(ve::Texture2D* texture, const ve::Vertex* vertices, std::size_t count,
                           ve::BlendMode blend) override {
        strips.push_back({texture, {vertices, vertices + count}, blend});
    }
    void pushClip(const ve::Rect&) override {}
    void popClip() override {}
    void pushTarget(ve::RenderTexture*) override {}
    void popTarget() override {}
    std::size_t getDrawCalls() const override { return strips.size(); }
    std::vector<Strip> strips;
};

class StreakTest : public ve::coretest::GameSceneTest {
protected:
    void SetUp() override {
        ve::coretest::GameSceneTest::SetUp();
        std::vector<uint8_t> white(4 * 4 * 4, 255);
        picture = ve::Texture2D::createWithPixels(4, 4, std::move(white), false);
    }
    void TearDown() override {
        picture.reset();
        ve::coretest::GameSceneTest::TearDown();
    }
    // A streak under `parent` (the scene by default), not yet positioned.
    CustomMotionStreak* make(float fade, float minSeg, float stroke, ve::Node* parent = nullptr) {
        CustomMotionStreak* s = CustomMotionStreak::create(fade, minSeg, stroke, ve::Color3B(10, 20, 30), picture.get());
        EXPECT_NE(s, nullptr);
        (parent ? parent : scene_)->addChild(s);
        return s;
    }
    // One update per head position, `dt` seconds each (called by hand: the
    // director is not stepped, so the streak's own schedule does not run).
    static void feed(CustomMotionStreak* s, const std::vector<Vec2>& heads, float dt) {
        // The position is set before the update because the update is what takes the head up as a
        // point; the other way round, the points would lag one head behind.
        for (const Vec2& h : heads) {
            s->setPosition(h);
            s->update(dt);
        }
    }
    static std::vector<Vec2> recorded(const CustomMotionStreak* s) {
        return {s->getPoints(), s->getPoints() + s->getPointCount()};
    }
    static std::vector<Vec2> alongX(int count, float step) {
        std::vector<Vec2> heads;
        for (int i = 0; i < count; ++i) heads.push_back({i * step, 0});
        return heads;
    }
    StripRecorder drawn() {
        StripRecorder recorder;
        director()->setRenderer(&recorder);
        director()->drawScene();
        // Takes the pointer to the local recorder back from the director before the recorder goes
        // out of scope.
        director()->setRenderer(nullptr);
        return recorder;
    }

    ve::RefPtr<ve::Texture2D> picture;
};

// ---- how many points ----

struct CapacityCase {
    float fade;
    // The frames in the fade at 60 a second, plus two: 0.35 × 60 = 21, so 23; 0.1 gives 6 + 2 = 8.
    int maxPoints;
};

class StreakCapacity : public StreakTest, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(StreakCapacity, HoldsAtMostFadeTimesSixtyPlusTwoPoints) {
    CustomMotionStreak* s = make(GetParam().fade, 1, 4);
    EXPECT_EQ(s->getMaxPoints(), GetParam().maxPoints);
    // Far more distinct heads than fit, too fast for any to fade.
    const std::vector<Vec2> heads = alongX(GetParam().maxPoints + 20, 5);
    // For a fade of 0.35 this is 43 updates, 0.0043 s in total, so no point ages out and the limit
    // alone decides. Steps of 5 are well past the minimum of 1.
    feed(s, heads, 0.0001f);
    ASSERT_EQ(s->getPointCount(), GetParam().maxPoints);
    const std::vector<Vec2> kept = recorded(s);
    // A full streak turns new heads away and does not push old points out: with room for 23, the
    // points x = 0 to 110 stay and the heads from 115 on are not recorded.
    EXPECT_EQ(kept, std::vector<Vec2>(heads.begin(), heads.begin() + GetParam().maxPoints)) << "oldest first";
}

INSTANTIATE_TEST_SUITE_P(Fades, StreakCapacity,
                         ::testing::Values(CapacityCase{0.35f, 23}, CapacityCase{0.1f, 8}, CapacityCase{0.5f, 32},
                                           CapacityCase{1.0f, 62}));

TEST_F(StreakTest, CreationNeedsAPositiveFadeAndAPicture) {
    EXPECT_EQ(CustomMotionStreak::create(0, 1, 4, ve::Color3B::white(), picture.get()), nullptr);
    EXPECT_EQ(CustomMotionStreak::create(-1, 1, 4, ve::Color3B::white(), picture.get()), nullptr);
    ve::FileUtils::getInstance()->clearMisses();
    EXPECT_EQ(CustomMotionStreak::create(0.35f, 1, 4, ve::Color3B::white(), "no/such/streak.png"), nullptr);
    ve::FileUtils::getInstance()->clearMisses();
}

// ---- which points are recorded ----

struct SpacingCase {
    const char* name;
    float minSeg;
    float stroke;
    std::vector<Vec2> heads;
    std::vector<Vec2> kept;
};

class StreakSpacing : public StreakTest, public ::testing::WithParamInterface<SpacingCase> {};

// A head is recorded when it is at least the minimum from the last point and at least √2 times the
// minimum from the one before that. With a minimum of 10, (5, 10) is 11.2 from (10, 0), which is
// enough, but also 11.2 from (0, 0), short of 14.1, so it is left out. (10, 10) meets both limits
// exactly and is kept, so the limits themselves count as far enough.
TEST_P(StreakSpacing, RecordsOnlyHeadsFarEnoughFromTheLastTwo) {
    CustomMotionStreak* s = make(0.35f, GetParam().minSeg, GetParam().stroke);
    feed(s, GetParam().heads, 0);
    EXPECT_EQ(recorded(s), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, StreakSpacing,
    ::testing::Values(
        SpacingCase{"EveryOtherStepOfHalfTheMinimum", 10, 4, {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}, {25, 0}},
                    {{0, 0}, {10, 0}, {20, 0}}},
        // (10, 10) is exactly √2 × 10 from (0, 0); (5, 10) is nearer than that.
        SpacingCase{"TurningBackTowardsTheOneBefore", 10, 4, {{0, 0}, {10, 0}, {5, 10}}, {{0, 0}, {10, 0}}},
        SpacingCase{"TurningAtTheLimit", 10, 4, {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        // −1: a fifth of the stroke, 4 points.
        SpacingCase{"DefaultMinimumFromStroke", -1, 20, {{0, 0}, {3, 0}, {4, 0}}, {{0, 0}, {4, 0}}},
        SpacingCase{"StillHeadAddsNothing", 1, 4, {{7, 7}, {7, 7}, {7, 7}}, {{7, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- fading ----

TEST_F(StreakTest, PointsOlderThanTheFadeAreDropped) {
    CustomMotionStreak* s = make(0.35f, 1, 4);
    // An update ages the points already held before it adds the head: the second one takes (0, 0)
    // from 1 to 1 − 0.2 / 0.35 = 0.43, while (10, 0) starts at a full 1.
    feed(s, {{0, 0}, {10, 0}}, 0.2f);
    ASSERT_EQ(s->getPointCount(), 2);
    EXPECT_NEAR(s->getPointStates()[0], 1 - 0.2f / 0.35f, 1e-5f);
    EXPECT_FLOAT_EQ(s->getPointStates()[1], 1);
    feed(s, {{20, 0}}, 0.2f);  // (0, 0) is now 0.4 s old
    EXPECT_EQ(recorded(s), (std::vector<Vec2>{{10, 0}, {20, 0}}));
}

TEST_F(StreakTest, StillHeadLetsTheTrailFadeAway) {
    CustomMotionStreak* s = make(0.35f, 1, 4);
    feed(s, alongX(5, 10), 1.0f / 60);
    const std::vector<Vec2> still(10, {40, 0});
    feed(s, still, 1.0f / 60);
    // A life of 0.35 s is 21 frames. The oldest point has aged 14 of them here, so none of the
    // five has gone yet.
    EXPECT_EQ(s->getPointCount(), 5) << "a head that does not move adds nothing";
    feed(s, std::vector<Vec2>(20, {40, 0}), 1.0f / 60);
    // 30 frames = 0.5 s: the five moving points are gone. Once the trail was
    // empty the still head was taken up again as one fresh point.
    ASSERT_EQ(s->getPointCount(), 1);
    EXPECT_EQ(s->getPoints()[0], Vec2(40, 0));
    // The last moving point runs out at about the 21st of the 30 still frames. A point taken up
    // then has aged about nine frames, 1 − 9 / 21 = 0.57, so having more than half its life left
    // shows that it is new.
    EXPECT_GT(s->getPointStates()[0], 0.5f);
}

// ---- opacity and expiry ----

TEST_F(StreakTest, WithoutOpacityTheRibbonIsTransparent) {
    CustomMotionStreak* s = make(0.35f, 1, 4);
    feed(s, alongX(3, 10), 1.0f / 60);
    StripRecorder r = drawn();
    // Opacity starts at 0 and nothing here raises it. The strip still goes to the renderer, so a
    // test that compares colours has to set an opacity first.
    ASSERT_EQ(r.strips.size(), 1u);
    for (const ve::Vertex& v : r.strips[0].vertices) EXPECT_EQ(v.color.a, 0);
    EXPECT_EQ(s->getOpacity(), 0);
}

TEST_F(StreakTest, PointAlphaIsItsLifeTimesTheOpacity) {
    CustomMotionStreak* s = make(0.5f, 1, 4);
    s->setOpacity(200);
    EXPECT_EQ(s->getOpacity(), 200);
    feed(s, {{0, 0}, {10, 0}}, 0.25f);  // the first point is at half its life
    StripRecorder r = drawn();
    ASSERT_EQ(r.strips.size(), 1u);
    const auto& v = r.strips[0].vertices;
    // Two vertices for each point, in point order: 0 and 1 belong to (0, 0), with alpha 0.5 × 200
    // = 100, and 2 and 3 to (10, 0), with 1 × 200.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].color, ve::Color4B(10, 20, 30, 100));
    EXPECT_EQ(v[1].color, ve::Color4B(10, 20, 30, 100));
    EXPECT_EQ(v[2].color, ve::Color4B(10, 20, 30, 200));
    EXPECT_EQ(v[3].color, ve::Color4B(10, 20, 30, 200));
}

TEST_F(StreakTest, TimeToDestroyRunsTheOpacityDownThenCallsBackEveryUpdate) {
    CustomMotionStreak* s = make(0.35f, 1, 4);
    int expired = 0;
    // Starts the opacity at 255; an update then takes off 6 / 10 = 0.6, so after 420 updates 255 −
    // 252 = 3 is left, below the 6 allowed further down.
    s->setTimeToDestroy(10, [&] { ++expired; });
    EXPECT_EQ(s->getOpacity(), 255);
    s->setPosition(0, 0);
    // 255 / (6 / 10) = 425 updates.
    for (int i = 0; i < 420; ++i) s->update(1.0f / 60);
    EXPECT_EQ(expired, 0);
    EXPECT_LT(s->getOpacity(), 6);
    for (int i = 0; i < 10; ++i) s->update(1.0f / 60);
    // Nothing is left after about 425 updates, so the 430 made by now include some five past the
    // end; asking for four leaves room for rounding.
    EXPECT_GE(expired, 4);
    const int before = expired;
    s->update(1.0f / 60);
    EXPECT_EQ(expired, before + 1);
}

TEST_F(StreakTest, ExpiryCallBackMayRemoveTheStreak) {
    CustomMotionStreak* s = make(0.35f, 1, 4);
    int expired = 0;
    // 6 / 0.01 = 600 is more than 255, so the first update uses the opacity up and calls back. The
    // removal then happens inside the streak's own update, where it gives up the scene's hold on
    // the streak.
    s->setTimeToDestroy(0.01f, [&] {
        ++expired;
        s->removeFromParent();
    });
    ve::AutoreleasePool::current().drain();  // the scene is its only holder
    s->setPosition(1, 1);
    step(3);  // through its own schedule
    // Once, not three times for three steps: a removed streak is no longer updated.
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(StreakTest, NeverPositionedDrawsNothingAndNeverExpires) {
    CustomMotionStreak* s = make(0.35f, 1, 4);
    int expired = 0;
    s->setTimeToDestroy(0.01f, [&] { ++expired; });
    step(30);
    EXPECT_EQ(expired, 0);
    EXPECT_EQ(s->getPointCount(), 0);
    EXPECT_TRUE(drawn().strips.empty());
}

// ---- colour ----

TEST_F(StreakTest, TintRecoloursRecordedAndNewPoints) {
    CustomMotionStreak* s = make(0.35f, 1, 4);
    s->setOpacity(255);
    feed(s, alongX(2, 10), 0);
    s->tintWithColor(ve::Color3B(200, 100, 0));
    feed(s, {{20, 0}}, 0);
    StripRecorder r = drawn();
    ASSERT_EQ(r.strips.size(), 1u);
    ASSERT_EQ(r.strips[0].vertices.size(), 6u);
    for (const ve::Vertex& v : r.strips[0].vertices) EXPECT_EQ(v.color, ve::Color4B(200, 100, 0, 255));
}

// ---- drawing ----

TEST_F(StreakTest, StripFollowsThePointsUnderTheNodesTransform) {
    ve::Node* holder = ve::Node::create();
    holder->setPosition(100, 50);
    scene_->addChild(holder);
    CustomMotionStreak* s = make(0.35f, 1, 4, holder);
    s->setOpacity(255);
    feed(s, alongX(3, 10), 0);
    EXPECT_EQ(s->getPosition(), Vec2(20, 0)) << "the head, not the node";
    StripRecorder r = drawn();
    ASSERT_EQ(r.strips.size(), 1u);
    const StripRecorder::Strip& strip = r.strips[0];
    EXPECT_EQ(strip.texture, picture.get());
    EXPECT_EQ(strip.blend, ve::BlendMode::NonPremultiplied);
    ASSERT_EQ(strip.vertices.size(), 6u);
    // The points stay in the holder's coordinates, and its (100, 50) is added in drawing: x = 100,
    // 110, 120 and y = 50 ± 2. Texture rows are 0, 1/3 and 2/3, as the division is by the number
    // of points and not of gaps.
    for (int i = 0; i < 3; ++i) {
        // Half the stroke either side of the line; down the texture by i / n.
        expectNear(strip.vertices[2 * i].pos, {100 + 10.0f * i, 52});
        expectNear(strip.vertices[2 * i + 1].pos, {100 + 10.0f * i, 48});
        expectNear(strip.vertices[2 * i].uv, {0, i / 3.0f});
        expectNear(strip.vertices[2 * i + 1].uv, {1, i / 3.0f});
    }
}

TEST_F(StreakTest, RebuiltStripBendsAtCorners) {
    CustomMotionStreak* s = make(0.35f, 1, 4);
    s->setFastMode(false);
    s->setOpacity(255);
    feed(s, {{0, 0}, {10, 0}, {10, 10}}, 0);
    StripRecorder r = drawn();
    ASSERT_EQ(r.strips.size(), 1u);
    const auto& v = r.strips[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    // At (10, 0) the ribbon turns from right to up, so its cross direction is halfway, (−1, 1) /
    // √2. Two units along it is 1.41 on each axis: (8.59, 1.41) and (11.41, −1.41). The last point
    // has just the upward direction to go by, hence (8, 10) and (12, 10).
    const float d = 2 / std::sqrt(2.0f);  // half the stroke along the corner's diagonal
    expectNear(v[2].pos, {10 - d, d});
    expectNear(v[3].pos, {10 + d, -d});
    expectNear(v[4].pos, {8, 10});
    expectNear(v[5].pos, {12, 10});
}

TEST_F(StreakTest, DrawsOneStripFromTwoPointsOnAndNothingAfterReset) {
    ve::NullRenderer null;
    director()->setRenderer(&null);
    CustomMotionStreak* s = make(0.35f, 1, 4);
    s->setOpacity(255);
    feed(s, {{0, 0}}, 0);
    director()->drawScene();
    EXPECT_TRUE(null.getCalls().empty()) << "one point is no ribbon";
    feed(s, {{10, 0}, {20, 0}, {30, 0}}, 0);
    director()->drawScene();
    ASSERT_EQ(null.getCalls().size(), 1u);
    // Four points make eight vertices, and a strip has two triangles fewer than vertices: 8 − 2 =
    // 6.
    EXPECT_EQ(null.getCalls()[0].triangles, 6u);
    EXPECT_EQ(null.getCalls()[0].texture, picture.get());
    s->reset();
    director()->drawScene();
    // The renderer's calls start afresh with the frame, so an empty list means that this frame
    // drew nothing.
    EXPECT_TRUE(null.getCalls().empty());
}

} // namespace
