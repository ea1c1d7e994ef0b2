// The main scene over whole runs, driven by taps and the back key only: the
// starting tap, the end of a run with four kills and with five (the continue
// offer, its late "NO THANKS", its countdown and its time-out), restarts that
// free the old scene, a completed level's score and streak carried into the
// next scene, the back key's dialogs, and a rewarded video on the game-over
// screen paying out on the desktop device's fake videos.
#include "e2e/e2e_fixture.h"
#include "engine/render/TextureCache.h"
#include "platform/desktop/DesktopNativeHelper.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/ExitLayer.h"

namespace e2e {
namespace {

constexpr int kOfferDelayFrames = kFramesPerSecond;  // 1 s from the death to the offer

class MainScene : public RunTest {
protected:
    static void back() { director()->getEventDispatcher()->dispatchKey(ve::KeyCode::Back); }
    static int killsSinceGameOver() { return Game::getInstance()->getKilled_enemies_count_before_gameover(); }

    // The button's slide or growth has ended and it takes taps.
    static bool atRest(SPButton* button) {
        return button && button->isActive() && button->getNumberOfRunningActions() == 0;
    }
    static bool gameOverReady(GameScene* scene) {
        return scene && scene->gameOverLayer() && atRest(scene->gameOverLayer()->getRestartButton());
    }

    // Frames until the death of `scene`'s run has brought the continue offer
    // or the game-over screen. Answers the frames from the death to it, or −1.
    // `offered` tells whether the continue offer came.
    int untilDeathShows(GameScene* scene, bool& offered) {
        const int deathsBefore = scene->reported(GameplayReport::gameover);
        int frame = 0, deathAt = -1;
        const bool shown = until(
            [&] {
                if (deathAt < 0 && scene->reported(GameplayReport::gameover) > deathsBefore) deathAt = frame;
                ++frame;
                return scene->continueLayer() || scene->gameOverLayer();
            },
            kLevelFrames);
        offered = scene->continueLayer() != nullptr;
        return shown && deathAt >= 0 ? frame - 1 - deathAt : -1;
    }

