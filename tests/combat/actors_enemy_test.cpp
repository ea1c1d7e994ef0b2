// Enemies: the gun of each kind, how a kind is built, its body and its hit flash.
#include <box2d/box2d.h>

#include <set>
#include <tuple>

#include "core/BossCatalogue.h"
#include "combat/Enemy.h"
#include "combat_fixture.h"
#include "core/WorldIds.h"
#include "widgets/HeartsIndicator.h"

using namespace combat_test;

namespace {

class EnemyTest : public CombatTest {
protected:
    // Builds an enemy of 36 by 48 units with 3 hit points at (225, 600). The expected numbers in
    // the tests below come from these values. A null world gives an enemy without a physics body.
    Enemy* makeEnemy(ENEMY_TYPE type, b2World* world) {
        Enemy* enemy = Enemy::createWithSize(world, ve::Size(36, 48), 3);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a pointer.
        EXPECT_NE(enemy, nullptr);
        enemy->setPosition(225, 600);
        layer->addChild(enemy);
        enemy->prepare(type);
        return enemy;
    }
};

} // namespace

TEST(EnemyGuns, EachKindCarriesItsGun) {
    struct Case {
        int type, gun;
    };
    const Case cases[] = {
        {1, 4},     {2, 4},     {3, 4},     {10000, 5}, {10001, 5}, {10002, 16}, {20000, 5},  {20002, 1},
        {20003, 4}, {20010, 3}, {20011, 16}, {20014, 32}, {20027, 17}, {20037, 18}, {20056, 5}, {20059, 4},
        {20058, 3}, {20057, 18}, {99, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(Enemy::get_gun_of_type(ENEMY_TYPE(c.type)), c.gun) << "type " << c.type;
    // The pairs sit at the edges of the number ranges: 10000 is a boss while 9999 is not, and
    // 10002 is a semi-boss while 20000 is not.
    EXPECT_TRUE(Enemy::is_boss(ENEMY_TYPE(10000)));
    EXPECT_FALSE(Enemy::is_boss(ENEMY_TYPE(9999)));
    EXPECT_TRUE(Enemy::is_semi_boss(ENEMY_TYPE(10002)));
    EXPECT_FALSE(Enemy::is_semi_boss(ENEMY_TYPE(20000)));
}

TEST_F(EnemyTest, OrdinaryTorsosTakeEachOfTheFiveColours) {
    const std::set<std::tuple<int, int, int>> palette = {
        {240, 42, 80}, {42, 254, 182}, {120, 56, 251}, {157, 251, 56}, {221, 88, 254}};
    std::set<std::tuple<int, int, int>> seen;
    // The test needs every colour to turn up at least once. If the five are drawn evenly and
    // independently, 60 enemies miss a given one with a chance of 0.8 to the 60th power, about 1.5
    // in a million. Far fewer enemies would make the test fail now and then.
    for (int i = 0; i < 60; ++i) {
        Enemy* enemy = makeEnemy(ENEMY_TYPE(1 + i % 3), nullptr);
        const ve::Color3B c = enemy->torso_sprite->getColor();
        EXPECT_TRUE(palette.count({c.r, c.g, c.b})) << "colour not in the palette";
        seen.insert({c.r, c.g, c.b});
        EXPECT_EQ(enemy->head_sprite->getColor(), ve::Color3B(255, 255, 255));
        enemy->removeFromParent();
    }
    // The check in the loop rules out colours outside the palette; this one rules out a palette
    // colour that never appears.
    EXPECT_EQ(seen, palette);
}

TEST_F(EnemyTest, KindsAreBuiltWithTheirBoxesAndGun) {
    for (int type : {1, 2, 3, 10001, 20000, 20001, 20031}) {
        SCOPED_TRACE("type " + std::to_string(type));
        // The look gives box sizes as fractions of the enemy's size, hence the factors 36 and 48
        // below.
        const EnemyLook look = BossCatalogue::get_look(ENEMY_TYPE(type));
        Enemy* enemy = makeEnemy(ENEMY_TYPE(type), nullptr);
        EXPECT_EQ(enemy->enemy_type, type);
        EXPECT_EQ(enemy->getOpacity(), 0);
        EXPECT_EQ(enemy->hp, 3);
        const ve::Rect torso = enemy->torso_sprite->getBoundingBox();
        const ve::Rect head = enemy->head_sprite->getBoundingBox();
        EXPECT_NEAR(torso.size.width, look.torso.width * 36, 1e-3f) << "torso as wide as its box";
        EXPECT_NEAR(head.size.width, look.head.width * 36, 1e-3f);
        // The height is compared with the box only when the look names no torso picture; with a
        // picture, only the width is held to it.
        if (look.torso_picture.empty()) {
            EXPECT_NEAR(torso.size.height, look.torso.height * 48, 1e-3f);
        }
        EXPECT_NEAR(torso.getMinY(), 0, 1e-3f) << "stands on the bottom edge";
        EXPECT_NEAR(head.getMinY(), torso.getMaxY(), 1e-3f) << "head on the torso";
        // 18 is half of the width 36, and head_dx counts in widths. A head_dx of 0.12 puts the
        // middle of the head at 18 + 4.32 = 22.32.
        EXPECT_NEAR(head.getMidX(), 18 + look.head_dx * 36, 1e-3f);
        if (Enemy::is_boss(ENEMY_TYPE(type))) {
            EXPECT_EQ(enemy->torso_sprite->getColor(), ve::Color3B(255, 255, 255)) << "pictures are not tinted";
        }
        ASSERT_NE(enemy->weapon, nullptr);
        EXPECT_EQ(enemy->weapon->item, Enemy::get_gun_of_type(ENEMY_TYPE(type)));
        EXPECT_EQ(enemy->body, nullptr) << "no world, no body";
        enemy->removeFromParent();
    }
}

TEST_F(EnemyTest, BodyHasTorsoAndHeadBoxesMeetingShotsOnly) {
    // Boss 20001's head sits 0.12 widths aside; its box stays centred.
    Enemy* enemy = makeEnemy(ENEMY_TYPE(20001), layer->getWorld());
    ASSERT_NE(enemy->body, nullptr);
    EXPECT_TRUE(enemy->body_follows_sprite);
    EXPECT_EQ(enemy->body->GetType(), b2_staticBody);
    std::set<uint16_t> categories;
    for (b2Fixture* f = enemy->body->GetFixtureList(); f; f = f->GetNext()) {
        categories.insert(f->GetFilterData().categoryBits);
        EXPECT_EQ(f->GetFilterData().maskBits, collision::kEnemyMask);
        const auto* box = static_cast<const b2PolygonShape*>(f->GetShape());
        // The centroid is relative to the body, so an x of zero means the box is centred even
        // though the head picture is not.
        EXPECT_NEAR(box->m_centroid.x, 0, 1e-5f);
    }
    EXPECT_EQ(categories, (std::set<uint16_t>{collision::kEnemyTorso, collision::kEnemyHead}));
}

TEST_F(EnemyTest, HitFlashDipsAndRestartsOnASecondHit) {
    Enemy* enemy = makeEnemy(ENEMY_TYPE(1), nullptr);
    enemy->enemy_hit_effect();
    // Six steps make 0.1 s, so one step is a sixtieth of a second. This is the lowest point of the
    // flash, and three steps later the opacity is rising again.
    step(6);  // 0.1 s
    EXPECT_EQ(enemy->torso_sprite->getOpacity(), 100);
    EXPECT_EQ(enemy->head_sprite->getOpacity(), 100);
    step(3);
    const uint8_t rising = enemy->torso_sprite->getOpacity();
    EXPECT_GT(rising, 100);
    enemy->enemy_hit_effect();
    // The second hit must replace the running flash. Two at once would both set the same sprite's
    // opacity.
    EXPECT_EQ(enemy->torso_sprite->getNumberOfRunningActionsByTag(Enemy::kHitFlashTag), 1u);
    step(3);
    EXPECT_LT(enemy->torso_sprite->getOpacity(), rising) << "the new flash dips again";
    step(20);
    EXPECT_EQ(enemy->torso_sprite->getOpacity(), 255);
    EXPECT_EQ(enemy->head_sprite->getOpacity(), 255);
}

TEST_F(EnemyTest, OrdinaryEnemiesCarryTheirHeartsHiddenBossesNone) {
    Enemy* enemy = makeEnemy(ENEMY_TYPE(2), nullptr);  // 3 hit points
    ASSERT_NE(enemy->hearts_bar, nullptr);
    EXPECT_EQ(enemy->hearts_bar->getParent(), enemy);
    EXPECT_EQ(enemy->hearts_bar->getCurrentHp(), 3);
    // The bar sits 0.6 of the enemy's height above the head's position, which is 28.8 units here.
    EXPECT_FLOAT_EQ(enemy->hearts_bar->getPositionY(), enemy->head_sprite->getPositionY() + 0.6f * 48);
    for (ve::Sprite* heart : enemy->hearts_bar->getHearts()) EXPECT_EQ(heart->getOpacity(), 0) << "hidden at once";
    enemy->show_heart_bar(false);
    // No step() comes between the call and this check, so with false the hearts must be fully
    // opaque at once.
    for (ve::Sprite* heart : enemy->hearts_bar->getHearts()) EXPECT_EQ(heart->getOpacity(), 255);
    enemy->hp = 0;
    enemy->refresh_hearts_bar();
    EXPECT_FALSE(enemy->hearts_bar->isVisible());

    for (int boss : {10000, 20005}) EXPECT_EQ(makeEnemy(ENEMY_TYPE(boss), nullptr)->hearts_bar, nullptr) << boss;
}

TEST_F(EnemyTest, AMirroredEnemyShowsItsHeartsUnmirrored) {
    Enemy* enemy = makeEnemy(ENEMY_TYPE(1), nullptr);
    // Sign of the bar's horizontal scale on screen.
    auto shownMirrored = [&] { return enemy->hearts_bar->getNodeToWorldTransform().a < 0; };
    // The repeated -1 catches a bar that flips on every call and does not follow the sign of the
    // scale. The later values check the way back and a second mirroring.
    for (float scale : {-1.0f, -1.0f, 1.0f, -1.0f}) {
        enemy->setScaleX(scale);
        EXPECT_FLOAT_EQ(enemy->getScaleX(), scale);
        EXPECT_FALSE(shownMirrored()) << "after setScaleX(" << scale << ")";
    }
}

namespace {

// Answers the player's place as the gameplay layer does.
class TargetDelegate : public ObjectDelegate {
public:
    ve::Vec2 getMainPlayerWorldPos() override { return target; }
    ve::Vec2 target;
};

} // namespace

TEST_F(EnemyTest, ReturnFireTurnsTheGunOnThePlayerFromEitherSide) {
    struct Case {
        bool mirrored;      // standing on the right, facing left
        ve::Vec2 target;    // the player's world place; the enemy stands at (225, 600)
    };
    // The second row mirrors the first about the enemy's x of 225: 420 and 30 are both 195 away,
    // 300 and 150 both 75.
    const Case cases[] = {
        {false, {420, 480}}, {false, {420, 560}}, {false, {300, 200}},
        {true, {30, 480}},   {true, {30, 560}},   {true, {150, 200}},
    };
    for (const Case& c : cases) {
        Enemy* enemy = makeEnemy(ENEMY_TYPE(1), nullptr);
        if (c.mirrored) {
            // An enemy on the right needs both the negative scale and the shoot_from_right flag,
            // so the two are set together.
            enemy->setScaleX(-enemy->getScaleX());
            enemy->shoot_from_right = true;
        }
        TargetDelegate aim;
        aim.target = c.target;
        // The delegate is a local of this pass. The enemy is removed at the end of the pass,
        // before aim goes out of scope.
        enemy->delegate = &aim;
        int done = 0;
        enemy->prepare_to_shoot([&done] { ++done; });
        // 17 steps are about 0.283 s and the two below bring it to 0.317 s, so the callback has to
        // come between them, and exactly once.
        step(17);  // just short of the 0.3 s turn
        EXPECT_EQ(done, 0) << "the gun is still turning";
        step(2);
        EXPECT_EQ(done, 1);

        // The gun's line, grip to muzzle point, runs through the player.
        const ve::Vec2 grip = enemy->getGunGripWorldPosition();
        const ve::Vec2 along = enemy->getGunMuzzleWorldPosition() - grip;
        const ve::Vec2 wanted = c.target - grip;
        const float cross = along.x * wanted.y - along.y * wanted.x;
        const float dot = along.x * wanted.x + along.y * wanted.y;
        // atan2 of cross and dot gives the signed angle between the two directions, and 57.29578
        // turns radians into degrees. The cross product alone would also be zero for a gun
        // pointing straight away from the player; here that gives 180 degrees and fails.
        EXPECT_NEAR(std::atan2(cross, dot) * 57.29578f, 0, 0.5f)
            << (c.mirrored ? "mirrored" : "plain") << " enemy aiming at (" << c.target.x << ", " << c.target.y << ")";
        enemy->removeFromParent();
    }
}
