// One turn through the frame loop: the tap that pulls the trigger, the taps
// that are refused, the perfect-aim report, the guns with a tap of their own,
// and the enemy's answer to a trigger whose shots all missed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/Texture2D.h"
#include "loop_fixture.h"

namespace loop_test {
namespace {

// Converts through the layer and not through the shot's parent, because a retired shot has no
// parent any more. Half the shot's box is the margin, so the whole picture must have left the
// screen.
bool beyondScreen(Gameplayb2d* layer, Shot* shot) {
    const ve::Vec2 w = layer->convertToWorldSpace(shot->getPosition());
    const ve::Size box = shot->getBoundingBox().size;
    const ve::Size screen = layer->getContentSize();
    return w.x < -box.width / 2 || w.x > screen.width + box.width / 2 || w.y < -box.height / 2 ||
           w.y > screen.height + box.height / 2;
}

using Turn = LoopTest;

TEST_F(Turn, ThreeBulletsThatAllLeaveTheScreenAreAnsweredOnceAFifthOfASecondAfterTheLast) {
    prepareRun(SHOP_ITEM(2));  // three bullets a pull
    startAndArrive();
    aimAtHead(20);  // well over the enemy's head
    ASSERT_TRUE(tap());
    EXPECT_EQ(layer->shots_pending, 3);

    // Bullets leave the gun one after another and are dropped from the layer's list when retired,
    // so they are gathered frame by frame. The references keep them readable after that.
    std::vector<ve::RefPtr<Shot>> shots;
    std::set<Shot*> enemyShots;
    // Minus one stands for not yet; frames count from 1, so it cannot be mistaken for a real one.
    int lastLeft = -1, answered = -1, rises = 0;
    bool wasSet = false;
    for (int frame = 1; frame <= 240; ++frame) {
        director()->step(kFrame);
        for (const auto& shot : layer->player_shots)
            if (std::none_of(shots.begin(), shots.end(), [&](const auto& s) { return s.get() == shot.get(); }))
                shots.push_back(shot);
        for (const auto& shot : layer->enemy_shots) enemyShots.insert(shot.get());
        // The first frame in which no shot of the trigger is outstanding. The count starts at 3
        // with the tap, so it cannot reach zero before the third bullet is settled.
        if (lastLeft < 0 && !shots.empty() && layer->shots_pending == 0) lastLeft = frame;
        // Counts only the change from unset to set, so a flag that stays up for several frames is
        // still one answer.
        if (layer->return_fire && !wasSet) {
            ++rises;
            if (answered < 0) answered = frame;
        }
        wasSet = layer->return_fire;
    }

    ASSERT_EQ(shots.size(), 3u);
    for (const auto& shot : shots) {
        EXPECT_FALSE(shot->getColided_object());
        EXPECT_TRUE(beyondScreen(layer, shot.get())) << "retired only once off the screen";
        EXPECT_EQ(shot->getParent(), nullptr) << "retired shots leave the layer";
    }
    ASSERT_GT(lastLeft, 0);
    // At 60 frames a second, 0.2 s is 12 frames.
    EXPECT_EQ(answered - lastLeft, 12) << "0.2 s of frames after the third bullet left";
    EXPECT_EQ(rises, 1) << "return fire is due once per missed trigger";
    EXPECT_EQ(enemyShots.size(), 1u) << "the enemy answers with one pull of its gun";
}

TEST_F(Turn, HitTriggerIsNeverAnswered) {
    prepareRun(SHOP_ITEM(1));
    startAndArrive();
    Enemy* enemy = facing();
    aimAtHead(0);
    ASSERT_TRUE(tap());
    ASSERT_GE(framesUntil([&] { return enemy->killed; }, 120), 0) << "the bullet should reach the head";
    // An answer to a miss is due after 12 frames, so 90 leave ample time for a wrong one to show.
    for (int i = 0; i < 90; ++i) {
        director()->step(kFrame);
        ASSERT_FALSE(layer->return_fire) << "frame " << i;
    }
    EXPECT_TRUE(layer->enemy_shots.empty());
}

TEST_F(Turn, HeadShotsOnABossCountOncePerTriggerAndAHeadlessTriggerEndsTheStreak) {
    prepareRun(SHOP_ITEM(1));
    const ve::Size s = layer->getContentSize();
    // Two bullets of one trigger in a boss fight, both retired by hits.
    auto trigger = [&](bool firstHead, bool secondHead) {
        // Does by hand what a tap does for a turn: clears the hit flags and sets the number of
        // shots outstanding. Calling shoot directly leaves that count alone, so it must match the
        // two bullets fired below.
        layer->boss_fight = true;
        layer->shot_hit = layer->boss_head_hit = layer->boss_head_counted = false;
        layer->shots_pending = 2;
        for (bool head : {firstHead, secondHead}) {
            layer->shoot(player(), {s.width * 0.5f, s.height * 0.5f}, {s.width * 0.5f, s.height});
            Shot* shot = layer->player_shots.back().get();
            shot->setColided_object(true);
            shot->setHit_head(head);
            // Marked as already having hit, so the single step below retires both bullets in the
            // same frame.
            shot->setMust_be_deleted(true);
        }
        director()->step(kFrame);
    };
    layer->headshot_streak = 3;
    // The streak goes from 3 to 4 and not to 5, since boss_head_counted keeps the second head shot
    // from counting again.
    trigger(true, true);
    EXPECT_TRUE(layer->shot_hit);
    EXPECT_TRUE(layer->boss_head_hit);
    EXPECT_TRUE(layer->boss_head_counted);
    EXPECT_EQ(layer->headshot_streak, 4) << "one count for the trigger";
    EXPECT_EQ(layer->shots_pending, 0);

    // The first bullet misses the head, yet the streak goes from 4 to 5. Had that bullet ended it
    // at once, the second would have left it at 1, so the verdict has to wait for the last bullet.
    trigger(false, true);
    EXPECT_EQ(layer->headshot_streak, 5) << "any head shot of the trigger counts";

    trigger(false, false);
    EXPECT_FALSE(layer->boss_head_hit);
    EXPECT_EQ(layer->headshot_streak, 0) << "a trigger without a head shot ends the streak";
    frames(30);
    EXPECT_FALSE(layer->return_fire) << "the bullets hit";

    // Outside a boss fight the loop leaves the streak to the kills.
    layer->boss_fight = false;
    // A value other than zero, so that both a wrong count, giving 3, and a wrong reset, giving 0,
    // would show.
    layer->headshot_streak = 2;
    layer->shots_pending = 1;
    layer->shoot(player(), {s.width * 0.5f, s.height * 0.5f}, {s.width * 0.5f, s.height});
    layer->player_shots.back()->setHit_head(true);
    layer->player_shots.back()->setMust_be_deleted(true);
    director()->step(kFrame);
    EXPECT_EQ(layer->headshot_streak, 2);
}

TEST_F(Turn, OneTriggerPullPerTurn) {
    prepareRun(SHOP_ITEM(2));
    // Started without waiting for the arrival, because the first part needs the player still
    // climbing.
    layer->gameplay_start();
    ASSERT_TRUE(layer->moving);

    // While the player climbs, taps are consumed and change nothing.
    frames(5);
    EXPECT_TRUE(tap());
    frames(2);
    EXPECT_TRUE(layer->player_shots.empty());
    EXPECT_EQ(layer->shots_pending, 0);
    EXPECT_FALSE(layer->firing);
    EXPECT_TRUE(layer->moving);

    ASSERT_GE(framesUntil([&] { return !layer->moving && enemyStands(); }, 240), 0);
    aimAtHead(20);
    ASSERT_TRUE(tap());
    // A burst's first bullet leaves at the next frame; a second tap before it
    // must not pull again.
    EXPECT_TRUE(tap());
    // Collects every bullet ever listed, since no single frame need hold all three.
    std::set<Shot*> seen;
    for (int i = 0; i < 120; ++i) {
        if (i == 3) {
            EXPECT_TRUE(tap());  // nor while the bullets fly
        }
        director()->step(kFrame);
        for (const auto& shot : layer->player_shots) seen.insert(shot.get());
        if (i < 3) {
            // The count is set in full when the trigger is pulled, not raised as bullets leave, so
            // it reads 3 before the burst is complete. A second pull would have changed it.
            EXPECT_EQ(layer->shots_pending, 3);
        }
    }
    EXPECT_EQ(seen.size(), 3u) << "one pull of three bullets";

    // After the run has ended, taps change nothing either.
    layer->gameover();
    // With the other two reasons for refusing a tap cleared, only the end of the run is left to
    // refuse this one.
    layer->firing = layer->moving = false;
    EXPECT_TRUE(tap());
    frames(2);
    EXPECT_TRUE(layer->player_shots.empty());
}

TEST_F(Turn, PerfectAimIsReportedWithinTwoDegreesOfTheHead) {
    struct Case {
        float offset;  // degrees between muzzle and head bearings
        bool perfect;
    };
    // Offsets on both sides of the head and of the limit: 1.5 either way is inside the two
    // degrees, 2.5 and -3 are outside.
    const Case cases[] = {{0, true}, {1.5f, true}, {-1.5f, true}, {2.5f, false}, {-3, false}, {20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        newLayer();
        prepareRun(SHOP_ITEM(1));
        startAndArrive();
        aimAtHead(c.offset);
        // Checks the aiming helper itself before its result is relied on. The gap carries no sign,
        // so it is compared with the absolute offset.
        EXPECT_NEAR(bearingGap(muzzleBearing(), headBearing()), std::fabs(c.offset), 0.05f);
        ASSERT_TRUE(tap());
        EXPECT_EQ(host.perfect_starts, c.perfect ? 1 : 0);
        EXPECT_EQ(layer->boss_fight, false);
    }
}

TEST_F(Turn, TapClearsTheTurnsHitFlagsAndStopsTheSweepWhenThePullIsDealtWith) {
    prepareRun(SHOP_ITEM(1));
    startAndArrive();
    // Everything is set to the opposite of what the tap should leave, so that each reset can be
    // seen.
    layer->shot_hit = layer->boss_head_hit = layer->boss_head_counted = layer->boss_fight = true;
    layer->sweep_time = 0.5f;
    ASSERT_TRUE(layer->aiming);
    ASSERT_TRUE(tap());
    EXPECT_FALSE(layer->shot_hit);
    EXPECT_FALSE(layer->boss_head_hit);
    EXPECT_FALSE(layer->boss_head_counted);
    EXPECT_FALSE(layer->boss_fight) << "an ordinary enemy is faced";
    EXPECT_EQ(layer->shots_pending, 1);
    // A single gun's pull is dealt with at once: the sweep and the aim display stop.
    EXPECT_FALSE(layer->aiming);
    EXPECT_FALSE(player()->aim_shown);
    EXPECT_EQ(layer->sweep_time, 0);
    // A single gun's bullet is out as soon as the tap returns, while a burst's first one waits for
    // the next frame.
    EXPECT_EQ(layer->player_shots.size(), 1u);
}

TEST_F(Turn, SpinningGunSpoolsUpBeforeItsBullets) {
    prepareRun(SHOP_ITEM(60));
    startAndArrive();
    aimAtHead(25);
    layer->aiming = true;
    // Starts above zero so that the reset at the tap is visible.
    layer->sweep_time = 0.3f;
    ASSERT_TRUE(tap());
    EXPECT_TRUE(layer->firing) << "the turn is taken at the spool-up";
    EXPECT_FALSE(layer->aiming);
    EXPECT_EQ(layer->sweep_time, 0);
    EXPECT_EQ(layer->shots_pending, Shop::get_gun_bullets_shot(SHOP_ITEM(60)));

    // The spin picture is a child of the gun and is known by its texture path. It is looked up
    // again each time, so a null answer later means that it has gone.
    auto spinSprite = [&]() -> ve::Sprite* {
        for (ve::Node* child : gun()->getChildren()) {
            auto* sprite = dynamic_cast<ve::Sprite*>(child);
            if (sprite && sprite->getTexture() && sprite->getTexture()->getPath().find("gun_63_spin") != std::string::npos)
                return sprite;
        }
        return nullptr;
    };
    ve::Sprite* spin = spinSprite();
    ASSERT_NE(spin, nullptr);
    EXPECT_NEAR(spin->getBoundingBox().size.width, gun()->getContentSize().width, 0.01f);
    EXPECT_TRUE(tap()) << "a tap while it spools is consumed";

    // 0.65 s is 39 frames: after 38 no bullet may be out, and after 41 at least one must be.
    frames(38);
    EXPECT_TRUE(layer->player_shots.empty()) << "no bullet before 0.65 s";
    frames(3);
    EXPECT_FALSE(layer->player_shots.empty());
    frames(40);
    EXPECT_EQ(spinSprite(), nullptr) << "the spin picture has faded and gone";
}

TEST_F(Turn, LauncherSwapsItsPictureForHalfASecond) {
    prepareRun(SHOP_ITEM(71));
    startAndArrive();
    aimAtHead(25);
    // The same sprite is kept and only its texture changes, so this pointer serves for the whole
    // test.
    ve::Sprite* picture = gun()->gun_sprite;
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(tap());
    EXPECT_NE(picture->getTexture()->getPath().find("guns/gun_74_skin.png"), std::string::npos);
    // Half a second is 30 frames, so the swap is checked on both sides of it, after 29 and after
    // 31. The two names cannot be confused, as gun_74.png with its dot is not part of
    // gun_74_skin.png.
    frames(29);
    EXPECT_NE(picture->getTexture()->getPath().find("guns/gun_74_skin.png"), std::string::npos);
    frames(2);
    EXPECT_NE(picture->getTexture()->getPath().find("guns/gun_74.png"), std::string::npos);
}

TEST_F(Turn, GrenadeCountsAsOneMoreShotOfTheTrigger) {
    prepareRun(SHOP_ITEM(72));
    startAndArrive();
    aimAtHead(25);
    ASSERT_TRUE(tap());
    // The extra one is there right after the tap, so the trigger is not settled until the grenade
    // has been accounted for as well.
    EXPECT_EQ(layer->shots_pending, Shop::get_gun_bullets_shot(SHOP_ITEM(72)) + 1);
}

} // namespace
} // namespace loop_test