    // The bot plays the first level through (four enemies and the boss, five
    // kills), then misses in the next scene's run until the return fire kills
    // the player. Answers that scene with its continue offer up.
    GameScene* fiveKillsThenDeath() {
        bot.settings().leave_game_over = false;
        launch();
        if (HasFatalFailure()) return nullptr;
        const ve::RefPtr<GameScene> first(run());
        EXPECT_TRUE(until([&] { return run() != first.get(); }, kLevelFrames)) << "the first level was not completed";
        EXPECT_EQ(first->gameplay()->kills, 5);
        EXPECT_EQ(killsSinceGameOver(), 5);
        bot.settings().aim = BotShot::Miss;
        GameScene* scene = run();
        bool offered = false;
        EXPECT_EQ(untilDeathShows(scene, offered), kOfferDelayFrames);
        EXPECT_TRUE(offered) << "five kills since the last game-over screen earn the offer";
        return offered ? scene : nullptr;
    }
};

TEST_F(MainScene, ATapInTheEdgeBandsDoesNotStartTheRunAndTheStartingTapFiresNothing) {
    launchToMenu();
    GameScene* scene = run();
    const ve::Size size = director()->getWinSize();
    for (const float share : {0.03f, 0.97f, 0.049f, 0.951f}) {
        Bot::tapAt({size.width * 0.5f, share * size.height});
        frames(5);
        EXPECT_FALSE(scene->started()) << "a tap at " << share << " of the height";
        EXPECT_TRUE(onMenu(scene));
    }

    Bot::tapAt(Bot::tapPoint());
    EXPECT_TRUE(scene->started());
    Gameplayb2d* g = scene->gameplay();
    // Through the first climb and a second of the open turn nothing is fired.
    int shotsSeen = 0;
    ASSERT_TRUE(until(
        [&] {
            shotsSeen += int(g->player_shots.size()) + g->shots_pending + (g->firing ? 1 : 0);
            return turnReady() && facedEnemy() && facedEnemy()->in_play;
        },
        10 * kFramesPerSecond));
    for (int i = 0; i < kFramesPerSecond; ++i, frame())
        shotsSeen += int(g->player_shots.size()) + g->shots_pending + (g->firing ? 1 : 0);
    EXPECT_EQ(shotsSeen, 0) << "the starting tap fired";

    Bot::tapAt(Bot::tapPoint());
    EXPECT_TRUE(until([&] { return g->firing || !g->player_shots.empty(); }, 10)) << "a new tap fires the first shot";
}

TEST_F(MainScene, ARunWithFourKillsEndsStraightOnTheGameOverScreen) {
    bot.setPlan({BotShot::Head, BotShot::Head, BotShot::Head, BotShot::Head});
    bot.settings().aim = BotShot::Miss;  // at the boss
    bot.settings().leave_game_over = false;
    launch();
    GameScene* scene = run();
    bool offered = true;
    const int frames = untilDeathShows(scene, offered);
    EXPECT_FALSE(offered);
    ASSERT_NE(scene->gameOverLayer(), nullptr);
    EXPECT_EQ(frames, 0) << "the game-over screen comes with the death";
    EXPECT_EQ(scene->gameplay()->kills, 4);
    EXPECT_EQ(scene->reported(GameplayReport::gameover), 1);
    EXPECT_EQ(killsSinceGameOver(), 0) << "the count starts again after the game-over screen";
    ASSERT_TRUE(until([&] { return gameOverReady(scene); }, 2 * kFramesPerSecond));
    EXPECT_EQ(scene->continueLayer(), nullptr);
}

TEST_F(MainScene, FiveKillsGetTheContinueOfferOncePerRunAndTheContinueGoesOnFromTheSameFlight) {
    GameScene* scene = fiveKillsThenDeath();
    ASSERT_NE(scene, nullptr);
    ContinueLayer* offer = scene->continueLayer();
    EXPECT_EQ(offer->getParent(), scene->overlay());
    EXPECT_EQ(offer->getLocalZOrder(), GameScene::kContinueZ);

    // "NO THANKS" takes no tap in its first second.
    frames(kFramesPerSecond / 2);
    tapButton(offer->getNoThanksButton());
    frame();
    EXPECT_EQ(scene->continueLayer(), offer);
    EXPECT_EQ(scene->gameOverLayer(), nullptr);

    Stairs* flight = player()->stairs;
    Enemy* enemy = facedEnemy();
    tapButton(offer->getContinueButton());
    EXPECT_EQ(scene->continueLayer(), nullptr);
    ASSERT_TRUE(until(turnReady, 3 * kFramesPerSecond)) << "the player did not land again";
    EXPECT_EQ(player()->stairs, flight);
    EXPECT_EQ(facedEnemy(), enemy);

    // The bot goes on missing: the second death of the run ends it at once.
    bool offered = true;
    EXPECT_EQ(untilDeathShows(scene, offered), 0);
    EXPECT_FALSE(offered) << "one continue offer per run";
    EXPECT_NE(scene->gameOverLayer(), nullptr);
    EXPECT_EQ(scene->reported(GameplayReport::gameover), 2);
    EXPECT_EQ(scene->tally().continues, 1);
}

TEST_F(MainScene, TheOfferTicksEightTimesASecondApartAndItsTimeOutEndsTheRun) {
    GameScene* scene = fiveKillsThenDeath();
    ASSERT_NE(scene, nullptr);
    ContinueLayer* offer = scene->continueLayer();
    std::vector<int> ticks;
    int frame = 0, gameOverAt = -1;
    std::size_t left = offer->getBulletsLeft();
    ASSERT_TRUE(until(
        [&] {
            if (scene->continueLayer() && offer->getBulletsLeft() < left) {
                left = offer->getBulletsLeft();
                ticks.push_back(frame);
            }
            if (scene->gameOverLayer() && gameOverAt < 0) gameOverAt = frame;
            ++frame;
            return gameOverAt >= 0;
        },
        12 * kFramesPerSecond))
        << "the time-out never ended the run";
    ASSERT_EQ(ticks.size(), 8u);
    EXPECT_NEAR(ticks[0], 12, 1) << "the first tick 0.2 s in";
    for (std::size_t k = 1; k < ticks.size(); ++k) EXPECT_EQ(ticks[k] - ticks[k - 1], kFramesPerSecond) << k;
    EXPECT_NEAR(gameOverAt, 8 * kFramesPerSecond, 1) << "the bar runs out 0.8 s after the last tick";
    EXPECT_EQ(scene->continueLayer(), nullptr);
    EXPECT_EQ(scene->reported(GameplayReport::gameover), 1);
    EXPECT_EQ(killsSinceGameOver(), 0);
    EXPECT_TRUE(until([&] { return gameOverReady(scene); }, 2 * kFramesPerSecond));
}

// Each restart builds the next scene from the same state and the same draws,
// so its menu counts as many live objects as the one before: nothing of an
// old scene stays behind once it is released.
TEST_F(MainScene, RestartReplacesTheSceneAndTheLiveObjectCountComesBackToItsBaseline) {
    bot.settings().aim = BotShot::Miss;
    bot.settings().leave_game_over = false;
    launch();
    constexpr int kSettleFrames = 30;  // past the fade
    std::vector<std::size_t> counts;
    for (int restart = 0; restart < 4; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        ASSERT_TRUE(until([&] { return gameOverReady(run()); }, kLevelFrames));
        GameScene* dead = run();
        Game::set_loose_count(1);
        ve::Random::seed(kSeed);
        tapButton(dead->gameOverLayer()->getRestartButton());
        ASSERT_TRUE(until([&] { return onMenu(run()) && !run()->gameOverLayer(); }, kFramesPerSecond));
        EXPECT_FALSE(run()->started());
        EXPECT_EQ(run()->gameplay()->getScore(), 0);
        // Each menu checks the daily reward, which asks network time again:
        // its (refused) request is let answer, with the bot's hands off.
        bot.settings().start_runs = false;
        frames(kSettleFrames);
        quietNetworkTime();
        ve::TextureCache::getInstance()->removeAllTextures();
        counts.push_back(ve::Ref::liveCount());
        bot.settings().start_runs = true;
    }
    // The first restart leaves the launch's own scene; from then on every menu is alike.
    for (std::size_t i = 2; i < counts.size(); ++i) EXPECT_EQ(counts[i], counts[1]) << "after restart " << i;
}

TEST_F(MainScene, ALevelCompletedWithScore120AndStreak2GoesOnFrom120InTheNextScene) {
    launch();
    const ve::RefPtr<GameScene> first(run());
    Gameplayb2d* g = first->gameplay();
    ASSERT_TRUE(until([&] { return first->reported(GameplayReport::did_shoot_last_enemy) > 0; }, kLevelFrames));
    // The last trigger's count has settled (the climb starts a second after
    // the kill): the level closes on 120 points and a streak of two head shots.
    frames(kFramesPerSecond / 2);
    ASSERT_EQ(first->reported(GameplayReport::level_completed), 0);
    g->setScore(120);
    g->headshot_streak = 2;
    bot.settings().start_runs = false;
    ASSERT_TRUE(until([&] { return run() != first.get(); }, 10 * kFramesPerSecond));
    GameScene* next = run();
    frames(kFramesPerSecond);

    EXPECT_TRUE(onMenu(next));
    EXPECT_EQ(next->gameplay()->getScore(), 120);
    EXPECT_EQ(next->gameplay()->headshot_streak, 2);
    EXPECT_EQ(next->hud()->getScoreLabel()->getString(), "120");
    EXPECT_EQ(next->hud()->getBestLabel()->getString(), "BEST: 120");
    EXPECT_EQ(next->hud()->getScoreLabel()->getColor(), ve::Color3B(244, 193, 79)) << "a best score is gold";
    ASSERT_NE(next->hitFlash(), nullptr) << "the carried streak flashes";
    EXPECT_EQ(Game::getInstance()->getGameScoreOnGameOver(), 0) << "carried once";
    EXPECT_EQ(Game::getInstance()->getHeadShotsOnGameOver(), 0);

    bot.settings().start_runs = true;
    ASSERT_TRUE(until([&] { return next->started(); }, 3 * kFramesPerSecond));
    EXPECT_EQ(next->gameplay()->getScore(), 120);
    const int headsBefore = next->tally().head_shots;
    ASSERT_TRUE(until([&] { return next->gameplay()->kills == 1; }, kLevelFrames));
    const bool head = next->tally().head_shots > headsBefore;
    EXPECT_EQ(next->gameplay()->getScore(), 120 + (Game::getLevelIndex() + 1) * (head ? 2 : 1));
    EXPECT_EQ(next->gameplay()->headshot_streak, head ? 3 : 0);
    EXPECT_EQ(next->hud()->getScoreLabel()->getString(), std::to_string(next->gameplay()->getScore()));
}

TEST_F(MainScene, TheBackKeyAsksToQuitOnTheMenuAndToLeaveDuringARunAndASecondBackCloses) {
    launchToMenu();
    struct Case {
        bool inRun;
        const char* question;
    } cases[] = {{false, "QUIT THE GAME?"}, {true, "EXIT TO MENU?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        GameScene* scene = run();
        if (c.inRun) {
            Bot::tapAt(Bot::tapPoint());
            ASSERT_TRUE(scene->started());
        }
        back();
        ExitLayer* dialog = scene->exitLayer();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getQuestion()->getString(), c.question);
        EXPECT_EQ(dialog->getParent(), scene->overlay());
        EXPECT_EQ(dialog->getLocalZOrder(), GameScene::kExitZ);
        back();
        EXPECT_EQ(scene->exitLayer(), nullptr) << "a second back closes it";

        back();
        dialog = scene->exitLayer();
        ASSERT_NE(dialog, nullptr);
        if (!c.inRun) {
            Bot::tapAt(Bot::tapPoint());
            frame();
            EXPECT_FALSE(scene->started()) << "the dialog swallows the start tap below it";
        }
        tapButton(dialog->getNoButton());
        EXPECT_EQ(scene->exitLayer(), nullptr);
        EXPECT_EQ(run(), scene);

        back();
        ASSERT_NE(scene->exitLayer(), nullptr);
        tapButton(scene->exitLayer()->getYesButton());
        if (!c.inRun) {
            EXPECT_TRUE(director()->isQuitRequested()) << "yes ends the program";
            director()->clearQuitRequest();
            back();
            EXPECT_EQ(scene->exitLayer(), nullptr);
        } else {
            EXPECT_FALSE(director()->isQuitRequested());
            ASSERT_TRUE(until([&] { return run() != scene; }, kFramesPerSecond)) << "yes leaves for a fresh scene";
            EXPECT_TRUE(onMenu(run()));
            EXPECT_FALSE(run()->started());
            EXPECT_EQ(run()->gameplay()->getScore(), 0);
        }
    }
}

TEST_F(MainScene, WithFakeAdsAGameOverVideoPays35Coins) {
    bot.setPlan({BotShot::Miss, BotShot::Miss});
    bot.settings().leave_game_over = false;
    launch();
    PlatformManager::configure({.fakeAds = true});
    // "true" stands in for the page opener: nothing leaves the machine.
    PlatformManager::setNativeHelper(std::make_shared<DesktopNativeHelper>("true"));
    GameScene* scene = run();
    ASSERT_TRUE(until([&] { return gameOverReady(scene); }, kLevelFrames));
    SPButton* video = scene->gameOverLayer()->getVideoButton();
    ASSERT_TRUE(video->isVisible()) << "a fake video is always ready";
    const int coins = Game::getCoins();

    tapButton(video);
    EXPECT_FALSE(director()->getEventDispatcher()->isEnabled()) << "no tap reaches the game while it plays";
    const int bound = int((PlatformManager::options().fakeVideoSeconds + 2) * kFramesPerSecond);
    ASSERT_TRUE(until([&] { return Game::getCoins() != coins; }, bound));
    EXPECT_EQ(Game::getCoins(), coins + 35);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    EXPECT_EQ(scene->coinCounter()->getCoinsLabel()->getString(), std::to_string(coins + 35));
    EXPECT_NE(scene->coinsGivenLayer(), nullptr);
    EXPECT_FALSE(video->isVisible());
    frames(3 * kFramesPerSecond);
    EXPECT_EQ(Game::getCoins(), coins + 35) << "paid once";
    EXPECT_EQ(scene->coinsGivenLayer(), nullptr);
}

} // namespace
} // namespace e2e
