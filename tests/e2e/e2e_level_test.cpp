// The first level from the first tap to the next level's scene, played by the
// bot aiming at heads.
#include "e2e/e2e_fixture.h"

namespace e2e {
namespace {

TEST_F(RunTest, TheBotCompletesTheFirstLevel) {
    launch();
    ve::RefPtr<GameScene> first(run());
    ve::RefPtr<Gameplayb2d> layer(gameplay());
    ASSERT_EQ(layer->kills_required, 4);
    // The level's close must store a new requirement for the next level; a
    // stand-in value shows whether it did (the run has read its own already).
    SPUserDefault::getInstance()->setIntegerForKey("current_level_requarement", 99);

    int bossHp = 0, killsBeforeBoss = -1;
    const bool completed = until(
        [&] {
            for (const auto& enemy : layer->enemies) {
                if (bossHp == 0 && Enemy::is_boss(enemy->enemy_type) && enemy->in_play) {
                    bossHp = enemy->getHp();
                    killsBeforeBoss = layer->kills;
                }
            }
            return first->reported(GameplayReport::level_completed) > 0;
        },
        kLevelFrames);
    ASSERT_TRUE(completed) << "level not completed; kills " << layer->kills << ", game over " << layer->game_over;

    EXPECT_EQ(killsBeforeBoss, 4) << "the boss walks in after the level's four kills";
    EXPECT_EQ(bossHp, 10);
    EXPECT_EQ(layer->kills, 5);
    EXPECT_EQ(first->reported(GameplayReport::update_level_bar), 5);
    EXPECT_EQ(first->reported(GameplayReport::enable_boss_hearts_bar), 1);
    EXPECT_EQ(first->reported(GameplayReport::did_shoot_last_enemy), 1);
    EXPECT_EQ(first->reported(GameplayReport::gameover), 0);
    EXPECT_EQ(storedInt("level_reached"), 1);
    EXPECT_EQ(storedInt("current_level_requarement"), 4);

    // The next level goes on in a fresh scene with the score carried over,
    // and the completed level is reported once only.
    bot.settings().start_runs = false;
    frames(3 * kFramesPerSecond);
    EXPECT_EQ(first->reported(GameplayReport::level_completed), 1);
    ASSERT_NE(run(), first.get());
    EXPECT_EQ(run()->tally().levels_completed, 1);
    EXPECT_EQ(run()->tally().kills, 5);
    EXPECT_EQ(run()->gameplay()->getScore(), layer->getScore());
    EXPECT_GT(layer->getScore(), 0);
    EXPECT_EQ(run()->gameplay()->kills_required, 4);
    EXPECT_FALSE(run()->started());
    EXPECT_TRUE(onMenu(run()));
}

// The bot's aim is where its bullets go: heads (all but a graze) when it aims
// at heads, never a head when it aims at bodies, and no trigger wasted, over
// the level's four ordinary enemies.
TEST_F(RunTest, TheBotsAimDecidesWhereItsBulletsStrike) {
    struct Case {
        BotShot aim;
        int fewestHeadShots, mostHeadShots;
    };
    for (const Case c : {Case{BotShot::Head, 3, 4}, Case{BotShot::Body, 0, 0}}) {
        SCOPED_TRACE(c.aim == BotShot::Head ? "aiming at heads" : "aiming at bodies");
        bot.settings().aim = c.aim;
        const int triggersBefore = bot.triggers();
        launch();
        ASSERT_TRUE(until([&] { return gameplay()->kills == 4 || gameplay()->game_over; }, kLevelFrames));
        EXPECT_EQ(gameplay()->kills, 4);
        EXPECT_EQ(bot.triggers() - triggersBefore, 4) << "one trigger, one kill";
        EXPECT_EQ(run()->tally().hits, 4);
        EXPECT_GE(run()->tally().head_shots, c.fewestHeadShots);
        EXPECT_LE(run()->tally().head_shots, c.mostHeadShots);
        shutDown();
    }
}

} // namespace
} // namespace e2e
