// One turn at a time: a miss and the return fire that answers it, the armour
// that saves the first one, the death that ends the run, the continue, and
// a boss that survives a body hit.
#include "e2e/e2e_fixture.h"
#include "gameplay/Gameplayb2d.h"

namespace e2e {
namespace {

constexpr int kReturnFireDelayFrames = 12;   // 0.2 s
constexpr int kPlayerFollowsFrames = 24;     // 0.4 s
constexpr int kTurnFrames = 20 * kFramesPerSecond;

bool climbing(const ve::Node* figure) { return figure->getNumberOfRunningActionsByTag(Gameplayb2d::kClimbActionTag) > 0; }

// The frame (counted by `frame`) on which each moment of a missed trigger
// was first seen.
struct MissTimeline {
    int lastShotRetired = -1;
    int returnFireDue = -1;
    int enemyFired = -1;
};

class Turns : public RunTest {
protected:
    // Frames until the bot's next trigger has been pulled.
    bool untilTriggers(int count) {
        return until([&] { return bot.triggers() >= count; }, kTurnFrames);
    }

    // From a trigger just pulled: the frames at which its last shot left,
    // the return fire became due and the enemy's bullets appeared, until
    // `done` or the limit.
    MissTimeline followMiss(const std::function<bool()>& done) {
        MissTimeline t;
        int frame = 0;
        until(
            [&] {
                Gameplayb2d* g = gameplay();
                if (t.lastShotRetired < 0 && g->shots_pending <= 0 && g->player_shots.empty()) t.lastShotRetired = frame;
                if (t.returnFireDue < 0 && g->return_fire) t.returnFireDue = frame;
                if (t.enemyFired < 0 && !g->enemy_shots.empty()) t.enemyFired = frame;
                ++frame;
                return done();
            },
            kTurnFrames);
        return t;
    }
};

TEST_F(Turns, AMissIsAnsweredByReturnFireThatCostsTheArmourAndTheTurnStartsAgain) {
    bot.setPlan({BotShot::Miss});
    launch();
    ASSERT_TRUE(untilTriggers(1));
    Gameplayb2d* g = gameplay();
    Enemy* enemy = facedEnemy();
    Stairs* flight = player()->stairs;
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(player()->armor) << "every run starts in armour";

    const MissTimeline t = followMiss([&] { return !player()->armor; });
    ASSERT_FALSE(player()->armor) << "the return fire never took the armour";
    ASSERT_GE(t.lastShotRetired, 0);
    EXPECT_EQ(t.returnFireDue - t.lastShotRetired, kReturnFireDelayFrames);
    EXPECT_GT(t.enemyFired, t.returnFireDue) << "the enemy turns its gun before it fires";

    // The frame the armour fell: the turn is open again, sweeping down.
    EXPECT_TRUE(g->aiming);
    EXPECT_TRUE(g->sweep_down);
    EXPECT_FALSE(g->firing || g->moving || g->return_fire || g->enemy_firing || g->game_over);
    EXPECT_EQ(player()->stairs, flight);
    EXPECT_EQ(facedEnemy(), enemy);
    EXPECT_EQ(run()->tally().armour_lost, 1);
    EXPECT_EQ(run()->reported(GameplayReport::gameover), 0);
    EXPECT_EQ(g->kills, 0);

    // And it is a real turn: the next trigger (at the head) kills that enemy.
    ASSERT_TRUE(until([&] { return g->kills == 1; }, kTurnFrames));
    EXPECT_TRUE(enemy->killed);
}

TEST_F(Turns, ASecondMissEndsTheRunWithOneGameOverAndATapStartsAFreshOne) {
    bot.setPlan({BotShot::Miss, BotShot::Miss});
    bot.settings().leave_game_over = false;
    launch();
    ve::RefPtr<GameScene> scene(run());
    ve::RefPtr<Gameplayb2d> g(gameplay());
    ASSERT_TRUE(untilTriggers(2));
    const MissTimeline t = followMiss([&] { return g->game_over; });
    ASSERT_TRUE(g->game_over);
    EXPECT_EQ(t.returnFireDue - t.lastShotRetired, kReturnFireDelayFrames);
    EXPECT_FALSE(player()->armor);

    // Taps on the dead run change nothing until the game-over screen shows.
    const int scoreAtDeath = g->getScore();
    Bot::tapAt(Bot::tapPoint());
    ASSERT_TRUE(until([&] { return scene->gameOverLayer() && scene->gameOverLayer()->getRestartButton(); },
                      2 * kFramesPerSecond));
    frames(2 * kFramesPerSecond);
    EXPECT_EQ(scene->reported(GameplayReport::gameover), 1);
    EXPECT_EQ(scene->tally().game_overs, 1);
    EXPECT_EQ(g->getScore(), scoreAtDeath);
    EXPECT_EQ(run(), scene.get());
    EXPECT_EQ(scene->continueLayer(), nullptr) << "no kills since the last game over: no continue";

    // A tap beside the buttons does nothing; restart brings a fresh scene.
    Bot::tapAt(Bot::tapPoint());
    frame();
    EXPECT_EQ(run(), scene.get());
    tapButton(scene->gameOverLayer()->getRestartButton());
    ASSERT_TRUE(until([&] { return run() != scene.get(); }, kFramesPerSecond));
    EXPECT_FALSE(run()->started());
    EXPECT_EQ(run()->gameplay()->getScore(), 0);
    EXPECT_EQ(run()->tally().game_overs, 1);
    EXPECT_EQ(run()->tally().runs, 1);
}

TEST_F(Turns, AContinueBringsThePlayerBackOnTheSameFlightFacingTheSameEnemy) {
    bot.setPlan({BotShot::Miss, BotShot::Miss});
    bot.settings().leave_game_over = false;
    launch();
    // As if five enemies had fallen since the last game-over screen.
    Game::getInstance()->setKilled_enemies_count_before_gameover(5);
    ASSERT_TRUE(untilTriggers(2));
    ASSERT_TRUE(until([&] { return gameplay()->game_over; }, kTurnFrames));
    Gameplayb2d* g = gameplay();
    Stairs* flight = player()->stairs;
    Enemy* enemy = facedEnemy();
    ASSERT_NE(enemy, nullptr);

    ASSERT_TRUE(until([&] { return run()->continueLayer() != nullptr; }, 2 * kFramesPerSecond));
    bot.settings().leave_game_over = true;
    ASSERT_TRUE(until([&] { return !g->game_over; }, 2 * kFramesPerSecond)) << "the bot's tap did not continue";
    ASSERT_TRUE(until(turnReady, 3 * kFramesPerSecond)) << "the player did not land again";

    EXPECT_EQ(run()->tally().continues, 1);
    EXPECT_EQ(player()->stairs, flight);
    EXPECT_EQ(facedEnemy(), enemy);
    EXPECT_FALSE(enemy->killed);
    EXPECT_TRUE(g->sweep_down);
    const ve::Vec2 landing = flight->get_player_finish_pos();
    EXPECT_NEAR(playerOnScreen().x, landing.x, 1.0f);
    EXPECT_NEAR(playerOnScreen().y, landing.y + player()->getContentSize().height * 0.5f, 1.0f);

    // Play goes on against that enemy.
    ASSERT_TRUE(until([&] { return g->kills == 1; }, kTurnFrames));
    EXPECT_TRUE(enemy->killed);
    EXPECT_EQ(run()->reported(GameplayReport::gameover), 1);
}

TEST_F(Turns, ABossThatSurvivesABodyHitFleesOneFlightUpAndThePlayerFollows) {
    launch();
    Gameplayb2d* g = gameplay();
    ASSERT_TRUE(until([&] { return g->kills == g->kills_required; }, kLevelFrames));
    // Body shots from here on: the boss has ten hit points, the gun deals less.
    bot.settings().aim = BotShot::Body;
    Enemy* boss = nullptr;
    ASSERT_TRUE(until(
        [&] {
            boss = facedEnemy();
            return boss && Enemy::is_boss(boss->enemy_type) && turnReady();
        },
        kTurnFrames));
    Stairs* bossFlight = boss->stairs;
    Stairs* above = g->get_next_stairs(bossFlight);
    ASSERT_NE(above, nullptr);
    const int hpBefore = boss->getHp();

    int frame = 0, hitAt = -1, playerClimbsAt = -1;
    ASSERT_TRUE(until(
        [&] {
            if (hitAt < 0 && boss->getHp() < hpBefore) hitAt = frame;
            if (hitAt >= 0 && playerClimbsAt < 0 && climbing(player())) playerClimbsAt = frame;
            ++frame;
            return hitAt >= 0 && playerClimbsAt >= 0 && turnReady();
        },
        kTurnFrames))
        << "hit at " << hitAt << ", player climbs at " << playerClimbsAt;

    EXPECT_GT(boss->getHp(), 0);
    EXPECT_FALSE(boss->killed);
    EXPECT_EQ(playerClimbsAt - hitAt, kPlayerFollowsFrames);
    EXPECT_EQ(boss->stairs, above) << "the boss stands one flight higher";
    EXPECT_EQ(above->enemy, boss);
    EXPECT_EQ(player()->stairs, bossFlight) << "the player stands where the boss stood";
    EXPECT_EQ(facedEnemy(), boss);
    EXPECT_EQ(g->kills, g->kills_required);
}

} // namespace
} // namespace e2e
