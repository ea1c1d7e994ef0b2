// Shots: body, gravity, decorations, trail and smoke, and taking them away.
#include <box2d/box2d.h>

#include <cmath>

#include "combat/Shot.h"
#include "combat_fixture.h"
#include "core/WorldIds.h"
#include "engine/actions/Actions.h"
#include "physics/CustomMotionStreak.h"

using namespace combat_test;

namespace {

// Three different channel values, so the colour check on gun 32's disc can pass neither on a white
// default nor with two channels swapped.
const ve::Color3B kShotColor(119, 244, 57);

class ShotTest : public CombatTest {
protected:
    // Prepared as the gameplay layer fires one: coloured, placed and turned first.
    Shot* makeShot(int gun) {
        // The width of 9 is the number later expectations are worked from: a body radius of 4.5, a
        // trail 0.6 x 9 = 5.4 wide and a disc 2.5 x 9 = 22.5 wide. Change it here and those checks
        // have to change with it.
        Shot* shot = Shot::create(layer->getWorld(), ve::Size(9, 16), SHOP_ITEM(gun));
        EXPECT_NE(shot, nullptr);
        shot->setPosition(100, 300);
        // The large z keeps the slots just below it free of other children: the trail is expected
        // at 999999 and smoke puffs at 999998.
        layer->addChild(shot, 1000000);
        shot->setColor(kShotColor);
        shot->angle = 30;
        shot->prepare();
        shot->setRotation(30);
        return shot;
    }

    // Counts the layer's direct children at exactly this z. The comparison binds tighter than +=,
    // so each match adds 1 and each miss 0.
    int childrenAtZ(int z) const {
        int n = 0;
        for (ve::Node* child : layer->getChildren()) n += child->getLocalZOrder() == z;
        return n;
    }
};

} // namespace

TEST_F(ShotTest, BodyIsASensorBulletCircle) {
    Shot* shot = makeShot(4);
    EXPECT_NEAR(shot->getContentSize().width * shot->getScale(), 9, 1e-3f) << "picture scaled to the asked width";
    b2Body* body = shot->body;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_TRUE(body->IsBullet());
    EXPECT_FALSE(body->IsSleepingAllowed());
    EXPECT_TRUE(body->IsAwake());
    // Box2D keeps user data as a pointer-sized integer. It must hold the address of the Shot
    // itself, so that a contact callback can get back from the body to the shot.
    EXPECT_EQ(body->GetUserData().pointer, reinterpret_cast<uintptr_t>(shot));
    EXPECT_FALSE(shot->body_follows_sprite) << "the body drives the shot";
    b2Fixture* fixture = body->GetFixtureList();
    ASSERT_NE(fixture, nullptr);
    // No second fixture hangs on the body, so the shape, filter and density checks below describe
    // all of its collision geometry.
    EXPECT_EQ(fixture->GetNext(), nullptr);
    EXPECT_EQ(fixture->GetType(), b2Shape::e_circle);
    // The radius is in metres and the picture in points, at 32 points to the metre: half of 9 is
    // 4.5 points, stored as 0.140625.
    EXPECT_NEAR(fixture->GetShape()->m_radius * 32, 4.5f, 1e-4f);
    EXPECT_TRUE(fixture->IsSensor());
    EXPECT_EQ(fixture->GetFilterData().categoryBits, collision::kShot);
    EXPECT_EQ(fixture->GetFilterData().maskBits, collision::kShotMask);
    EXPECT_EQ(fixture->GetUserData().pointer, 0u) << "flights never filter shots";
    EXPECT_FLOAT_EQ(fixture->GetDensity(), 0.2f);
}

