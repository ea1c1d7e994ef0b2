// The trigger pull: when each bullet leaves, at which angle, what the pull
// plays and throws, and what stopping the figure cancels.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "combat/Enemy.h"
#include "combat_fixture.h"
#include "engine/scene/Sprite.h"
#include "engine/render/TextureCache.h"

using namespace combat_test;

namespace {

// Children of `parent` drawn with `picture`.
int countPictures(ve::Node* parent, const std::string& picture) {
    // Pointer comparison works because asking the cache for the same picture again yields the
    // texture its sprites already use. Only direct children are looked at.
    ve::Texture2D* texture = ve::TextureCache::getInstance()->addImage(picture);
    int n = 0;
    for (ve::Node* child : parent->getChildren())
        if (auto* sprite = dynamic_cast<ve::Sprite*>(child); sprite && sprite->getTexture() == texture) ++n;
    return n;
}

} // namespace

TEST_F(CombatTest, BurstBulletsLeaveAtTheirIntervalWithinTheSpread) {
    // Gun 2: three bullets 0.085 s apart, spread range [2, 6], floor 0, true bullet [0, 2].
    Player* player = makePlayer(SHOP_ITEM(2));
    int pulls_with_close_bullet = 0, bullets_beyond_true_spread = 0, left = 0, right = 0;
    const int kPulls = 200;
    for (int p = 0; p < kPulls; ++p) {
        // Clearing the requests lets the indices 0 to 2 below refer to this pull alone.
        delegate.requests.clear();
        // A turn back to rest left over from the last pull would move the gun away from the angle
        // set next, so the gun's actions are stopped first.
        player->weapon->stopAllActions();
        player->weapon->setRotation(70.6f);  // the pull truncates to a whole 70
        bool fired = false;
        pull(player, [&] { fired = true; });
        EXPECT_TRUE(fired) << "a burst reports the pull dealt with at once";
        EXPECT_TRUE(delegate.requests.empty()) << "the first bullet leaves at the next frame, not in the pull";
        // Twelve frames at sixty a second are 0.2 s, enough for the third bullet, which is due at
        // 2 * 0.085 = 0.17 s.
        step(12);
        ASSERT_EQ(delegate.requests.size(), 3u);
        bool close = false;
        for (std::size_t i = 0; i < 3; ++i) {
            const FireRequest& r = delegate.requests[i];
            // Bullet 1 is due at 0.085 s. Frame 5 falls at 0.083 s and is too early, so the bullet
            // is expected in frame 6, at 0.1 s.
            const float due = static_cast<float>(i) * 0.085f;
            // Arrives in the first frame at or after its time.
            EXPECT_GE(r.frame * kFrame, due - 1e-4f) << "bullet " << i;
            EXPECT_LT(r.frame * kFrame, due + kFrame + 1e-4f) << "bullet " << i;
            // The deviation is measured from 70, not from the 70.6 that was set, because the pull
            // drops the fraction before it adds the spread.
            const float d = rotationOf(r) - 70;
            EXPECT_LE(std::fabs(d), 6.01f) << "bullet " << i << " of pull " << p;
            EXPECT_NEAR(d, std::round(d), 0.01f) << "spread is whole degrees";
            close = close || std::fabs(d) <= 2.01f;
            bullets_beyond_true_spread += std::fabs(d) > 2.01f;
            (d < 0 ? left : right) += d != 0;
        }
        // Counted once per pull, however many of its bullets were close, so the total can be
        // compared with kPulls.
        pulls_with_close_bullet += close;
        // Let the gun come back to rest before the next pull.
        step(30);
    }
    EXPECT_EQ(pulls_with_close_bullet, kPulls) << "one bullet of every burst flies within 2 degrees";
    // The spread is random, so these bounds are loose: of 600 bullets more than 100 must fly wide,
    // and more than 50 must go to each side. The close-bullet rule above is exact, because it has
    // to hold for every burst.
    EXPECT_GT(bullets_beyond_true_spread, kPulls / 2) << "the other bullets scatter";
    EXPECT_GT(left, kPulls / 4);
    EXPECT_GT(right, kPulls / 4);
}

TEST_F(CombatTest, BurstOfAGunWithoutSpreadFliesStraight) {
    Player* player = makePlayer(SHOP_ITEM(20));  // four bullets, spread all zero
    // 55.9 tells truncation from rounding: the bullets must fly at 55, where rounding would give
    // 56.
    player->weapon->setRotation(55.9f);
    pull(player);
    step(40);
    ASSERT_EQ(delegate.requests.size(), 4u);
    for (const FireRequest& r : delegate.requests) EXPECT_NEAR(rotationOf(r), 55, 1e-3f);
}

