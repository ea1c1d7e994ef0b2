// A skeleton node as the game uses it: moving the "target" bone moves what is
// drawn on it (and stretches a beam aiming at it), skins swap pictures, the
// bounding box follows the shown attachments, and nodes share their data.
#include <gtest/gtest.h>

#include "engine/platform_testing.h"
#include "engine/skeleton_fixture.h"

namespace {

using namespace skeleton_test;
using ve::Vec2;

// The probe's slots draw as three batches: body and hand, then the additive
// tip, then the ray.
struct Drawn {
    std::vector<ve::Vertex> body, hand, tip, ray;
};

void expectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

void expectNear(const ve::Rect& actual, const ve::Rect& expected, const char* what = "") {
    expectNear(actual.origin, expected.origin, what);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3) << what;
}

// Averages the corners, so the result is the quad's middle however it is turned or stretched. An
// empty list would divide by zero, hence the size check before the first use.
Vec2 centre(const std::vector<ve::Vertex>& quad) {
    Vec2 sum;
    for (const ve::Vertex& v : quad) sum += v.pos;
    return sum / float(quad.size());
}

// Midpoint of the top edge (corners 2 and 3 of a quad).
Vec2 topMiddle(const std::vector<ve::Vertex>& quad) { return (quad[2].pos + quad[3].pos) * 0.5f; }

class SkeletonDrawing : public SkeletonSceneTest {
protected:
    void SetUp() override {
        SkeletonSceneTest::SetUp();
        ASSERT_TRUE(drawableProbe());
        node_ = addNode(drawableProbe());
        // The offset tells node space from skeleton space in the expected numbers: skeleton point
        // (0, 100) is drawn at (200, 400).
        node_->setPosition(200, 300);
    }
    Drawn draw() {
        ve::coretest::RecordingRenderer renderer;
        ve::coretest::CoreTest::draw(renderer);
        Drawn d;
        // ASSERT_ macros only work in functions returning void, so the layout check records a
        // failure and hands back empty lists. Without the return, the indexing below could read
        // past the recorded batches.
        if (renderer.draws.size() != 3 || renderer.draws[0].vertices.size() != 8) {
            ADD_FAILURE() << "expected 3 batches (8, 4, 4 vertices), got " << renderer.draws.size();
            return d;
        }
        const auto& first = renderer.draws[0].vertices;
        d.body.assign(first.begin(), first.begin() + 4);
        d.hand.assign(first.begin() + 4, first.end());
        d.tip = renderer.draws[1].vertices;
        d.ray = renderer.draws[2].vertices;
        EXPECT_EQ(renderer.draws[1].blend, ve::BlendMode::Additive);
        EXPECT_NE(renderer.draws[0].texture, nullptr);
        return d;
    }

    ve::SkeletonNode* node_ = nullptr;
};

TEST_F(SkeletonDrawing, MovingTheTargetBoneMovesItsAttachmentAndTheBeamAimingAtIt) {
    Drawn before = draw();
    ASSERT_EQ(before.tip.size(), 4u);
    expectNear(centre(before.tip), {200, 400}, "tip in the setup pose");
    expectNear(topMiddle(before.ray), {200, 400}, "ray reaches the target");

    ve::SkeletonBone* target = node_->findBone("target");
    ASSERT_NE(target, nullptr);
    target->setPosition({30, 80});
    // No step runs between the move and the drawing, so the new local position is carried into the
    // world transforms by hand. The tip is then expected at 200 + 30 and 300 + 80.
    node_->updateWorldTransform();
    Drawn after = draw();
    ASSERT_EQ(after.tip.size(), 4u);
    expectNear(centre(after.tip), {230, 380}, "tip follows the bone");
    expectNear(topMiddle(after.ray), {230, 380}, "ray turned and stretched to the new target");
    // Half of (30, 80) is (15, 40): with the far end already checked, a centre there puts the near
    // end at the node's origin.
    expectNear(centre(after.ray) - Vec2(200, 300), (Vec2(230, 380) - Vec2(200, 300)) * 0.5f, "ray starts at its bone");
    expectNear(centre(after.body), centre(before.body), "other attachments stay");

    // Through a scaled parent, as the game places a beam's end: the root ends
    // "grow" at scale (2, 3), and the bone is set from a skeleton-space point.
    node_->setAnimation(0, "grow", false);
    step(30);
    // The setter works back through the parent's scale: 40 / 2 and 60 / 3 both give a local 20.
    target->setSkeletonPosition({40, 60});
    EXPECT_FLOAT_EQ(target->getX(), 20);
    EXPECT_FLOAT_EQ(target->getY(), 20);
    node_->updateWorldTransform();
    expectNear(centre(draw().tip), {240, 360}, "tip at the requested point");
    step(5);
    expectNear(centre(draw().tip), {240, 360}, "a moved bone stays moved while animations play");
}

