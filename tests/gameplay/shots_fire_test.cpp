// Fire requests through the gameplay layer: the shots they make, their lists,
// tags, bodies and speeds, the sounds and muzzle effects, the special shots,
// and the debris a shot knocks off a flight.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <set>

#include "combat/Enemy.h"
#include "combat/Player.h"
#include "combat/Shot.h"
#include "gameplay/LooseParts.h"
#include "gameplay_fixture.h"
#include "progression/Missions.h"

namespace {

using gameplay_test::GameplayTest;

// Keeps the strength of each shake request in call order, so a test can compare the whole list:
// one shake of strength 1 reads as {1}, and silence as an empty list.
class RecordingHost : public GameplayDelegate {
public:
    void gameplay_shake_screen(int strength) override { shakes.push_back(strength); }
    std::vector<int> shakes;
};

// Fire requests take world points but place the shot in layer points, so the tests pass world(p)
// and expect the shot at p. With the layer left at the origin a forgotten conversion could go
// unnoticed.
class Shots : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        layer->setDelegate(&host);
        // The camera has moved: world and layer points differ.
        layer->setPosition(ve::Vec2(0, -120));
    }

    // The gun goes in through the shop's selection, before the player is created and prepared; no
    // gun is passed to the player itself. The call also makes the new player the layer's current
    // one, which is why tests that loop over guns detach the old player at the end of a row and
    // call this again.
    Player* addPlayer(SHOP_ITEM gun) {
        ShopManager::getInstance()->set_item_selected(gun);
        Player* player = Player::createWithSize(layer->getWorld(), ve::Size(0.08f * wc(), 0.06f * hc()));
        player->setPosition(ve::Vec2(225, 400));
        layer->addChild(player, 1000010, 1);
        player->delegate = layer;
        player->prepare();
        layer->player = player;
        return player;
    }

    // Built with the same size as the player, a fact the smoke test relies on when it doubles the
    // player's scale to tell the two apart.
    Enemy* addEnemy() {
        Enemy* enemy = Enemy::createWithSize(layer->getWorld(), ve::Size(0.08f * wc(), 0.06f * hc()), 1);
        enemy->setPosition(ve::Vec2(300, 600));
        layer->addChild(enemy, 1000010, 2);
        enemy->delegate = layer;
        enemy->prepare(ENEMY_TYPE_ORDINARY_1);
        return enemy;
    }

    // Layer children at drawing order `z`.
    int childrenAt(int z) const {
        // The comparison adds 0 or 1. Drawing order is what tells the effects apart here: muzzle
        // flashes sit at 1000102 and smoke puffs at 1000101.
        int n = 0;
        for (const ve::Node* child : layer->getChildren()) n += child->getLocalZOrder() == z;
        return n;
    }

    // The body's own velocity, with no conversion to layer points. The expectations compare it
    // directly with bullet_speed times wc().
    static ve::Vec2 velocityOf(const SPPhysicsSprite* sprite) {
        const b2Vec2 v = sprite->body->GetLinearVelocity();
        return {v.x, v.y};
    }

    // A world point `layerPoint` of the layer.
    ve::Vec2 world(ve::Vec2 layerPoint) const { return layer->convertToWorldSpace(layerPoint); }

    // Belongs to the fixture object, which googletest builds anew for each test, so no shakes
    // carry over between tests. Rows within one test share it and have to clear it themselves.
    RecordingHost host;
};