TEST_F(CombatTest, GunReturnsToRestAfterTheSettleDelay) {
    Player* player = makePlayer(SHOP_ITEM(2));
    player->weapon->setRotation(50);
    pull(player);
    // 23 frames are 0.383 s, just short of the 0.4 s delay; the 24th reaches it.
    step(23);
    EXPECT_FLOAT_EQ(player->weapon->getRotation(), 50) << "still aimed before 0.4 s";
    step(1);
    // Two more frames give the turn time to move the gun visibly off 50.
    step(2);
    EXPECT_GT(player->weapon->getRotation(), 50) << "turning back once 0.4 s have passed";
    step(20);
    EXPECT_FLOAT_EQ(player->weapon->getRotation(), 90);
    // The count must read zero again once the gun rests, so that the next pull starts afresh.
    EXPECT_EQ(player->shells_ejected, 0);
}

TEST_F(CombatTest, EachFireModeAsksForItsKindOfShot) {
    struct Case {
        int gun;
        std::size_t ordinary, special;
        bool during_pull;  // the request is made inside the pull itself
    };
    const Case cases[] = {
        {1, 1, 0, true},    // single
        {28, 0, 1, true},   // special weapon
        {72, 0, 1, true},   // special weapon
        {8, 4, 0, false},   // shotgun pellets
        {60, 10, 0, false}, // ten bullets 0.045 s apart, outlasting the settle delay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Player* player = makePlayer(SHOP_ITEM(c.gun));
        delegate.requests.clear();
        // Frame 0 is the pull itself, so -1 can only mean that the callback did not run.
        int fired_at = -1;
        pull(player, [&] { fired_at = frame; });
        EXPECT_EQ(fired_at, 0);
        EXPECT_EQ(!delegate.requests.empty(), c.during_pull);
        // One second covers the longest burst here: gun 60's tenth bullet is due at 9 * 0.045 =
        // 0.405 s.
        step(60);
        std::size_t ordinary = 0, special = 0;
        for (const FireRequest& r : delegate.requests) {
            EXPECT_EQ(r.shooter, player);
            // An ordinary bullet carries SHOP_ITEM_NONE; a special shot names the gun that fired
            // it.
            if (r.special == SHOP_ITEM_NONE) {
                ++ordinary;
            } else {
                ++special;
                EXPECT_EQ(r.special, c.gun);
            }
        }
        EXPECT_EQ(ordinary, c.ordinary);
        EXPECT_EQ(special, c.special);
        // The layer is shared by all cases, so each player leaves it before the next one is made.
        player->removeFromParent();
    }
}

TEST_F(CombatTest, LateBulletsOfALongBurstKeepTheirOwnAngles) {
    // Gun 60's last bullets leave after the gun started back to rest at 0.4 s.
    Player* player = makePlayer(SHOP_ITEM(60));
    // The limits are read from the shop's table, so the test follows a change to the gun's spread
    // or settle delay.
    const gun_handling handling = Shop::get_gun_handling(SHOP_ITEM(60));
    player->weapon->setRotation(40);
    pull(player);
    step(40);
    ASSERT_EQ(delegate.requests.size(), 10u);
    for (const FireRequest& r : delegate.requests)
        EXPECT_LE(std::fabs(rotationOf(r) - 40), handling.spread_range_max + 0.01f) << "frame " << r.frame;
    // Makes sure the case really occurred: the last bullet is due at 0.405 s and the gun settles
    // at 0.4 s. If it left earlier, the angle checks above would say nothing about a gun that is
    // already turning back.
    EXPECT_GT(delegate.requests.back().frame * kFrame, handling.settle);
}