TEST_F(SkeletonDrawing, ColoursMultiplyNodeSlotAndAttachment) {
    EXPECT_EQ(draw().hand[0].color.a, 128) << "the hand slot is half transparent";
    node_->setOpacity(128);
    // 128 * 128 / 255 is about 64.25, stored as 64.
    EXPECT_EQ(draw().hand[0].color.a, 64);
    node_->setColor({255, 0, 0});
    const ve::Color4B body = draw().body[0].color;
    EXPECT_EQ(body, ve::Color4B(255, 0, 0, 128));
}

TEST_F(SkeletonDrawing, SkinsSwapPicturesAndFallBackToTheDefaultSkin) {
    // Horizontal span of a quad's texture coordinates, taken from corners 0 and 1 in either order.
    // It tells which picture of the page is shown; quarters are exact in binary, so plain equality
    // works.
    auto uRange = [](const std::vector<ve::Vertex>& quad) {
        return std::make_pair(std::min(quad[0].uv.x, quad[1].uv.x), std::max(quad[0].uv.x, quad[1].uv.x));
    };
    EXPECT_EQ(uRange(draw().tip), std::make_pair(0.75f, 1.0f)) << "blue dot";
    ASSERT_TRUE(node_->setSkin("red"));
    const Drawn red = draw();
    EXPECT_EQ(uRange(red.tip), std::make_pair(0.5f, 0.75f)) << "red square";
    EXPECT_EQ(uRange(red.body), std::make_pair(0.0f, 0.5f)) << "the body comes from the default skin";
    // Capturing starts after the valid switch, so the one line counted belongs to the refused
    // skin.
    velvo_test::LogCapture log;
    EXPECT_FALSE(node_->setSkin("green"));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(uRange(draw().tip), std::make_pair(0.5f, 0.75f)) << "an unknown skin changes nothing";
    ASSERT_TRUE(node_->setSkin(""));
    EXPECT_EQ(uRange(draw().tip), std::make_pair(0.75f, 1.0f));
}

TEST_F(SkeletonSceneTest, BoundingBoxCoversTheShownAttachments) {
    ve::SkeletonNode* node = addNode(probeData());
    node->setPosition(100, 50);
    expectNear(node->getSkeletonBounds(), ve::Rect(-20, -10, 40, 114));
    expectNear(node->getBoundingBox(), ve::Rect(80, 40, 40, 114));
    node->setScale(2);
    // Scaling works about the node's origin before the position is added: -20 * 2 + 100 = 60 and
    // -10 * 2 + 50 = 30.
    expectNear(node->getBoundingBox(), ve::Rect(60, 30, 80, 228), "in the parent's space");
    expectNear(node->getSkeletonBounds(), ve::Rect(-20, -10, 40, 114));
    // "loop" hides the tip after 0.25 s: the hull ends at the ray's top.
    node->setAnimation(0, "loop", false);
    step(18);
    // The top drops from 104 to 100, as -10 + 110 shows.
    expectNear(node->getSkeletonBounds(), ve::Rect(-20, -10, 40, 110));
}

TEST_F(SkeletonSceneTest, NodesShareTheirDataAndPoseIndependently) {
    const ve::SkeletonDataPtr data = probeData();
    // References may be held elsewhere too, so the test counts changes against this baseline: one
    // more for each node.
    const long before = data.use_count();
    ve::SkeletonNode* a = addNode(data);
    ve::SkeletonNode* b = addNode(data);
    EXPECT_EQ(&a->getSkeletonData()->bones, &b->getSkeletonData()->bones) << "one data, not copies";
    EXPECT_EQ(data.use_count(), before + 2);
    a->findBone("target")->setPosition({50, 0});
    a->updateWorldTransform();
    // The second node is refreshed as well, so its unchanged position is a computed result and not
    // a stale one.
    b->updateWorldTransform();
    EXPECT_EQ(b->findBone("target")->getWorldPosition(), Vec2(0, 100));
    scene_->removeAllChildren();
    step();
    EXPECT_EQ(data.use_count(), before) << "removed nodes let go of the data";
    // Here findBone gives an index into the data, while the node's method of the same name gives a
    // pointer to its own posed bone.
    EXPECT_EQ(data->findBone("target"), 2) << "and the data lives on for the next node";
}

} // namespace