// The muzzle lies 50, 1, 13 or 7 points from the grip, yet the speed must be the gun's own each
// time: the distance between the two points gives a direction and must not change the pace.
TEST_F(Shots, BulletsFlyFromTheGripTowardsTheMuzzleAtTheGunsSpeed) {
    struct Case {
        SHOP_ITEM gun;
        ve::Vec2 direction;  // muzzle − grip
    };
    // The directions cover up and right, level, up and left, and straight down, so a swapped axis
    // or a lost sign shows in at least one row.
    const Case cases[] = {
        {SHOP_ITEM(4), {30, 40}}, {SHOP_ITEM(1), {1, 0}}, {SHOP_ITEM(2), {-5, 12}}, {SHOP_ITEM(9), {0, -7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Player* player = addPlayer(c.gun);
        const ve::Vec2 from(200, 380);
        layer->shoot(player, world(from), world(from + c.direction));
        ASSERT_FALSE(layer->player_shots.empty());
        // Shots of earlier rows may still be in the list, since this loop runs no frames; new
        // shots are appended, so the last one belongs to this row.
        Shot* shot = layer->player_shots.back().get();
        EXPECT_EQ(shot->getParent(), layer);
        EXPECT_EQ(shot->getLocalZOrder(), 1000000);
        EXPECT_NEAR(shot->getPositionX(), from.x, 1e-3);
        EXPECT_NEAR(shot->getPositionY(), from.y, 1e-3);
        // The stored vector keeps its full length: (30, 40) stays (30, 40), while the velocity
        // below uses its unit form (0.6, 0.8).
        EXPECT_EQ(shot->getShoot_vector(), c.direction);
        EXPECT_EQ(shot->getWeapon_type(), c.gun);
        EXPECT_EQ(shot->getColor(), Shop::get_gun_info(c.gun).bullet_color);
        EXPECT_TRUE(shot->isVisible());

        const gun_info figures = Shop::get_gun_info(c.gun);
        // For (30, 40) the unit vector is (0.6, 0.8), so the body should move at 0.6 of the gun's
        // speed across and 0.8 of it upwards.
        const ve::Vec2 expected = c.direction.normalized() * (figures.bullet_speed * wc());
        const ve::Vec2 v = velocityOf(shot);
        // The tolerance is a thousandth of the gun's speed, so fast and slow guns are held to the
        // same relative accuracy.
        EXPECT_NEAR(v.x, expected.x, 1e-3 * figures.bullet_speed * wc());
        EXPECT_NEAR(v.y, expected.y, 1e-3 * figures.bullet_speed * wc());
        // Rotation: degrees clockwise from straight up, i.e. 90 − bearing.
        const float expectedRotation = 90.0f - Game::pointPairToBearingDegrees(from, from + c.direction);
        // A level shot to the right has bearing 0 and so a rotation of 90; for (30, 40) the
        // bearing is about 53.13 and the rotation about 36.87.
        EXPECT_NEAR(shot->getRotation(), expectedRotation, 1e-3);
        EXPECT_NEAR(shot->angle, expectedRotation, 1e-3);
        // Scale times content width is the width on screen. The gun table gives sizes as fractions
        // of wc(), so the picture's own pixel size must not matter.
        EXPECT_NEAR(shot->getContentSize().width * shot->getScaleX(), figures.bullet_size.width * wc(), 1e-3);
        player->removeFromParent();
    }
}

// The tag combines shooter and kind: shoot gives 4 for the player and 3 for an enemy, shootCustom
// gives 8 and 7. The list depends on the shooter alone, so ordinary and special shots share it in
// firing order.
TEST_F(Shots, ShotsAreTaggedAndListedByShooterAndKind) {
    Player* player = addPlayer(SHOP_ITEM(4));
    Enemy* enemy = addEnemy();
    const ve::Vec2 from(100, 100), to(110, 100);
    // Reads three counters at once so that the same reading can be taken before and after the
    // requests. Only the difference is checked, which keeps progress that was already there out of
    // the result.
    auto missions = [] {
        std::vector<int> progress;
        for (int m : {11, 12, 13}) progress.push_back(Missions::get_mission_target_completion(MISSION(m)));
        return progress;
    };
    const std::vector<int> before = missions();

    layer->shoot(player, world(from), world(to));
    layer->shoot(enemy, world(from), world(to));
    layer->shootCustom(player, world(from), world(to), SHOP_ITEM(72));
    layer->shootCustom(enemy, world(from), world(to), SHOP_ITEM(72));
    EXPECT_TRUE(layer->firing);

    ASSERT_EQ(layer->player_shots.size(), 2u);
    ASSERT_EQ(layer->enemy_shots.size(), 2u);
    EXPECT_EQ(layer->player_shots[0]->getTag(), 4);
    EXPECT_EQ(layer->player_shots[1]->getTag(), 8);
    EXPECT_EQ(layer->enemy_shots[0]->getTag(), 3);
    EXPECT_EQ(layer->enemy_shots[1]->getTag(), 7);
    EXPECT_FALSE(layer->player_shots[0]->getShoot_from_right()) << "copied from the player";
    // Set after the enemy's earlier shots were made, so the new shot can show the value only if it
    // is read at the moment of firing.
    enemy->shoot_from_right = true;
    layer->shoot(enemy, world(from), world(to));
    EXPECT_TRUE(layer->enemy_shots.back()->getShoot_from_right()) << "copied from the enemy";

    // Only the player's ordinary bullets count as shots fired.
    const std::vector<int> after = missions();
    // Five requests were made, but a single one was an ordinary shot by the player, so each of the
    // three missions moves by exactly one.
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i] + 1) << "mission " << 11 + i;
}

