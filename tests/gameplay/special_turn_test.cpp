// Whole turns with the special guns, through real frames: a trigger at the
// enemy kills it (or wounds the boss) and the player climbs; a trigger that
// misses is answered once and the next tap fires again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "physics/PhysicsUnits.h"
#include "special_fixture.h"

namespace special_test {
namespace {

using SpecialTurn = SpecialTest;

constexpr int kSpecialGuns[] = {28, 31, 36, 72};
// The tint of a burnt enemy's torso. It is compared for equality, so the torso must have exactly
// this colour by the frame in which the kill is seen.
const ve::Color3B kCharred(20, 20, 20);

// Follows a whole turn for each gun. The special shot only finds the target; one ordinary bullet
// of the same weapon type does the killing, and the climb may begin only once the trigger's shots
// are accounted for.
TEST_F(SpecialTurn, EverySpecialGunKillsTheEnemyItIsAimedAtAndThePlayerClimbsToIt) {
    struct Row {
        int gun;
        bool charred, vanished;  // how the killed enemy looks
    };
    const Row rows[] = {{28, true, false}, {31, false, false}, {36, false, true}, {72, true, false}};
    bool first = true;
    for (const Row& row : rows) {
        SCOPED_TRACE("gun " + std::to_string(row.gun));
        if (!first) newLayer();
        first = false;
        bullets.clear();
        ready(row.gun);
        // Held by reference because the enemy is still read after it has been killed.
        ve::RefPtr<Enemy> enemy(facing());
        ASSERT_NE(enemy, nullptr);
        // Noted before the shot, as this is the flight on which the player has to end up.
        Stairs* target = enemy->stairs;
        aimAtHead(0);
        ASSERT_TRUE(tap());

        // step() only ever sets this flag, so it has to be cleared by hand for it to speak for
        // this trigger alone.
        answered = false;
        const int killed = stepUntil([&] { return enemy->killed; }, 120);
        ASSERT_GE(killed, 0) << "the special shot's bullet never killed the enemy";
        EXPECT_EQ(layer->kills, 1);
        ASSERT_EQ(bullets.size(), 1u) << "one ordinary bullet does the damage";
        EXPECT_EQ(bullets[0].shot->getWeapon_type(), SHOP_ITEM(row.gun));
        EXPECT_EQ(enemy->torso_sprite->getColor() == kCharred, row.charred);
        EXPECT_EQ(enemy->isVisible(), !row.vanished);

        // Both conditions are needed: being assigned to the flight does not mean that the climb is
        // over.
        const int climbed = stepUntil([&] { return player()->stairs == target && !layer->moving; }, 240);
        ASSERT_GE(climbed, 0) << "the player never climbed to the enemy's flight";
        EXPECT_FALSE(answered) << "a hit is never answered";
        EXPECT_FALSE(layer->firing) << "the next turn takes taps";
        EXPECT_EQ(layer->shots_pending, 0) << "every shot of the trigger retired, none twice";
        EXPECT_TRUE(layer->player_shots.empty());
    }
}

// Four guns with two kinds of miss make eight rows: one shot leaves the screen without striking
// anything, the other strikes the steps. Both ways of ending a trigger must lead to one answer and
// to open taps.
TEST_F(SpecialTurn, AMissIsAnsweredOnceAndTheNextTapFiresAgain) {
    struct Row {
        int gun;
        float offset;  // degrees from the head: over it and off the screen, or into the enemy's steps
        const char* where;
    };
    std::vector<Row> rows;
    for (int gun : kSpecialGuns)
        for (const auto& [offset, where] : {std::pair{20.0f, "over the enemy"}, std::pair{-25.0f, "into the steps"}})
            rows.push_back({gun, offset, where});
    bool first = true;
    for (const Row& row : rows) {
        SCOPED_TRACE("gun " + std::to_string(row.gun) + " " + row.where);
        if (!first) newLayer();
        first = false;
        ready(row.gun);
        Enemy* enemy = facing();
        aimAtHead(row.offset);
        ASSERT_TRUE(tap());

        // Counts the changes of return_fire from false to true. Looking only at the final value
        // could not tell one answer from two.
        int rises = 0;
        // Watched in each frame, because a count that dipped below zero could be back at zero by
        // the end.
        bool was = false, pendingBelowZero = false;
        // A fixed 240 frames, about 4 s, instead of stopping at the first answer, so that a second
        // one would still be seen.
        for (int i = 0; i < 240; ++i) {
            step();
            if (layer->return_fire && !was) ++rises;
            was = layer->return_fire;
            pendingBelowZero = pendingBelowZero || layer->shots_pending < 0;
        }
        EXPECT_FALSE(enemy->killed);
        EXPECT_EQ(rises, 1) << "the miss is answered once";
        EXPECT_FALSE(pendingBelowZero) << "a shot retired that the trigger did not count";
        EXPECT_EQ(layer->shots_pending, 0);
        // The armour absorbs the one answer, which is why no game over is expected; a second
        // answer would find the player without it.
        EXPECT_FALSE(player()->armor) << "the answer took the armour";
        EXPECT_EQ(host.gameovers, 0);
        EXPECT_FALSE(layer->firing) << "taps are open again";

        ASSERT_TRUE(tap());
        EXPECT_GT(layer->shots_pending, 0) << "the tap pulled the trigger";
        // The frame after the second tap has to show the special shot in the list, proving that
        // the tap fired and did not merely raise the count.
        step();
        EXPECT_TRUE(std::any_of(layer->player_shots.begin(), layer->player_shots.end(),
                                [](const auto& s) { return s->getTag() == kPlayerSpecialShot; }));
    }
}

// The special shot strikes the flight, so the beam is drawn as a miss, yet the bullet it releases
// also touches the enemy. The trigger must then be judged by the bullet and not by the first
// strike.
TEST_F(SpecialTurn, ABeamThatStrikesTheStepsAtTheEnemysFeetKillsWithItsBulletAndIsNotAnswered) {
    for (int gun : {31, 28}) {
        SCOPED_TRACE("gun " + std::to_string(gun));
        if (gun != 31) newLayer();
        ready(gun);
        ve::RefPtr<Enemy> enemy(facing());
        Stairs* target = enemy->stairs;
        // The trigger as a tap pulls it, its special shot striking the steps
        // where the enemy stands: the released bullet touches both.
        aimAtHead(20);
        ASSERT_TRUE(tap());
        ASSERT_EQ(layer->player_shots.size(), 1u);
        Shot* shot = layer->player_shots[0].get();
        const ve::Rect box = inLayer(enemy.get());
        // The lower left corner of the enemy's box, close enough to the steps and to the enemy for
        // one bullet to touch both.
        const ve::Vec2 feet(box.getMinX(), box.getMinY());
        // Built by hand in the order the handler is given its nodes, the shot first and the flight
        // second. The point is in metres, while the box is in layer points, hence the conversion.
        SPPhysicsContact contact;
        contact.fixtureA = shot->body->GetFixtureList();
        contact.fixtureB = target->body->GetFixtureList();
        contact.point = physics_units::toMetres(feet);
        layer->collisionContactDidBegin(shot, target, ve::Vec2(contact.point.x, contact.point.y), contact);
        ve::RefPtr<ve::SkeletonNode> beam(effect(gun == 31 ? "railGunEffect" : "lightning"));
        ASSERT_NE(beam, nullptr);
        EXPECT_FLOAT_EQ(beam->getTimeScale(), 0.9f) << "drawn as a miss";

        // Cleared after the contact, so that only an answer given while the beam plays or later
        // would count.
        answered = false;
        const int climbed = stepUntil([&] { return player()->stairs == target && !layer->moving; }, 300);
        EXPECT_TRUE(enemy->killed) << "the bullet released at the feet";
        ASSERT_GE(climbed, 0);
        EXPECT_FALSE(answered) << "the trigger hit after all";
        EXPECT_FALSE(layer->firing);
        EXPECT_EQ(layer->shots_pending, 0);
    }
}

// Covers a hit that does not kill: the boss must lose the damage once, leave its flight, and still
// let the player climb to where it stood.
TEST_F(SpecialTurn, AWoundedBossLosesOneBulletsDamageFleesAndIsFollowed) {
    constexpr int kBossHp = 1000;
    bool first = true;
    for (int gun : kSpecialGuns) {
        SCOPED_TRACE("gun " + std::to_string(gun));
        if (!first) newLayer();
        first = false;
        // Set before the run is prepared, so that the boss appears with these points. With 1000 of
        // them a single bullet can be measured without ending the fight.
        Game::setBossPreviousHP(kBossHp);
        // With one ordinary enemy in the run, the boss is the next to come after the first kill.
        ready(gun, 1);
        Enemy* ordinary = facing();
        aimAtHead(0);
        ASSERT_TRUE(tap());
        ASSERT_GE(stepUntil([&] { return ordinary->killed; }, 120), 0);
        // The boss walks in, lands and calls the player up to face it.
        auto bossFaced = [&] {
            Enemy* e = facing();
            return e && Enemy::is_boss(e->enemy_type) && e->stairs->reached && !layer->moving && !layer->firing &&
                   enemyStands();
        };
        ASSERT_GE(stepUntil(bossFaced, 600), 0) << "the boss never stood facing the player";
        ve::RefPtr<Enemy> boss(facing());
        ASSERT_EQ(boss->getHp(), kBossHp);
        // Remembered now, since the boss changes its flight when wounded and the player is
        // expected on the old one.
        Stairs* bossFlight = boss->stairs;

        // The record still holds the bullet that killed the ordinary enemy.
        bullets.clear();
        aimAtHead(0);
        ASSERT_TRUE(tap());
        answered = false;
        const int followed = stepUntil([&] { return player()->stairs == bossFlight && !layer->moving; }, 300);
        ASSERT_EQ(bullets.size(), 1u);
        // A bullet in the head counts double: a gun with damage 40 takes 80 points there and 40
        // elsewhere. The bullet itself tells which it was, so the test need not assume where it
        // landed.
        const int damage = Shop::get_gun_damage(SHOP_ITEM(gun)) * (bullets[0].shot->getHit_head() ? 2 : 1);
        EXPECT_EQ(boss->getHp(), kBossHp - damage) << "one bullet's damage, once";
        EXPECT_FALSE(boss->killed);
        EXPECT_NE(boss->stairs, bossFlight) << "the boss fled a flight up";
        ASSERT_GE(followed, 0) << "the player followed";
        EXPECT_FALSE(answered);
        EXPECT_FALSE(layer->firing);
        EXPECT_EQ(layer->shots_pending, 0);
    }
}

// The beam is only the picture of the shot. When its skeleton cannot be loaded there is no event
// to release the bullet, and the kill has to come without it.
TEST_F(SpecialTurn, WithoutItsSkeletonTheRailGunStillKills) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(folderPath()) / "no-railgun";
    fs::create_directories(root / "spine");
    // Links the resource folders into a new root, leaving out "spine", which is rebuilt as a real
    // folder so that one entry can be missing from it.
    for (const auto& entry : fs::directory_iterator(VELVO_DEFAULT_RESOURCES))
        if (entry.path().filename() != "spine") fs::create_directory_symlink(entry.path(), root / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(fs::path(VELVO_DEFAULT_RESOURCES) / "spine"))
        if (entry.path().filename() != "railgun")
            fs::create_directory_symlink(entry.path(), root / "spine" / entry.path().filename());
    // The run is prepared with the full resources and the root is changed afterwards, so the
    // missing skeleton is met when the shot strikes and not during setup.
    ready(31);
    ve::FileUtils::getInstance()->setResourceRoots({root.string()});
    velvo_test::LogCapture quiet;

    Enemy* enemy = facing();
    aimAtHead(0);
    ASSERT_TRUE(tap());
    EXPECT_GE(stepUntil([&] { return enemy->killed; }, 60), 0);
    // Shows that the kill above really came without a beam, and so that the changed root took
    // effect.
    EXPECT_EQ(effect("railGunEffect"), nullptr);
    ve::FileUtils::getInstance()->clearMisses();  // the skeleton's, expected
}

} // namespace
} // namespace special_test
