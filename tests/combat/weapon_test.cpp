// The gun in hand (hold geometry, muzzle point, kick-back, gun classes) and
// the aiming sweep.
#include <cmath>

#include "combat/AimSweep.h"
#include "combat_fixture.h"

using namespace combat_test;

TEST_F(CombatTest, MuzzlePointSitsAboveTheGripByTheGripsDepth) {
    struct Case {
        int gun;
        float grip_y;  // anchor y of the hold table
    };
    for (const Case& c : {Case{63, 0.42f}, Case{1, 0.15f}, Case{41, 0.45f}}) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Player* player = makePlayer(SHOP_ITEM(c.gun));
        Weapon* gun = player->weapon;
        const ve::Size picture = gun->getContentSize();
        // Without a loaded picture the height would be 0 and the divisions below meaningless, so
        // the case stops here.
        ASSERT_GT(picture.height, 0);
        EXPECT_NEAR(gun->muzzle_point->getPositionY() / picture.height, 1 - c.grip_y, 1e-5f);
        EXPECT_NEAR(gun->muzzle_point->getPositionX(), gun->getAnchorPointInPoints().x, 1e-4f) << "straight above";
        // At rest the muzzle lies level with and in front of the grip.
        const ve::Vec2 grip = player->getGunGripWorldPosition();
        const ve::Vec2 muzzle = player->getGunMuzzleWorldPosition();
        EXPECT_NEAR(muzzle.y, grip.y, 1e-3f);
        // The grip sits at grip_y of the picture's height and the muzzle at 1 - grip_y, so they
        // are 1 - 2 x grip_y apart: 0.16 of the height for gun 63 and 0.7 for gun 1. Turned by 90
        // degrees, that distance lies entirely along x.
        EXPECT_NEAR(muzzle.x - grip.x, (1 - 2 * c.grip_y) * picture.height * gun->getScale(), 1e-3f);
        player->removeFromParent();
    }
}

TEST_F(CombatTest, GunsAreHeldAtTheirTableHeightAndGrip) {
    struct Case {
        int gun;
        float height;
        ve::Vec2 anchor;
    };
    for (const Case& c : {Case{63, 1.35f, {0.43f, 0.42f}}, Case{72, 0.4f, {0.43f, 0.4f}}, Case{26, 1.8f, {0.165f, 0.315f}},
                          Case{1, 0.865f, {0.2f, 0.15f}}}) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Player* player = makePlayer(SHOP_ITEM(c.gun));
        Weapon* gun = player->weapon;
        // Table heights are fractions of the figure's height, which makePlayer() sets to 48: gun
        // 63 is 1.35 x 48 = 64.8 points long, gun 72 only 19.2.
        EXPECT_NEAR(gun->getContentSize().height * gun->getScale(), c.height * 48, 1e-3f);
        EXPECT_EQ(gun->getAnchorPoint(), c.anchor);
        EXPECT_EQ(gun->getPosition(), ve::Vec2(18, 24)) << "at the figure's centre";
        // The picture points straight up, so 90 degrees clockwise makes the gun level and facing
        // right.
        EXPECT_FLOAT_EQ(gun->getRotation(), 90);
        EXPECT_EQ(gun->getOpacity(), 0) << "only gun_sprite is seen";
        EXPECT_EQ(gun->figures.item, c.gun);
        player->removeFromParent();
    }
    // An id like 10001 gets the default hold instead of failing. Its height of 0 is what tells it
    // from the held guns above.
    const WeaponHold none = Weapon::get_hold(SHOP_ITEM(10001));
    EXPECT_FALSE(none.has_flash_x);
    EXPECT_EQ(none.height, 0);
    EXPECT_EQ(none.anchor, ve::Vec2(0.5f, 0));
}

TEST(WeaponClasses, SpaceAndPostApocalypticRanges) {
    struct Case {
        int gun;
        bool space, post_apocalyptic;
    };
    // The cases sit on both sides of each edge: space guns run from 28 to 36 and post-apocalyptic
    // ones from 37 to 45, with no overlap. Neither -1 nor an id far above the range belongs to a
    // class.
    const Case cases[] = {{27, false, false}, {28, true, false}, {36, true, false}, {37, false, true},
                          {45, false, true},  {46, false, false}, {-1, false, false}, {10030, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Weapon::is_space_gun(SHOP_ITEM(c.gun)), c.space) << c.gun;
        EXPECT_EQ(Weapon::is_post_apocaliptyc_gun(SHOP_ITEM(c.gun)), c.post_apocalyptic) << c.gun;
    }
}