// These properties decide which contacts a shot gets and how a contact leads back to it, so
// changing one affects hit handling as well as flight.
TEST_F(Shots, EveryShotIsAFastSensorCircleOfTheShotCategoryWithoutFixtureData) {
    struct Case {
        SHOP_ITEM gun;
        float gravity_scale;
    };
    // Guns 2 and 3 fire straight, untouched by gravity; the other three drop with the full pull of
    // the world.
    const Case cases[] = {{SHOP_ITEM(2), 0}, {SHOP_ITEM(3), 0}, {SHOP_ITEM(1), 1}, {SHOP_ITEM(4), 1}, {SHOP_ITEM(14), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Player* player = addPlayer(c.gun);
        layer->shoot(player, world({100, 100}), world({120, 100}));
        Shot* shot = layer->player_shots.back().get();
        b2Body* body = shot->body;
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_dynamicBody);
        EXPECT_TRUE(body->IsBullet());
        EXPECT_FLOAT_EQ(body->GetGravityScale(), c.gravity_scale);
        // The body carries the pointer back to its shot, while the fixture's own data stays 0, as
        // checked further down. Code that holds a fixture therefore has to go through its body to
        // find the shot.
        EXPECT_EQ(body->GetUserData().pointer, reinterpret_cast<uintptr_t>(shot));
        b2Fixture* fixture = body->GetFixtureList();
        ASSERT_NE(fixture, nullptr);
        EXPECT_EQ(fixture->GetNext(), nullptr) << "one fixture";
        EXPECT_EQ(fixture->GetShape()->GetType(), b2Shape::e_circle);
        // The factor 32 turns Box2D lengths into layer points. A shot 16 points wide needs a
        // radius of 0.25, since 0.25 × 32 = 8, half its width.
        EXPECT_NEAR(fixture->GetShape()->m_radius * 32, shot->getBoundingBox().size.width / 2, 1e-3);
        EXPECT_TRUE(fixture->IsSensor());
        EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0004);
        // The mask 0x003B has the bits 0x20, 0x10, 0x08, 0x02 and 0x01. The bit 0x0004, the shots'
        // own category, is clear, so two shots make no contact with each other.
        EXPECT_EQ(fixture->GetFilterData().maskBits, 0x003B);
        EXPECT_EQ(fixture->GetUserData().pointer, 0u);
        player->removeFromParent();
    }
}

// For some guns the sound belongs to the pull of the trigger and not to the bullet. If shoot
// played one as well, such a gun would be heard twice.
TEST_F(Shots, GunsWhosePullSoundsForThemFireSilentBullets) {
    struct Case {
        int gun;
        int sounds;
    };
    const Case cases[] = {
        {8, 0},  {11, 0}, {27, 0}, {35, 0}, {40, 0}, {45, 0}, {60, 0}, {66, 0},
        {1, 1},  {4, 1},  {9, 1},  {32, 1}, {41, 1}, {67, 1},
    };
    for (const Case& c : cases) {
        Player* player = addPlayer(SHOP_ITEM(c.gun));
        // Drops whatever was heard while the player was being set up, so that only the sounds of
        // the shot itself are compared.
        velvo_test::forgetSounds();
        layer->shoot(player, world({100, 100}), world({120, 110}));
        // Builds a list of c.sounds copies of the gun's sound: empty for 0, one entry for 1.
        // Comparing whole lists also rules out a second or foreign sound.
        const std::vector<std::string> shotSounds(c.sounds, Shop::get_gun_info(SHOP_ITEM(c.gun)).shot_sound);
        EXPECT_EQ(velvo_test::soundsHeard(), shotSounds) << "gun " << c.gun;
        player->removeFromParent();
    }
}