TEST_F(ShotTest, OnlyTheSniperBulletsIgnoreGravity) {
    struct Case {
        int gun;
        float gravity_scale;
    };
    for (const Case& c : {Case{2, 0}, Case{3, 0}, Case{4, 1}, Case{1, 1}, Case{14, 1}}) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Shot* shot = makeShot(c.gun);
        EXPECT_FLOAT_EQ(shot->body->GetGravityScale(), c.gravity_scale);
        // The push is purely horizontal, so any vertical speed after the 20 steps comes from
        // gravity alone.
        shot->body->SetLinearVelocity(b2Vec2(3, 0));
        for (int i = 0; i < 20; ++i) layer->update(kFrame);
        // Comparing two booleans checks both directions at once: a shot with scale 1 has to fall,
        // and one with scale 0 must not.
        EXPECT_EQ(shot->body->GetLinearVelocity().y < -0.1f, c.gravity_scale > 0);
        EXPECT_EQ(shot->getPositionY() < 299.9f, c.gravity_scale > 0) << "the sprite follows the body";
        // Retiring takes two steps: removeBodyAndSprite(), then a layer update. Keep the pair
        // together at the end of the loop so the next gun starts without this shot in the world.
        shot->removeBodyAndSprite();
        layer->update(kFrame);
    }
}

