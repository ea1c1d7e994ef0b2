// Node transforms: local placement, nested conversions, bounding boxes.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace ve::coretest {
namespace {

// One node's local placement, written in the tables below as a brace list in field order, so
// moving a field would silently put numbers into the wrong slots. A list may stop early: {{10,
// 20}, {0, 0}, {0, 0}} leaves both scales at 1, the rotation at 0 and the anchor in force.
struct Placement {
    Vec2 position;
    // A fraction of the size, not a distance: {0.5, 0.5} with size {100, 50} means the point (50,
    // 25).
    Vec2 anchor;
    Size size;
    // Rotation is in degrees, and positive turns are clockwise.
    float scaleX = 1, scaleY = 1, rotation = 0;
    bool ignoreAnchor = false;
};

// Writes every field, defaults included, so no earlier value of these properties survives on the
// node. Handing the same pointer back lets a call wrap Node::create() and go straight into a
// RefPtr or a child variable.
Node* place(Node* node, const Placement& p) {
    node->setPosition(p.position);
    node->setAnchorPoint(p.anchor);
    node->setContentSize(p.size);
    node->setScaleX(p.scaleX);
    node->setScaleY(p.scaleY);
    node->setRotation(p.rotation);
    node->setIgnoreAnchorPointForPosition(p.ignoreAnchor);
    return node;
}

using CoreTransform = CoreTest;

TEST_F(CoreTransform, AffineInverseUndoesCompositeAndSingularMapsToOrigin) {
    // The middle factor has determinant 0 * 0 - (-2 * 3) = 6 and the scale 2 * 0.5 = 1, so the
    // product stays invertible while mixing a move, a swap of the axes and uneven scaling.
    const AffineTransform t = AffineTransform::translation(5, -3) * AffineTransform{0, -2, 3, 0, 1, 1} *
                              AffineTransform::scale(2, 0.5f);
    const AffineTransform inv = t.inverse();
    for (Vec2 p : {Vec2(0, 0), Vec2(1, 2), Vec2(-7, 3.5f)}) {
        // An inverse has to cancel from both sides, so each point goes through the pair in both
        // orders.
        expectNear(inv.apply(t.apply(p)), p);
        expectNear(t.apply(inv.apply(p)), p);
    }
    // An x scale of 0 flattens the plane and leaves no true inverse. The expected result is the
    // origin, not the infinities or NaN that dividing by a zero determinant would give.
    const AffineTransform singular = AffineTransform::scale(0, 1).inverse();
    expectNear(singular.apply(Vec2(4, 9)), Vec2(0, 0));
}

TEST_F(CoreTransform, AffineRectIsTheHullOfTheTransformedCorners) {
    const AffineTransform quarterTurn{0, -1, 1, 0, 10, 0};  // (x, y) -> (y + 10, -x)
    // Corner (0, 0) goes to (10, 0) and (4, 2) to (12, -4), so the hull starts at the lowest x and
    // y, (10, -4), and the sides 4 and 2 trade places.
    expectNear(quarterTurn.apply(Rect(0, 0, 4, 2)), Rect(10, -4, 2, 4));
    // The mirror turns x from 1..4 into -4..-1. The origin must move to the new minimum, since a
    // width of -3 would not be a hull.
    expectNear(AffineTransform::scale(-1, 2).apply(Rect(1, 1, 3, 3)), Rect(-4, 2, 3, 6));
}

// Hand-worked placements: where a local point lands in the parent.
TEST_F(CoreTransform, LocalPointsLandWhereWorkedOutByHand) {
    // For the rows that honour the anchor, subtract anchor * size from the local point, scale or
    // turn the rest, then add the position. In "scale about the anchor", (10, 10) - (5, 5) = (5,
    // 5), which scales by 2 and 3 to (10, 15).
    struct Case {
        const char* what;
        Placement placement;
        Vec2 local, parent;
    } cases[] = {
        {"plain offset", {{10, 20}, {0, 0}, {0, 0}}, {1, 2}, {11, 22}},
        {"centred anchor", {{200, 100}, {0.5f, 0.5f}, {100, 50}}, {0, 0}, {150, 75}},
        {"anchor lands on position", {{200, 100}, {0.5f, 0.5f}, {100, 50}}, {50, 25}, {200, 100}},
        {"rotation is clockwise: +x goes to -y", {{0, 0}, {0, 0}, {0, 0}, 1, 1, 90}, {1, 0}, {0, -1}},
        {"rotation is clockwise: +y goes to +x", {{0, 0}, {0, 0}, {0, 0}, 1, 1, 90}, {0, 1}, {1, 0}},
        {"scale about the anchor", {{0, 0}, {0.5f, 0.5f}, {10, 10}, 2, 3}, {10, 10}, {10, 15}},
        {"mirrored x", {{0, 0}, {0.5f, 0.5f}, {10, 10}, -1, 1}, {10, 0}, {-5, -5}},
        {"ignore anchor: origin on position", {{3, 4}, {0.5f, 0.5f}, {10, 10}, 1, 1, 0, true}, {0, 0}, {3, 4}},
        {"ignore anchor, scaled", {{3, 4}, {0.5f, 0.5f}, {10, 10}, 2, 2, 0, true}, {10, 10}, {23, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> node(Node::create());
        place(node.get(), c.placement);
        expectNear(node->getNodeToParentTransform().apply(c.local), c.parent);
        // The node has no parent, so its parent space is the world and both calls must give the
        // same point.
        expectNear(node->convertToWorldSpace(c.local), c.parent);
    }
}

TEST_F(CoreTransform, NestedRotationsCompose) {
    RefPtr<Node> parent(Node::create());
    place(parent.get(), {{100, 100}, {0, 0}, {0, 0}, 1, 1, 90});
    Node* child = place(Node::create(), {{10, 0}, {0, 0}, {0, 0}, 1, 1, 90});
    parent->addChild(child);
    // The parent's quarter turn sends the child's position (10, 0) to (0, -10), and adding (100,
    // 100) gives (100, 90).
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(100, 90));
    // Two quarter turns: the child's +x points along the world's -x.
    expectNear(child->convertToWorldSpace(Vec2(1, 0)), Vec2(99, 90));
    expectNear(child->convertToNodeSpace(Vec2(99, 90)), Vec2(1, 0));
}

// world -> node -> world through a chain of rotated, scaled, anchored,
// mirrored parents returns every point, and node space agrees with the leaf's
// own placement (AR variants offset by the anchor).
TEST_F(CoreTransform, WorldNodeRoundTripThroughNestedParents) {
    // Each row runs from root to leaf. No scale may be 0 in any link, or convertToNodeSpace would
    // have no inverse to work with; negative ones are fine and cover mirroring.
    const Placement chains[][3] = {
        {{{50, 60}, {0.5f, 0.5f}, {100, 40}, 2, 2, 30}, {{-10, 5}, {0, 1}, {20, 20}, 0.5f, 1.5f, -75}, {{7, 7}, {0.25f, 0.75f}, {8, 4}, 1, 1, 200}},
        {{{0, 0}, {1, 1}, {30, 30}, -1, 1, 0}, {{3, 4}, {0.5f, 0.5f}, {6, 6}, 1, -2, 45}, {{-2, 9}, {0, 0}, {1, 1}, 3, 3, 10, true}},
        {{{450, 800}, {0.5f, 0.5f}, {450, 800}, 0.75f, 0.75f, 180}, {{1, 1}, {0, 0}, {0, 0}, 1, 1, 0}, {{-30, 12}, {0.5f, 0}, {40, 10}, 1.25f, 0.8f, 359}},
    };
    for (const auto& chain : chains) {
        RefPtr<Node> root(place(Node::create(), chain[0]));
        Node* middle = place(Node::create(), chain[1]);
        Node* leaf = place(Node::create(), chain[2]);
        root->addChild(middle);
        middle->addChild(leaf);
        for (Vec2 world : {Vec2(0, 0), Vec2(123.5f, -40), Vec2(-300, 999)}) {
            const Vec2 local = leaf->convertToNodeSpace(world);
            // The tolerance leaves room for float rounding that builds up over three levels and
            // with coordinates as large as 999.
            expectNear(leaf->convertToWorldSpace(local), world, 2e-3f);
            // The AR variant measures from the anchor point instead of the node's origin, so the
            // two results differ by exactly the anchor in points.
            expectNear(leaf->convertToNodeSpaceAR(world), local - leaf->getAnchorPointInPoints(), 2e-3f);
            expectNear(leaf->convertToWorldSpaceAR(leaf->convertToNodeSpaceAR(world)), world, 2e-3f);
            // The same point through the parent's space and the leaf's own placement.
            expectNear(middle->convertToWorldSpace(leaf->getNodeToParentTransform().apply(local)), world, 2e-3f);
        }
    }
}

TEST_F(CoreTransform, BoundingBoxInParentSpace) {
    // Half the diagonal is 5 * sqrt(2). Turned by 45 degrees, the square has its corners on the
    // axes at that distance, so its box is 2 * d wide and high.
    const float d = 7.0710678f;  // half the diagonal of a 10 x 10 square
    // Boxes are origin and size, not two corners. For the top-right anchor, the origin is (10 - 4,
    // 10 - 2) = (6, 8).
    struct Case {
        const char* what;
        Placement placement;
        Rect box;
    } cases[] = {
        {"centred", {{0, 0}, {0.5f, 0.5f}, {100, 50}}, {-50, -25, 100, 50}},
        {"quarter turn swaps the sides", {{0, 0}, {0.5f, 0.5f}, {100, 50}, 1, 1, 90}, {-25, -50, 50, 100}},
        {"scaled", {{0, 0}, {0.5f, 0.5f}, {100, 50}, 2, 2}, {-100, -50, 200, 100}},
        {"mirrored keeps the box", {{0, 0}, {0.5f, 0.5f}, {100, 50}, -1, 1}, {-50, -25, 100, 50}},
        {"eighth turn: the hull of a diamond", {{0, 0}, {0.5f, 0.5f}, {10, 10}, 1, 1, 45}, {-d, -d, 2 * d, 2 * d}},
        {"origin anchor", {{5, 5}, {0, 0}, {100, 50}}, {5, 5, 100, 50}},
        {"top-right anchor, offset", {{10, 10}, {1, 1}, {4, 2}, 1, 1}, {6, 8, 4, 2}},
        {"empty node is a point", {{3, 4}, {0.5f, 0.5f}, {0, 0}}, {3, 4, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> node(place(Node::create(), c.placement));
        expectNear(node->getBoundingBox(), c.box);
    }
}

// Each conversion between two setters makes the node use its transform, so a setter that left a
// stale one behind shows up in the very next check. Grouping the setters together would lose that.
TEST_F(CoreTransform, SettersInvalidateTheCachedTransform) {
    RefPtr<Node> node(Node::create());
    node->setContentSize(Size(10, 10));
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(0, 0));
    node->setAnchorPoint(Vec2(1, 1));
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(-10, -10));
    // The anchor fraction is unchanged, but its distance in points grows with the size from 10 to
    // 20, so a new size must also move the origin.
    node->setContentSize(Size(20, 20));
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(-20, -20));
    node->setScale(0.5f);
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(-10, -10));
    // The scaled anchor offset is 20 * 0.5 = 10, hence (1 - 10, 2 - 10) = (-9, -8).
    node->setPosition(1, 2);
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(-9, -8));
}

} // namespace
} // namespace ve::coretest