TEST_F(Shots, MuzzleEffectsFollowTheGunsClass) {
    struct Case {
        int gun;
        int flashes;            // sprites at the flash's drawing order
        // Both bounds are inclusive, and both have to turn up during the rounds.
        int puffsLo, puffsHi;   // smoke puffs
    };
    const Case cases[] = {
        {4, 1, 2, 4},   // ordinary: a flash and a little smoke
        {41, 1, 5, 8},  // post-apocalyptic: more smoke
        {29, 1, 0, 0},  // these space guns glow at the muzzle
        {30, 1, 0, 0},
        {31, 0, 0, 0},  // the other space guns show nothing here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        // An ordered set, so its first element is the smallest count seen and its last the
        // largest.
        std::set<int> puffCounts;
        for (int round = 0; round < 40; ++round) {
            Player* player = addPlayer(SHOP_ITEM(c.gun));
            layer->shoot(player, world({100, 100}), world({120, 110}));
            // Counted before any frame runs, while the effects of this shot are still complete.
            EXPECT_EQ(childrenAt(1000102), c.flashes);
            const int puffs = childrenAt(1000101);
            ASSERT_GE(puffs, c.puffsLo);
            ASSERT_LE(puffs, c.puffsHi);
            puffCounts.insert(puffs);
            // Every effect removes itself.
            frames(90);
            // The layer has to be empty of effects before the next round, or leftover puffs would
            // be added to that round's count.
            EXPECT_EQ(childrenAt(1000102), 0);
            EXPECT_EQ(childrenAt(1000101), 0);
            player->removeFromParent();
        }
        // Staying within the range is not enough: a constant count of 3 would pass the checks in
        // the loop but fail here. Were the counts 2 to 4 equally likely, 40 rounds would miss a
        // given end with a chance of about (2/3)^40, roughly one in ten million.
        EXPECT_EQ(*puffCounts.begin(), c.puffsLo);
        EXPECT_EQ(*puffCounts.rbegin(), c.puffsHi);
    }
}

// The enemy fires, but the puffs are measured against the player. With the player twice as wide,
// sizes taken from the enemy would run from 0.05 to 0.2 of b, and the small ones would fall below
// the lower bound.
TEST_F(Shots, SmokeIsSizedByThePlayerAlsoForAnEnemysShot) {
    Player* player = addPlayer(SHOP_ITEM(4));
    player->setScale(2);  // a player twice the enemy's size
    Enemy* enemy = addEnemy();
    const float b = player->getBoundingBox().size.width;
    // Confirms the premise of the test: with two equal widths both ways of sizing would give the
    // same puffs.
    ASSERT_NEAR(b, 2 * enemy->getBoundingBox().size.width, 1e-3);
    for (int round = 0; round < 20; ++round) {
        layer->shoot(enemy, world({100, 100}), world({120, 110}));
        for (const ve::Node* child : layer->getChildren()) {
            if (child->getLocalZOrder() != 1000101) continue;
            const float width = child->getBoundingBox().size.width;
            EXPECT_GE(width, 0.1f * b - 1e-3);
            EXPECT_LE(width, 0.4f * b + 1e-3);
        }
        frames(90);
    }
}

