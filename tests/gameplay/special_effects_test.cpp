// The special weapons' effects one by one: the beams with their skins, their
// aim and the bullet that comes at the "kill" event, the blast and its bullet
// at once, and the thrown grenade.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <box2d/box2d.h>

#include "core/WorldIds.h"
#include "engine/render/Texture2D.h"
#include "special_fixture.h"

namespace special_test {
namespace {

using SpecialEffects = SpecialTest;


// Time of the first key of `event` in `animation` of the node's skeleton; −1 when none.
float eventTime(ve::SkeletonNode* node, const char* animation, const char* event) {
    // The result is in the animation's own seconds, at time scale 1. A caller that waits for the
    // event has to divide it by the scale the node plays at. An animation the skeleton lacks gives
    // −1 too, so a test should check the result before using it.
    const ve::SkeletonData& data = *node->getSkeletonData();
    const ve::Animation* played = data.findAnimation(animation);
    const int index = data.findEvent(event);
    if (!played) return -1;
    for (const ve::EventKey& key : played->events)
        if (key.event == index) return key.time;
    return -1;
}

// Also in unscaled seconds. An unknown animation gives 0, which would make a wait based on it end
// almost at once.
float duration(ve::SkeletonNode* node, const char* animation) {
    const ve::Animation* played = node->getSkeletonData()->findAnimation(animation);
    return played ? played->duration : 0;
}

int childrenAtZ(ve::Node* parent, int z) {
    int n = 0;
    for (ve::Node* child : parent->getChildren()) n += child->getLocalZOrder() == z;
    return n;
}

// A tap is followed through real frames: the special shot strikes, the beam is drawn, and the
// beam's "kill" event releases the ordinary bullet that does the damage. Hit and miss differ in
// time scale, so the same animation reaches its event sooner after a hit.
TEST_F(SpecialEffects, ABeamBringsItsBulletOnceAtItsKillEventWithTheSkinAndPaceOfAHitOrAMiss) {
    struct Row {
        int gun;
        const char* skeleton;
        const char* animation;
        bool hit;              // aimed at the head, or into the enemy's steps
        const char* skin;      // "" for the default skin
        float time_scale;
    };
    const Row rows[] = {
        {31, "railGunEffect", "shot4", true, "enemyHit", 1.35f},
        {31, "railGunEffect", "shot4", false, "enemyMiss", 0.9f},
        {28, "lightning", "hit_1", true, "", 1.35f},
        {28, "lightning", "hit_1", false, "", 0.9f},
    };
    bool first = true;
    for (const Row& row : rows) {
        SCOPED_TRACE("gun " + std::to_string(row.gun) + (row.hit ? " at the head" : " into the steps"));
        // The first row uses the layer the fixture already made. Later rows need a new one,
        // because a killed enemy or a spent trigger would change their start.
        if (!first) newLayer();
        first = false;
        bullets.clear();
        // The frame counter moves only in step(), so it restarts here together with the record of
        // bullets; the frame numbers below belong to this row alone.
        frame = 0;
        ready(row.gun);
        Enemy* enemy = facing();
        // An aim 25 degrees off the head sends the shot into the steps, giving the beam something
        // to strike without touching the enemy.
        aimAtHead(row.hit ? 0 : -25);
        ASSERT_TRUE(tap());

        ve::RefPtr<ve::SkeletonNode> beam;
        // The reference keeps the node alive after the layer drops it, so its parent can still be
        // read at the end of the row.
        ASSERT_GE(stepUntil([&] { return (beam = effect(row.skeleton)) != nullptr; }, 30), 0) << "no beam";
        // The frame in which the beam was first seen is the zero point for the times worked out
        // below.
        const int drawn = frame;
        EXPECT_EQ(effectsNamed(row.skeleton), 1);
        EXPECT_FLOAT_EQ(beam->getTimeScale(), row.time_scale);
        EXPECT_EQ(beam->getSkeleton().getSkinIndex(), row.skin[0] ? beam->getSkeletonData()->findSkin(row.skin) : 0);
        EXPECT_EQ(beam->getCurrentAnimation(0), row.animation);
        EXPECT_EQ(beam->getLocalZOrder(), player()->getLocalZOrder() - 1) << "just behind the shooter";
        const ve::Vec2 muzzle = layer->convertToNodeSpace(player()->getGunMuzzleWorldPosition());
        EXPECT_NEAR(beam->getPositionX(), muzzle.x, 0.5f);
        EXPECT_NEAR(beam->getPositionY(), muzzle.y, 0.5f);
        // The beam ends where the special shot struck.
        const ve::Vec2 struck = boneInLayer(beam.get(), "target");
        // A hit must end on the enemy's box and a miss on that of its flight; the margin of 0.02
        // wc() allows for a strike at the very edge.
        const ve::Rect strikeBox = row.hit ? inLayer(enemy) : inLayer(enemy->stairs);
        EXPECT_TRUE(within(strikeBox, struck, 0.02f * wc())) << "target bone at " << struck.x << ", " << struck.y;

        const float at = eventTime(beam.get(), row.animation, "kill");
        ASSERT_GT(at, 0);
        // Turns the event's time into a frame number. At scale 1.35 a frame of 1/60 s advances the
        // animation by 0.0225 s, so an event at 0.27 s is due 12 frames after the beam appeared.
        // The small amount taken off before rounding up keeps a quotient such as 12.00001 from
        // becoming 13.
        const int due = drawn + int(std::ceil(at / (kFrame * row.time_scale) - 1e-3f));
        // Stops two frames short of the due one, late enough to catch a bullet that comes well
        // early and still clear of the one frame of play allowed below.
        stepUntil([&] { return frame >= due - 2; }, 60);
        EXPECT_TRUE(bullets.empty()) << "no bullet before the event";
        EXPECT_FALSE(enemy->killed);

        // Runs past the end of the animation by three frames, which leaves time for the node's
        // removal and for a second bullet to show itself if there were one.
        const int end = drawn + int(std::ceil(duration(beam.get(), row.animation) / (kFrame * row.time_scale))) + 3;
        stepUntil([&] { return frame >= end; }, 120);
        ASSERT_EQ(bullets.size(), 1u) << "one bullet, once";
        // One frame either way is accepted, as the beam may appear at any point within the frame
        // that first showed it.
        EXPECT_GE(bullets[0].frame, due - 1);
        EXPECT_LE(bullets[0].frame, due + 1);
        EXPECT_EQ(enemy->killed, row.hit);
        EXPECT_EQ(beam->getParent(), nullptr) << "the beam is removed once its animation completed";
    }
}

// Calls the effect directly instead of waiting for a contact, so the test chooses the end point
// itself and can compare aim, birthplace and velocity with known numbers.
TEST_F(SpecialEffects, TheRailBeamAimsAtTheStruckPointMirroredForAShooterFacingLeftAndReleasesTheBulletThere) {
    ready(31);
    layer->shot_hit = true;  // as for a trigger that struck: nothing answers it
    const ve::Size screen = layer->getContentSize();
    const gun_info figures = Shop::get_gun_info(SHOP_ITEM(31));
    for (bool fromRight : {false, true}) {
        SCOPED_TRACE(fromRight ? "facing left" : "facing right");
        bullets.clear();
        player()->shoot_from_right = fromRight;
        layer->shootCustom(player(), player()->getGunGripWorldPosition(), player()->getGunMuzzleWorldPosition(),
                           SHOP_ITEM(31));
        Shot* special = layer->player_shots.back().get();
        ASSERT_EQ(special->getTag(), kPlayerSpecialShot);
        const ve::Vec2 from = layer->convertToNodeSpace(player()->getGunMuzzleWorldPosition());
        // Far to the side the shooter faces: 0.8 of the width when facing right, 0.2 when facing
        // left, both at 0.8 of the height.
        const ve::Vec2 to(screen.width * (fromRight ? 0.2f : 0.8f), screen.height * 0.8f);
        // The count is taken after the special shot was fired, so the one added below belongs to
        // the bullet alone. It is counted before it exists; otherwise the trigger could look
        // finished while the beam is still playing.
        const int pending = layer->shots_pending;

        layer->railgunEffect(player(), special, nullptr, from, to, false);
        EXPECT_EQ(layer->shots_pending, pending + 1) << "the bullet to come is a shot of the trigger";
        ve::SkeletonNode* beam = effect("railGunEffect");
        ASSERT_NE(beam, nullptr);
        const ve::Vec2 aimed = boneInLayer(beam, "target");
        EXPECT_NEAR(aimed.x, to.x, 0.5f);
        EXPECT_NEAR(aimed.y, to.y, 0.5f);
        ve::SkeletonBone* target = beam->findBone("target");
        // Both axes change sign together, which amounts to a half turn of the bone and not a
        // reflection.
        EXPECT_FLOAT_EQ(target->getScaleX(), fromRight ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ(target->getScaleY(), fromRight ? -1.0f : 1.0f);
        // Read before the shot is retired: the next frames free it.
        const ve::Vec2 specialVector = special->getShoot_vector();
        special->setMust_be_deleted(true);  // as the hit rules retire it

        // The layer is given up to 20 frames to reach the event. The bullet is then taken from the
        // record, which holds a reference to it.
        ASSERT_GE(stepUntil([&] { return !bullets.empty(); }, 20), 0);
        Shot* bullet = bullets[0].shot.get();
        const ve::Vec2 way = (to - from).normalized();
        // The released bullet moves at a tenth of the gun's listed speed, along the line from
        // muzzle to strike.
        const float speed = figures.bullet_speed * 0.1f * wc();
        const b2Vec2 v = bullet->body->GetLinearVelocity();
        EXPECT_NEAR(v.x, way.x * speed, 0.02f * speed);
        EXPECT_NEAR(v.y, way.y * speed, 0.05f * speed) << "plus the little the weak gravity adds";
        // Allows two frames of travel from the struck point. The speed is in metres per second and
        // 32 points make a metre, so a speed of 30 would allow 2 × 30 / 60 × 32 = 32 points.
        EXPECT_LT(bullet->getPosition().distance(to), 2 * speed * kFrame * 32) << "born where the beam struck";
        EXPECT_FALSE(bullet->isVisible());
        EXPECT_EQ(bullet->getWeapon_type(), SHOP_ITEM(31));
        EXPECT_EQ(bullet->getShoot_from_right(), fromRight);
        // The stored vector is copied from the special shot and is not worked out from the beam's
        // line, although the velocity follows that line.
        EXPECT_EQ(bullet->getShoot_vector(), specialVector);
        EXPECT_NEAR(bullet->getStart_size().width, figures.bullet_size.width * wc(), 1e-3f);
        EXPECT_NEAR(bullet->getStart_size().height, figures.bullet_size.height * wc(), 1e-3f) << "both sides of Wc";
        // Shots fired through shoot start as sensors; this one must collide from its first frame,
        // because it is born right at what it has to strike.
        for (b2Fixture* f = bullet->body->GetFixtureList(); f; f = f->GetNext())
            EXPECT_FALSE(f->IsSensor()) << "solid from the start";
        // Another 60 frames show that the event does not release a second bullet.
        steps(60);
        EXPECT_EQ(bullets.size(), 1u);
    }
}

// Unlike the beams, the blast waits for no event: the bullet is already listed when bfgEffect
// returns, so it is checked before any frame runs.
TEST_F(SpecialEffects, TheBlastIsDrawnAtTheStruckPointAboveEverythingWithItsBulletAtOnce) {
    ready(36);
    layer->shot_hit = true;
    const ve::Size screen = layer->getContentSize();
    for (bool onFlight : {false, true}) {
        SCOPED_TRACE(onFlight ? "on a flight" : "on an enemy");
        layer->shootCustom(player(), player()->getGunGripWorldPosition(), player()->getGunMuzzleWorldPosition(),
                           SHOP_ITEM(36));
        Shot* special = layer->player_shots.back().get();
        const ve::Vec2 from = layer->convertToNodeSpace(player()->getGunMuzzleWorldPosition());
        const ve::Vec2 to(screen.width * 0.6f, screen.height * 0.85f);
        // Taken after the special shot was added, so growth by one means the bullet alone.
        const std::size_t listed = layer->player_shots.size();
        // The fire request may already have drawn a flash at this order, so the miss flashes are
        // measured as a difference.
        const int flashes = childrenAtZ(layer, z_order::kMuzzleFlash);

        layer->bfgEffect(player(), special, nullptr, from, to, onFlight);
        // Holds the node beyond its removal, for the check of its parent at the end.
        ve::RefPtr<ve::SkeletonNode> blast(effect("BFG"));
        ASSERT_NE(blast, nullptr);
        EXPECT_EQ(blast->getPosition(), to);
        EXPECT_EQ(blast->getLocalZOrder(), 99999999);
        int topZ = 0;
        for (ve::Node* child : layer->getChildren()) topZ = std::max(topZ, child->getLocalZOrder());
        EXPECT_EQ(topZ, blast->getLocalZOrder()) << "above everything else";
        const float turn = blast->getRotation();
        EXPECT_EQ(turn, std::round(turn)) << "a whole number of degrees";
        EXPECT_GE(turn, 0.0f);
        EXPECT_LE(turn, 360.0f);
        const char* animation = onFlight ? "hit_1" : "enemyHit";
        EXPECT_EQ(blast->getCurrentAnimation(0), animation);
        // The same two paces as the beams: slower for a strike on a flight, faster for one on an
        // enemy.
        EXPECT_FLOAT_EQ(blast->getTimeScale(), onFlight ? 0.9f : 1.35f);
        EXPECT_EQ(childrenAtZ(layer, z_order::kMuzzleFlash) - flashes, onFlight ? 2 : 0) << "the two miss flashes";

        ASSERT_EQ(layer->player_shots.size(), listed + 1) << "the bullet comes at once";
        Shot* bullet = layer->player_shots.back().get();
        EXPECT_EQ(bullet->getTag(), kPlayerShot);
        EXPECT_EQ(bullet->getPosition(), to);
        EXPECT_EQ(bullet->getWeapon_type(), SHOP_ITEM(36));
        special->setMust_be_deleted(true);

        // Playing time is the duration divided by the scale: 0.9 s of animation at scale 0.9 takes
        // 1 s, or 60 frames, and two more are added for the removal.
        const float lasts = duration(blast.get(), animation) / blast->getTimeScale();
        steps(int(std::ceil(lasts / kFrame)) + 2);
        EXPECT_EQ(blast->getParent(), nullptr) << "removed once its animation completed";
    }
}

// The thrown grenade is itself the ordinary shot, not something that releases one later. Its
// flight is timed from the call to dropItemEffect, with frame set to 0 beforehand.
TEST_F(SpecialEffects, TheGrenadeHidesTheGunWhileThrownFliesSpinningAndIsRetiredWhereItsJumpEndsOnNothing) {
    ready(72);
    const ve::Size screen = layer->getContentSize();
    for (bool fromRight : {false, true}) {
        SCOPED_TRACE(fromRight ? "thrown by a shooter facing left" : "facing right");
        bullets.clear();
        frame = 0;
        // The first pass ends with the miss being answered, so both flags are cleared or the
        // second pass would see an answer before its grenade lands.
        layer->return_fire = layer->enemy_firing = false;
        player()->shoot_from_right = fromRight;
        // The trigger as a tap counts it: the special shot and the grenade.
        layer->shots_pending = 2;
        layer->shot_hit = false;
        layer->shootCustom(player(), player()->getGunGripWorldPosition(), player()->getGunMuzzleWorldPosition(),
                           SHOP_ITEM(72));
        Shot* special = layer->player_shots.back().get();
        const ve::Vec2 from = layer->convertToNodeSpace(player()->getGunMuzzleWorldPosition());
        // Clear air above the enemy's flight: the grenade strikes nothing.
        const ve::Vec2 to(screen.width * 0.5f, screen.height * 0.85f);
        ve::Sprite* picture = gun()->gun_sprite;
        ASSERT_NE(picture, nullptr);
        // The grenade starts with the rotation the gun has in the world, so the spin is measured
        // from this value and not from zero.
        const float startTurn = Game::getRotationWorld(gun());

        layer->dropItemEffect(player(), special, nullptr, from, to, false);
        special->setMust_be_deleted(true);  // as the hit rules retire it
        ASSERT_EQ(layer->player_shots.back()->getTag(), kPlayerShot);
        // Keeps the grenade readable after it has been retired and taken out of the layer.
        ve::RefPtr<Shot> grenade(layer->player_shots.back().get());
        EXPECT_FALSE(picture->isVisible()) << "the gun left the hand";
        EXPECT_TRUE(grenade->isVisible());
        EXPECT_NE(grenade->getTexture()->getPath().find("guns/gun_75.png"), std::string::npos);
        // Absolute scales are compared because the sign of a scale carries mirroring and says
        // nothing about size.
        EXPECT_NEAR(grenade->getContentSize().width * std::fabs(grenade->getScaleX()),
                    gun()->getContentSize().width * std::fabs(gun()->getScaleX()), 1.0f)
            << "as wide as the gun";
        EXPECT_EQ(grenade->getLocalZOrder(), player()->getLocalZOrder() + 1);
        // The jump moves the sprite and the body is brought along, the reverse of a bullet whose
        // body leads.
        EXPECT_TRUE(grenade->body_follows_sprite);
        EXPECT_NEAR(grenade->getRotation(), startTurn, 1e-3f);
        EXPECT_EQ(grenade->getScaleY() < 0, fromRight) << "turned over when thrown from the right";

        steps(12);  // 0.2 s: one turn of its spin
        // The direction of the spin depends on the side: +140 degrees when thrown facing left,
        // −140 when facing right.
        EXPECT_NEAR(grenade->getRotation() - startTurn, fromRight ? 140.0f : -140.0f, 1.0f);
        // The count began at 2. The special shot has gone and the grenade in the air still holds
        // the trigger open.
        EXPECT_EQ(layer->shots_pending, 1) << "the special shot retired";
        // Frame 38 is about 0.63 s and frame 40 about 0.67 s, so the two checks enclose the 0.65 s
        // after which the gun returns.
        stepUntil([&] { return frame >= 38; }, 60);
        EXPECT_FALSE(picture->isVisible());
        stepUntil([&] { return frame >= 40; }, 60);
        EXPECT_TRUE(picture->isVisible()) << "back in the hand after 0.65 s";

        const int landed = stepUntil([&] { return !grenade->isVisible(); }, 30);
        ASSERT_GE(landed, 0) << "never landed";
        // Frame 42 is 0.7 s and frame 48 is 0.8 s; one more frame is allowed for the landing to be
        // noticed.
        EXPECT_GE(frame, 42);
        EXPECT_LE(frame, 49) << "0.7..0.8 s in the air";
        EXPECT_NEAR(grenade->getPositionX(), to.x, 0.5f);
        EXPECT_NEAR(grenade->getPositionY(), to.y, 0.5f);
        const int landedAt = frame;
        ASSERT_GE(stepUntil([&] { return layer->shots_pending == 0; }, 12), 0) << "retired soon after";
        EXPECT_EQ(grenade->getParent(), nullptr);
        // The single entry is the grenade itself, so nothing else was released by the landing.
        EXPECT_EQ(bullets.size(), 1u);
        const int retiredAt = frame;
        EXPECT_GT(retiredAt, landedAt) << "it rests a moment where it landed";
        ASSERT_GE(stepUntil([&] { return layer->return_fire; }, 20), 0) << "the miss is answered";
        // The answer comes 12 frames, or 0.2 s, after the last shot has been retired, and not from
        // the moment of landing.
        EXPECT_EQ(frame - retiredAt, 12);
        steps(120);  // the answer is taken by the armour
    }
}

} // namespace
} // namespace special_test