TEST_F(CombatTest, StoppingTheFigureCancelsTheRestOfABurst) {
    struct Case {
        const char* how;
        bool kill_player;  // through the player's death, else stopping the figure's actions
    };
    for (const Case& c : {Case{"player killed", true}, Case{"actions stopped", false}}) {
        SCOPED_TRACE(c.how);
        Player* player = makePlayer(SHOP_ITEM(60));
        player->aim_shown = true;
        delegate.requests.clear();
        player->weapon->setRotation(45);
        pull(player);
        // Eight frames are 0.133 s, and bullet 3 is due at 0.135 s, so the stop falls just before
        // it.
        step(8);  // bullets 0..2 are out (0, 0.045, 0.09 s)
        const std::size_t before = delegate.requests.size();
        // Both bounds are needed: the burst must have begun and must not be over, or there would
        // be nothing left to cancel.
        ASSERT_GT(before, 0u);
        ASSERT_LT(before, 10u);
        if (c.kill_player) {
            player->on_object_kill();
            EXPECT_FALSE(player->aim_shown);
        } else {
            // The remaining bullets are driven by the figure's own actions, not by the gun's, so
            // stopping these is enough to end the burst.
            player->stopAllActions();
        }
        step(60);
        EXPECT_EQ(delegate.requests.size(), before) << "no bullet after the stop";
        // The gun's angle is checked for the killed player alone; merely stopping the figure's
        // actions makes no promise about it here.
        if (c.kill_player) {
            EXPECT_FLOAT_EQ(player->weapon->getRotation(), 90) << "the killed player's gun rests";
        }
        player->removeFromParent();
    }
}

TEST_F(CombatTest, PullSoundAndShellsOfAShotgun) {
    // Gun 8 plays its sound once at the pull and throws one shell for four pellets.
    struct Case {
        int gun;
        int sounds_per_pull;  // played by the pull itself (the layer plays the rest)
        int shells_per_pull;
    };
    const Case cases[] = {{8, 1, 1}, {11, 1, 1}, {2, 0, 3}, {60, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Player* player = makePlayer(SHOP_ITEM(c.gun));
        // The second pull shows that whatever the first one counted has been reset, so a shotgun
        // again plays one sound and throws one shell.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("pull " + std::to_string(round + 1));
            // The count is compared with the one before the pull, so shells already in the layer
            // do not matter.
            const int shells_before = countPictures(layer, "emty_bullet_shell.png");
            velvo_test::forgetSounds();
            pull(player);
            // Builds the expected list as that many copies of the gun's sound; for a count of 0 it
            // is empty and the pull must be silent.
            const std::vector<std::string> pullSounds(c.sounds_per_pull, player->weapon->figures.shot_sound);
            EXPECT_EQ(velvo_test::soundsHeard(), pullSounds);
            // Half a second is past gun 60's last bullet at 0.405 s but within a shell's life of
            // 1.15 s, so every shell thrown is still there to be counted.
            step(30);
            EXPECT_EQ(countPictures(layer, "emty_bullet_shell.png") - shells_before, c.shells_per_pull);
            step(70);  // the gun has come to rest and the shells have flown away
        }
        player->removeFromParent();
    }
}

TEST_F(CombatTest, ShellsFlyOffTheNearerSideAndAreRemoved) {
    Player* player = makePlayer(SHOP_ITEM(2));
    struct Case {
        float x;
        bool rightwards;
    };
    // From x 400 the right side is nearer, from x 50 the left one.
    for (const Case& c : {Case{400, true}, Case{50, false}}) {
        player->setPosition(c.x, 400);
        player->shellEffect();
        ve::Sprite* shell = nullptr;
        // The shell is recognised as the layer's one child besides the player. The cast relies on
        // that, and so on the previous round's shell being gone, which the check at the end of the
        // loop confirms.
        for (ve::Node* child : layer->getChildren())
            if (child != player) shell = static_cast<ve::Sprite*>(child);
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->getColor(), Shop::get_gun_info(SHOP_ITEM(2)).shell_color);
        EXPECT_EQ(shell->getLocalZOrder(), player->getLocalZOrder() + 1);
        const float start = shell->getPositionX();
        step(30);
        EXPECT_EQ(shell->getPositionX() > start, c.rightwards) << "from x " << c.x;
        // Together with the 30 frames before, this makes 75 frames or 1.25 s, past the shell's
        // 1.15 s.
        step(45);
        EXPECT_EQ(layer->getChildrenCount(), 1u) << "the shell removed itself after 1.15 s";
    }
}