// shootCustom treats the special guns differently: 36 is seen and heard, 28 and 31 only glow and
// shake the screen, and 72 fires without any sign.
TEST_F(Shots, SpecialShotsShowThemselvesOnlyForTheirGun) {
    struct Case {
        int gun;
        bool visible, glow, shakes;
        std::vector<std::string> sounds;
    };
    const Case cases[] = {
        {36, true, true, true, {"ev_gun_30"}},
        {28, false, true, true, {}},
        {31, false, true, true, {}},
        {72, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Player* player = addPlayer(SHOP_ITEM(c.gun));
        // The rows share one host, so a shake left from the row before would be counted again.
        host.shakes.clear();
        velvo_test::forgetSounds();
        layer->shootCustom(player, world({100, 100}), world({100, 130}), SHOP_ITEM(c.gun));
        Shot* shot = layer->player_shots.back().get();
        EXPECT_EQ(shot->isVisible(), c.visible);
        EXPECT_EQ(velvo_test::soundsHeard(), c.sounds);
        EXPECT_EQ(childrenAt(1000102), c.glow ? 1 : 0) << "muzzle glow";
        EXPECT_EQ(host.shakes, c.shakes ? std::vector<int>{1} : std::vector<int>{});
        const ve::Vec2 v = velocityOf(shot);
        // The muzzle is straight above the grip, so the whole speed belongs in y and nothing in x.
        EXPECT_NEAR(v.x, 0, 1e-3);
        EXPECT_NEAR(v.y, Shop::get_gun_info(SHOP_ITEM(c.gun)).bullet_speed * wc(), 1e-3);
        if (c.gun == 36) {
            // A red glow four times the shot's width rides on it.
            bool found = false;
            for (const ve::Node* child : shot->getChildren())
                if (child->getLocalZOrder() == -1 && child->getColor() == ve::Color3B(255, 52, 21)) {
                    found = true;
                    // A child's bounding box is measured in its parent's space, so it is compared
                    // with the shot's unscaled content width and not with its width on screen.
                    EXPECT_NEAR(child->getBoundingBox().size.width, 4 * shot->getContentSize().width, 1e-3);
                }
            EXPECT_TRUE(found);
        }
        // Lets the glow run out, since the next row counts the children at the same drawing order.
        frames(60);
        player->removeFromParent();
    }
}

// Debris depends on both the shot and the flight struck: the weapon type sets how many pieces
// there are, the flight their colour and the side they fly to.
TEST_F(Shots, AShotOnAFlightKnocksOffDebrisOfItsColour) {
    Stairs* plain = layer->add_next_stairs();
    Stairs* mirrored = layer->add_next_stairs();
    // The mirrored rows below mean something only if the second flight added really is the
    // mirrored one.
    ASSERT_TRUE(mirrored->mirrored);
    Player* player = addPlayer(SHOP_ITEM(4));
    layer->shoot(player, world({100, 100}), world({120, 110}));
    Shot* shot = layer->player_shots.back().get();

    struct Case {
        Stairs* flight;
        int gun;
        int lo, hi;
    };
    const Case cases[] = {{plain, 4, 3, 5}, {mirrored, 4, 3, 5}, {plain, 60, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun) + (c.flight->mirrored ? " on a mirrored flight" : ""));
        // One shot serves all rows; changing its weapon type is enough to change the number of
        // pieces, from 3 to 5 for gun 4 down to 1 or 2 for gun 60.
        shot->setWeapon_type(SHOP_ITEM(c.gun));
        std::set<int> counts;
        for (int round = 0; round < 60; ++round) {
            layer->loose_parts.clear();
            // A new height each round, from 250 to 309, so that pieces are shown to start at the
            // point passed in and not at one kept from before.
            const ve::Vec2 point(150, 250 + round);
            velvo_test::forgetSounds();
            layer->shot_to_stairs_explode_effect(shot, point, c.flight);
            EXPECT_EQ(velvo_test::soundsHeard("ev_ricco_").size(), 1u) << "one ricochet";
            EXPECT_EQ(velvo_test::soundsHeard().size(), 1u) << "and nothing else";
            const int n = int(layer->loose_parts.size());
            ASSERT_GE(n, c.lo);
            ASSERT_LE(n, c.hi);
            counts.insert(n);
            for (const auto& part : layer->loose_parts) {
                auto* debris = dynamic_cast<DropedPart*>(part.get());
                ASSERT_NE(debris, nullptr);
                EXPECT_EQ(debris->getFlight(), c.flight);
                EXPECT_EQ(debris->getParent(), layer);
                EXPECT_EQ(debris->getLocalZOrder(), 1000100);
                EXPECT_EQ(debris->getColor(), c.flight->color);
                // No frame has run since the effect, so the pieces have not moved and the position
                // can be compared without a tolerance.
                EXPECT_EQ(debris->getPosition(), point);
                const float side = debris->getBoundingBox().size.width;
                EXPECT_GE(side, 0.008f * wc() - 1e-3);
                EXPECT_LE(side, 0.02f * wc() + 1e-3);
                const ve::Vec2 v = velocityOf(debris);
                // Only the direction varies between pieces; the length of the velocity is the same
                // for each, so the two components trade off against one another.
                EXPECT_NEAR(v.length(), 0.1f * wc(), 1e-3);
                // Unmirrored flights throw to the left, mirrored ones to the right.
                if (c.flight->mirrored) {
                    EXPECT_GE(v.x, -1e-3);
                } else {
                    EXPECT_LE(v.x, 1e-3);
                }
            }
        }
        // The smallest and largest counts over 60 rounds must reach both ends of the range, which
        // a fixed number of pieces could not do.
        EXPECT_EQ(*counts.begin(), c.lo);
        EXPECT_EQ(*counts.rbegin(), c.hi);
    }
}

} // namespace