TEST_F(CombatTest, KickBackRestartsFromTheFullOffset) {
    Player* player = makePlayer(SHOP_ITEM(1));  // recoil 1 gun width, −30 degrees
    Weapon* gun = player->weapon;
    const ve::Size size = gun->getContentSize();
    const ve::Vec2 home(size.width / 2, size.height / 2);
    // The offset runs down the picture's own y axis. With the gun held at 90 degrees that is
    // backwards, away from the muzzle.
    const ve::Vec2 kicked(home.x, home.y - size.width * gun->figures.recoil_distance);
    gun->shootEffect();
    EXPECT_EQ(gun->gun_sprite->getPosition(), kicked);
    EXPECT_FLOAT_EQ(gun->gun_sprite->getRotation(), -30);
    step(6);
    EXPECT_GT(gun->gun_sprite->getPositionY(), kicked.y) << "on its way back";
    gun->shootEffect();
    EXPECT_EQ(gun->gun_sprite->getPosition(), kicked) << "a second shot starts from the full offset";
    // A second action left running under this tag would move the sprite along with the first, so
    // the new kick-back must replace the old one.
    EXPECT_EQ(gun->gun_sprite->getNumberOfRunningActionsByTag(Weapon::kKickBackTag), 1u);
    step(16);
    EXPECT_NEAR(gun->gun_sprite->getPositionY(), home.y, 1e-3f);
    EXPECT_NEAR(gun->gun_sprite->getRotation(), 0, 1e-3f);
}

// ---- the sweep ----

namespace {

// State of one sweep, carried from frame to frame. AimSweep::step() returns the new angle and
// updates down and time through its arguments. Smaller angles point higher, so down = true means
// the angle is falling and the gun lifting.
struct Sweep {
    float rotation = 90;
    bool down = true;
    float time = 0;
    float h, g;
    explicit Sweep(int gun) {
        const gun_handling handling = Shop::get_gun_handling(SHOP_ITEM(gun));
        h = handling.sweep_h;
        g = handling.sweep_g;
    }
    float frame(bool aiming = true) { return rotation = AimSweep::step(rotation, aiming, down, time, h, g); }
};

} // namespace

TEST(AimSweep, FramesToFullLiftingSpeed) {
    struct Case {
        int gun;
        int frames;  // the first frame that lifts by h
        float h;
    };
    for (const Case& c : {Case{26, 34, 1.0f}, Case{7, 9, 1.5f}, Case{2, 17, 1.0f}}) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Sweep sweep(c.gun);
        EXPECT_FLOAT_EQ(sweep.h, c.h);
        float previous = sweep.rotation;
        int full = 0;
        // Stops at the first frame with full lift. If that never comes within 40 frames, full
        // stays 0 and the comparison after the loop fails.
        for (int f = 1; f <= 40 && !full; ++f) {
            const float lift = previous - sweep.frame();
            previous = sweep.rotation;
            if (f == 1) {
                EXPECT_NEAR(lift, sweep.h * sweep.g, 1e-5f) << "the first frame lifts by h × g";
            }
            // Neighbouring floats near 90 are about 7.6e-6 apart, so a difference of two angles
            // can miss h by that much; the tolerance lies just above it.
            if (std::fabs(lift - sweep.h) < 1e-5f) full = f;
            else EXPECT_LT(lift, sweep.h) << "frame " << f;
        }
        EXPECT_EQ(full, c.frames);
    }
}

TEST(AimSweep, TurnsBelowThirtyAndPastNinety) {
    Sweep sweep(7);
    int frames = 0;
    // The frame limit only keeps a sweep that never turns from hanging the test.
    while (sweep.rotation >= 30 && frames < 200) {
        sweep.frame();
        ++frames;
    }
    EXPECT_FALSE(sweep.down) << "turned to lowering below 30";
    const float low = sweep.rotation;
    EXPECT_FLOAT_EQ(sweep.frame(), low + 1) << "lowers by one degree a frame";
    EXPECT_FLOAT_EQ(sweep.time, 0);
    while (sweep.rotation <= 90 && frames < 400) {
        sweep.frame();
        ++frames;
    }
    EXPECT_TRUE(sweep.down) << "lifts again past 90";
    // The angle is saved first because frame() overwrites rotation and C++ does not fix which
    // operand of the subtraction is evaluated first.
    const float high = sweep.rotation;
    EXPECT_NEAR(high - sweep.frame(), sweep.h * sweep.g, 1e-5f) << "and starts slowly again";
}

TEST(AimSweep, StartingUpwardsFirstDropsToNinetyOne) {
    Sweep sweep(26);
    sweep.down = false;
    // The step adds one degree before it checks the limit: 90 becomes 91, which is past 90, so the
    // direction flips within the same frame.
    EXPECT_FLOAT_EQ(sweep.frame(), 91);
    EXPECT_TRUE(sweep.down);
    EXPECT_LT(sweep.frame(), 91);
}

TEST(AimSweep, HoldsWhileNotAiming) {
    Sweep sweep(26);
    sweep.rotation = 60;
    sweep.time = 0.5f;
    // Neither the angle nor the elapsed time moves, so aiming again resumes at the speed already
    // reached.
    EXPECT_FLOAT_EQ(sweep.frame(false), 60);
    EXPECT_FLOAT_EQ(sweep.time, 0.5f);
}