TEST_F(CombatTest, FlashGlowAndShellsByGunClass) {
    struct Case {
        int gun;
        bool flash_shown;
        bool shells;
        ve::Color3B glow;  // colour of the glow a shot leaves at the muzzle
        bool glow_shown;
    };
    const ve::Color3B kWarm(255, 214, 90);
    const Case cases[] = {
        {2, true, true, kWarm, true},
        {4, false, true, kWarm, true},  // the silenced pistol never flashes
        {29, false, false, Shop::get_gun_info(SHOP_ITEM(29)).bullet_color, true},  // space gun
        {32, false, false, Shop::get_gun_info(SHOP_ITEM(32)).bullet_color, true},  // space gun
        {40, true, true, ve::Color3B(0, 156, 255), true},  // post-apocalyptic
        {64, false, false, kWarm, false},  // launcher
        {67, true, false, kWarm, true},
    };
    // With this off, the pull throws no shells through the delegate, and the direct shellEffect
    // call below can be measured alone.
    delegate.throwShells = false;
    for (const Case& c : cases) {
        SCOPED_TRACE("gun " + std::to_string(c.gun));
        Player* player = makePlayer(SHOP_ITEM(c.gun));
        ASSERT_NE(player->muzzle_flash, nullptr);
        EXPECT_EQ(player->muzzle_flash->isVisible(), c.flash_shown);
        pull(player);
        step(1);  // a burst's first bullet
        const int glows = countPictures(player->weapon, "shoot_effects/big_glow.png");
        EXPECT_EQ(glows > 0, c.glow_shown);
        // Glows are found by their z order of 999. For a gun without one, such as 64, the loop
        // compares nothing and the picture count above is the real check.
        for (ve::Node* child : player->weapon->getChildren())
            if (child->getLocalZOrder() == 999) {
                EXPECT_EQ(child->getColor(), c.glow) << "glow colour";
            }
        // Taken right before the call, so the difference is exactly what shellEffect added: one
        // shell or none.
        const std::size_t children = layer->getChildrenCount();
        player->shellEffect();
        EXPECT_EQ(layer->getChildrenCount() - children, c.shells ? 1u : 0u);
        step(60);
        EXPECT_EQ(countPictures(player->weapon, "shoot_effects/big_glow.png"), 0) << "glows remove themselves";
        player->removeFromParent();
    }
}

TEST_F(CombatTest, TheFlashSwellsAndVanishesAtEachBullet) {
    Player* player = makePlayer(SHOP_ITEM(1));
    ve::Sprite* flash = player->muzzle_flash;
    // Before a shot the flash is hidden by its opacity, not by its visible flag, which tells
    // whether the gun flashes at all.
    EXPECT_EQ(flash->getOpacity(), 0);
    pull(player);
    // Three frames are 0.05 s, inside the flash's 0.08 s; four more reach 0.117 s, after its end.
    step(3);
    EXPECT_GT(flash->getOpacity(), 0);
    EXPECT_GT(flash->getScale(), 0);
    step(4);
    EXPECT_FLOAT_EQ(flash->getScale(), 0) << "gone at once after 0.08 s";
    EXPECT_EQ(flash->getOpacity(), 0);
}

TEST_F(CombatTest, AnEnemyFiresTheGunOfItsKind) {
    Enemy* enemy = Enemy::createWithSize(nullptr, ve::Size(36, 48), 1);
    enemy->setPosition(225, 600);
    enemy->delegate = &delegate;
    layer->addChild(enemy);
    // The enemy's type decides which gun it holds, so prepare has to come before the pull.
    enemy->prepare(ENEMY_TYPE(20014));  // the boss with gun 32
    // The mirroring sits on the figure and not on the gun, so the shot's end points must take the
    // parent's scale into account.
    enemy->setScaleX(-1);               // facing left, as on the flight above
    pull(enemy);
    step(30);
    ASSERT_FALSE(delegate.requests.empty());
    const FireRequest& r = delegate.requests.front();
    EXPECT_EQ(r.shooter, enemy);
    EXPECT_LT(r.to.x, r.from.x) << "a mirrored figure fires to the left";
}

TEST_F(CombatTest, ASeededRunSpreadsItsBurstsTheSameWay) {
    Player* player = makePlayer(SHOP_ITEM(7));  // four bullets, spread range [4, 8], floor 2
    auto run = [&] {
        // Each run seeds the generator anew, so both draw the same sequence of random numbers from
        // its start.
        ve::Random::seed(77);
        delegate.requests.clear();
        std::vector<float> angles;
        for (int p = 0; p < 5; ++p) {
            player->weapon->stopAllActions();
            player->weapon->setRotation(60);
            pull(player);
            // 45 frames are 0.75 s, which lets all four bullets leave before the next pull stops
            // the gun's actions.
            step(45);
        }
        for (const FireRequest& r : delegate.requests) angles.push_back(rotationOf(r));
        return angles;
    };
    const std::vector<float> first = run();
    // Five pulls of four bullets. The size is checked first because two empty lists would compare
    // equal as well.
    ASSERT_EQ(first.size(), 20u);
    // The floats are compared without tolerance: the same seed and the same steps must repeat the
    // same arithmetic exactly.
    EXPECT_EQ(run(), first);
}