TEST_F(ShotTest, DecorationsByGun) {
    struct Case {
        int gun;
        std::size_t decorations;
        bool shot_shown;
    };
    const Case cases[] = {{1, 0, true},  {3, 0, true}, {4, 0, true},  {32, 1, true}, {34, 1, true},
                          {33, 2, false}, {29, 3, true}, {30, 3, false}, {35, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Shot* shot = makeShot(c.gun);
        // Only children of the shot itself count here. A trail is added to the layer, so it never
        // shows up in this number.
        EXPECT_EQ(shot->getChildrenCount(), c.decorations);
        EXPECT_EQ(shot->getOpacity() > 0, c.shot_shown);
        // Child positions are in the shot's own unscaled space, so the centre is half the content
        // size, whatever scale the shot has.
        for (ve::Node* d : shot->getChildren())
            EXPECT_EQ(d->getPosition(), ve::Vec2(shot->getContentSize().width / 2, shot->getContentSize().height / 2));
        shot->removeBodyAndSprite();
        layer->update(kFrame);
    }
    // Gun 32's blurred disc: 2.5 shot widths, in the shot's colour, above it.
    Shot* shot = makeShot(32);
    // An assertion and not an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(shot->getChildrenCount(), 1u);
    ve::Node* disc = shot->getChildren().front();
    EXPECT_EQ(disc->getColor(), kShotColor);
    EXPECT_EQ(disc->getLocalZOrder(), 255);
    // A child inherits its parent's scale, so the width on screen is the disc's content width
    // times both scales, here 22.5 points.
    EXPECT_NEAR(disc->getContentSize().width * disc->getScaleX() * shot->getScaleX(), 2.5f * 9, 1e-3f);
}

TEST_F(ShotTest, TrailGunsDrawAStreakThatFollowsTheShot) {
    for (int gun : {14, 60}) {
        SCOPED_TRACE("gun " + std::to_string(gun));
        Shot* shot = makeShot(gun);
        CustomMotionStreak* tail = shot->tail;
        ASSERT_NE(tail, nullptr);
        EXPECT_EQ(tail->getParent(), layer);
        EXPECT_EQ(tail->getLocalZOrder(), shot->getLocalZOrder() - 1);
        // 0.35 s at 60 frames a second makes 21 points; the expected capacity is two more than
        // that.
        EXPECT_EQ(tail->getMaxPoints(), 23) << "a 0.35 s fade";
        EXPECT_NEAR(tail->getStroke(), 0.6f * 9, 1e-3f);
        EXPECT_EQ(tail->getOpacity(), 255) << "set to run down";
        shot->body->SetLinearVelocity(b2Vec2(6, 0));
        // The order matters: the layer update moves the body and its sprite, then update_shot()
        // runs with the shot already in its new place. The position check after the loop relies on
        // no movement following the last update_shot().
        for (int i = 0; i < 10; ++i) {
            layer->update(kFrame);
            shot->update_shot(kFrame);
        }
        EXPECT_EQ(tail->getPosition(), shot->getPosition());
        EXPECT_GE(tail->getPointCount(), 5);

        // Asking again only renews it.
        shot->tailEnable("motionStreakSquare.png", 0.35f, 1, ve::Color3B(255, 0, 0), 10, nullptr);
        // The same pointer shows that no second streak was made, and the red below shows that the
        // new settings still reached the old one.
        EXPECT_EQ(shot->tail, tail);
        EXPECT_EQ(tail->getColor(), ve::Color3B(255, 0, 0));
        shot->removeBodyAndSprite();
        layer->update(kFrame);
    }
    EXPECT_EQ(makeShot(4)->tail, nullptr);
}

TEST_F(ShotTest, TakingAShotAwayTakesItsTrail) {
    struct Case {
        const char* path;
        // Captureless lambdas convert to this plain function pointer. The last case calls through
        // ve::Node on purpose: the trail has to go even when the caller does not know it is
        // removing a Shot.
        void (*remove)(Shot*, SPPhysicsLayer*);
    };
    const Case cases[] = {
        {"retired through the physics layer",
         [](Shot* s, SPPhysicsLayer* l) {
             s->removeBodyAndSprite();
             l->update(kFrame);
         }},
        {"removed directly", [](Shot* s, SPPhysicsLayer*) { s->removeFromParentAndCleanup(true); }},
        {"removed as a plain node", [](Shot* s, SPPhysicsLayer*) { static_cast<ve::Node*>(s)->removeFromParent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t before = layer->getChildrenCount();
        Shot* shot = makeShot(14);
        ASSERT_NE(shot->tail, nullptr);
        // Shot and trail are both direct children of the layer, hence two more.
        EXPECT_EQ(layer->getChildrenCount(), before + 2);
        c.remove(shot, layer);
        EXPECT_EQ(layer->getChildrenCount(), before) << "neither shot nor trail is left";
    }
}

TEST_F(ShotTest, ALayerLeavingWithShotsInFlightLetsEveryChildGo) {
    // The layer's own clean-up walks its children; a trail must not be pulled
    // out of that walk (the shot after it would miss its clean-up).
    Shot* first = makeShot(14);
    Shot* second = makeShot(4);
    // A delay of 100 s cannot run out during the test, so the action count can drop to 0 only if
    // clean-up reached this shot.
    second->runAction(ve::DelayTime::create(100));
    ASSERT_NE(first->tail, nullptr);
    layer->getChildren();  // in drawing order, as after any drawn frame: the trail before its shot
    layer->removeFromParent();
    EXPECT_EQ(second->getNumberOfRunningActions(), 0u) << "every child was cleaned up";
}

TEST_F(ShotTest, RocketsLeaveASmokeWakeThatClearsItself) {
    struct Case {
        int gun;
        bool smoke;
    };
    for (const Case& c : {Case{64, true}, Case{69, true}, Case{71, true}, Case{4, false}, Case{65, false}}) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Shot* shot = makeShot(c.gun);
        // One below the trail's slot, so puffs and trails cannot be confused when counting by z.
        const int puffZ = shot->getLocalZOrder() - 2;
        const float across = shot->getBoundingBox().size.width;  // turned: wider than the shot
        // Only update_shot() is called, without a layer update, so the shot stands still and each
        // puff can be measured against one position.
        for (int i = 0; i < 10; ++i) shot->update_shot(kFrame);
        EXPECT_EQ(childrenAtZ(puffZ), c.smoke ? 10 : 0) << "one puff a frame";
        EXPECT_NEAR(shot->smoke_age, c.smoke ? 10 * kFrame : 0, 1e-5f);
        for (ve::Node* child : layer->getChildren())
            if (child->getLocalZOrder() == puffZ) {
                EXPECT_EQ(child->getColor(), ve::Color3B(0, 0, 0));
                EXPECT_LT(child->getPosition().distance(shot->getPosition()), 0.3f * across + 1e-3f);
            }
        // 75 frames are 1.25 s, just past the 1.2 s a puff lives. A puff lasting 0.1 s too long
        // would still be there and fail the count.
        step(75);
        EXPECT_EQ(childrenAtZ(puffZ), 0) << "puffs remove themselves after 1.2 s";
        shot->removeBodyAndSprite();
        layer->update(kFrame);
    }
}
