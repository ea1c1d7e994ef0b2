/*
 * Runs one scene from menu to the next scene: it builds the world, the HUD and the coin counter,
 * answers reports from gameplay, shop, ads and platform, and opens the overlays. A tap starts the
 * run; a death leads to the continue offer or the game-over screen, while a finished level, a
 * restart or an exit goes through replaceWithNewScene. That sets leaving_, which the other end
 * paths check first. The RefPtr members of the overlays double as open flags: closing one means
 * removing it and resetting its member. Scores pass between scenes through the Game singleton.
 */
#include "scenes/GameScene.h"

#include <algorithm>
#include <cstdio>

#include "app/SpaceDirector.h"
#include "combat/Player.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "gameplay/Gameplayb2d.h"
#include "platform/AdManager.h"
#include "combat/BlackList.h"
#include "progression/DailyRewards.h"
#include "progression/Missions.h"
#include "progression/PendingBonusMachine.h"
#include "progression/SPWorldTime.h"
#include "progression/Shop.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/CoinsGiveLayer.h"
#include "scenes/ContinueLayer.h"
#include "scenes/ExitLayer.h"
#include "scenes/GameOverLayer.h"
#include "scenes/HudLayer.h"
#include "scenes/LoadingLayer.h"
#include "scenes/RatePopup.h"
#include "scenes/SceneFade.h"
#include "scenes/rewards/BonusMachineLayer.h"
#include "scenes/rewards/BossListLayer.h"
#include "scenes/rewards/DailyRewardLayer.h"
#include "scenes/shop/OutfitsLayer.h"
#include "scenes/shop/ShopLayer.h"
#include "scenes/SettingsLayer.h"
#include "scenes/ShareLayer.h"
#include "scenes/ShareSquare.h"
#include "widgets/SPTimers.h"

namespace {

// Touches this close to the bottom or top edge are refused (shares of H).
constexpr float kDeadMargin = 0.05f;
// Compared with a count that Game keeps, not the scene; showGameOver sets that count back to 0.
constexpr int kKillsForContinue = 5;
constexpr float kContinueDelay = 1.0f;
constexpr float kGameOverDelay = 0.5f;
constexpr float kFastGameOverDelay = 0.01f;
constexpr float kAfterLastEnemy = 1.0f;
constexpr float kNiceJobDelay = 0.5f;
constexpr MISSION kPlayMission = MISSION(1);

constexpr const char* kMenuMusic = "bg_1";
constexpr float kCoinCounterHeight = 0.04f;  // of the layer's height
constexpr float kCoinCounterMargin = 0.05f;  // of the container's width
constexpr float kSideBarDarkening = 75;      // percent towards black

constexpr uint8_t kHitFlashOpacity = 160;
constexpr float kHitFlashSeconds = 0.4f;

constexpr float kSlideSeconds = 0.4f, kSlideRate = 2.3f;
constexpr float kSlideHeight = 0.4f;  // of the container's height
constexpr float kShopZoom = 1.25f;

// The level bar's pulse after the last enemy.
constexpr float kLevelBarPulse = 1.25f, kLevelBarPulseSeconds = 0.35f;
constexpr int kLevelBarPulseTag = 3;

// The HUD buttons' pulse.
constexpr float kPulseScale = 1.175f, kPulseSeconds = 0.225f;
constexpr float kMenuButtonWidth = 0.2f;  // of the container's width

// Shop pages whose unowned guns make the shop button pulse, with the coins
// that afford them.
struct PulsePage {
    int page;
    int coins;
};
// With 600 coins an unowned gun on page 0 or 4 starts the pulse, one on page 3 or 6 does not. Guns
// on pages outside this table have no say.
constexpr PulsePage kPulsePages[] = {{0, 250}, {3, 750}, {4, 500}, {6, 750}};

// Daily reward periods: before the first collection the wait is short.
constexpr int kDailyPeriodFirst = 240;
constexpr int kDailyPeriod = 82800;

// Leaderboards.
constexpr const char* kBoardScore = "highscore";
constexpr const char* kBoardHeadshots = "headshots";
constexpr const char* kBoardLevel = "level";

// Rewarded-video follow-up draws.
constexpr int kDrawLow = 1, kDrawHigh = 100;

// The videos watched for coins: weapon shop, game-over screen, outfits.
bool paysCoins(WATCH_VIDEO_TYPE type) {
    // Must name the types that videoWatched passes to grantVideoCoins. A type missing here would
    // add no debt, and grantVideoCoins would then pay nothing for it.
    return type == WATCH_VIDEO_TYPE_SHOP || type == WATCH_VIDEO_TYPE_GAMEOVER_COINS || type == WATCH_VIDEO_TYPE_OUTFITS;
}

ve::Director* director() { return ve::Director::getInstance(); }
SPUserDefault& store() { return *SPUserDefault::getInstance(); }

} // namespace

// ---- creation --------------------------------------------------------------

ve::Scene* GameScene::createScene() {
    ve::Scene* scene = ve::Scene::create();
    GameScene* layer = ve::createObject<GameScene>();
    // The caller still gets a scene when the layer cannot be made, only an empty one.
    if (!layer) return scene;
    ShopManager::getInstance()->setDelegate(layer);
    AdManager::getInstance()->setDelegate(layer);
    PlatformManager::setListener(layer);
    scene->addChild(layer, 0, kLayerTag);

    // The overlay is the layer's sibling, not its child, so the shake, the zoom and the shop
    // slide, which move the layer, leave the HUD and the dialogs still. Its touch block is
    // switched off, or it would swallow the taps meant for the world beneath it.
    GameLayer* overlay = GameLayer::create();
    overlay->setTouchBlock(false);
    layer->overlay_ = overlay;
    scene->addChild(overlay);
    // Comes last, since preparing adds nodes to overlay_ and may open screens there at once.
    layer->game_prepare();
    return scene;
}

GameScene* GameScene::find(ve::Scene* scene) {
    // Null for a null scene, for a scene without a child under the tag and for a child of another
    // type.
    return scene ? dynamic_cast<GameScene*>(scene->getChildByTag(kLayerTag)) : nullptr;
}

GameScene::~GameScene() {
    // The world is reference counted and may outlive this layer, so its plain pointer back is cut
    // here.
    if (gameplay_) gameplay_->setDelegate(nullptr);
    // A newer scene may have taken the delegates already.
    if (ShopManager::getInstance()->getDelegate() == this) ShopManager::getInstance()->setDelegate(nullptr);
    if (AdManager::getInstance()->getDelegate() == this) AdManager::getInstance()->setDelegate(nullptr);
    if (PlatformManager::getListener() == this) PlatformManager::setListener(nullptr);
}

bool GameScene::init() {
    if (!GameLayer::init()) return false;
    auto* keys = ve::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](ve::KeyCode key) {
        if (key == ve::KeyCode::Back) onKeyReleased();
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void GameScene::later(float seconds, std::function<void()> step) {
    // The wait is an action of this layer, not a global timer, so steps that capture `this` depend
    // on the layer to run them. Calling stopAllActions on the layer would drop the pending steps
    // too; the slides therefore stop their own tags only.
    runAction(ve::Sequence::create({ve::DelayTime::create(seconds), ve::CallFunc::create(std::move(step))}));
}

// ---- preparing a run -------------------------------------------------------

void GameScene::game_prepare() {
    Game* game = Game::getInstance();
    const ve::Size size = getContentSize();
    // The flag is kept in Game, so a scene that replaces this one does not show the loading screen
    // again.
    if (!game->getDidShowLoading()) {
        game->setDidShowLoading(true);
        if (LoadingLayer* loading = LoadingLayer::create()) overlay_->addChild(loading, kLoadingZ);
    }
    game->setDifficultyCoeficent(Game::difficultyForStreak(Game::get_loose_count()));
    game->setLastStairCount(0);
    game->setLastStairWidth(0);
    if (!SoundDirector::is_music_playing()) SoundDirector::playBgMusic(kMenuMusic, true);

    const SHOP_ITEM outfit = ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS);
    const ve::Color3B colour = Game::get_stairs_color_by_index(Game::getLevelIndex(), outfit);

    gameplay_ = Gameplayb2d::create();
    if (!gameplay_) return;
    addChild(gameplay_.get(), kGameplayZ);
    // The delegate and the overlay are in place before gameplay_prepare, so whatever it reports or
    // adds already has a receiver.
    gameplay_->setDelegate(this);
    gameplay_->overlay = overlay_.get();
    gameplay_->gameplay_prepare();

    hud_ = HudLayer::create();
    if (hud_) {
        hud_->onShop = [this] { didSelect_menu_shop(); };
        hud_->onBossList = [this] { didSelect_menu_bosslist(); };
        hud_->onLeaderboards = [this] { didSelect_menu_leaderboards(); };
        hud_->onSettings = [this] { didSelect_settings(); };
        hud_->onOutfits = [this] { didSelect_menu_outfits(); };
        hud_->onShare = [this] { didSelect_menu_share(); };
        overlay_->addChild(hud_.get(), kHudZ);
    }

    coins_ = CoinsAmmountSprite::createWithHeight(kCoinCounterHeight * size.height);
    if (coins_) {
        overlay_->addChild(coins_.get(), kCoinCounterZ);
        coins_->setActive(false);
        coins_->setAnchorPoint({0.5f, 0.5f});
        // Only y is final. The refresh below moves x to the right margin, once the number has
        // given the counter its width.
        coins_->setPosition(size.width * 0.5f, getHeaderUIDefaultPosY());
        coins_->setTouchAreaScale(1.25f);
        coins_->setLabelOnRight(true);
        gameplay_collect_coin();
    }

    // A completed level hands its score and streak to the next scene once.
    gameplay_->setScore(game->getGameScoreOnGameOver());
    gameplay_->headshot_streak = game->getHeadShotsOnGameOver();
    // The calls share one sprite and restart its fade, so a carried streak of 5 looks like a
    // single flash; a streak of 0 shows none.
    for (int i = 0; i < gameplay_->headshot_streak; ++i) playHitFlash();
    game->setGameScoreOnGameOver(0);
    game->setHeadShotsOnGameOver(0);
    RunTally::session().score = gameplay_->getScore();
    if (hud_) hud_->change_score_label(gameplay_->getScore());

    addSideBars(Gameplayb2d::getGradientColor(colour, ve::Color3B::black(), kSideBarDarkening));
    refresh_gunstore_button_animation();
    refresh_blacklist_button_animation();

    // Turns true when a machine or the boss list already covers the menu, and is handed to the
    // rate popup's check.
    bool bossListOpen = false;
    std::vector<BlackListEntry> list = ShopManager::getInstance()->get_all_black_list_items();
    if (std::optional<PendingBonusMachine> kept = PendingBonusMachine::load()) {
        // A machine the last launch did not finish comes back before anything else.
        kept->finish_claim();
        openBonusMachine();
        bossListOpen = true;  // no rate popup over the machine either
    } else if (!list.empty() &&
               std::all_of(list.begin(), list.end(), [](const BlackListEntry& e) { return e.defeated; })) {
        // Reached only with all bosses defeated. The test for an empty list is needed because
        // all_of answers true for one.
        didSelect_menu_bosslist();
        // Claiming is the only way on from here.
        if (bossList_ && bossList_->getCloseButton()) {
            bossList_->getCloseButton()->setActive(false);
            bossList_->getCloseButton()->setVisible(false);
        }
        bossListOpen = true;
    }
    // The daily reward has the first claim: when it opens, the && stops there and the rate popup
    // is not even asked.
    if (!check_daily_reward_to_spawn() && RatePopup::dueOnPreparation(bossListOpen)) open_rate_popup();
    // From now on a collected coin counts in the session tally; the refresh made while preparing
    // did not.
    prepared_ = true;
}

void GameScene::addSideBars(const ve::Color3B& colour) {
    const ve::Size size = getContentSize();
    // For a layer 1200 wide and a container of 1000, each bar is 100 wide with its middle at 50
    // and 1150. On a screen of 9:16 or narrower the container fills the width and nothing is left
    // for the bars.
    const float width = (size.width - getContainer()->getContentSize().width) * 0.5f;
    for (int side = 0; side < 2; ++side) {
        ve::Sprite* bar = ve::Sprite::create();
        // Centred at half height, a bar runs from -0.5 H to 1.5 H. The shop slide lifts the layer
        // by at most 0.4 H, so the bars still reach the bottom edge.
        bar->setTextureRect(ve::Rect(ve::Vec2::zero(), ve::Size(std::max(width, 0.0f), 2 * size.height)));
        bar->setColor(colour);
        bar->setPosition(side == 0 ? width * 0.5f : size.width - width * 0.5f, size.height * 0.5f);
        addChild(bar, kSideBarZ);
        sideBars_[side] = bar;
    }
}

void GameScene::recolourSideBars(SHOP_ITEM outfit) {
    const ve::Color3B colour = Game::get_stairs_color_by_index(Game::getLevelIndex(), outfit);
    const ve::Color3B dark = Gameplayb2d::getGradientColor(colour, ve::Color3B::black(), kSideBarDarkening);
    for (auto& bar : sideBars_)
        if (bar) bar->setColor(dark);
}

void GameScene::placeCoinCounter() {
    if (!coins_) return;
    const ve::Size size = getContentSize();
    const float cw = getContainer()->getContentSize().width;
    // The resting width: an animated refresh pops the counter to 1.2 about its
    // middle, and it must come to rest against the margin.
    const float width = coins_->getContentSize().width;
    // The counter is anchored at its middle. With a layer of 1200, cw = 1000 and a counter 100
    // wide, x = 600 + 500 - 50 - 50 = 1000: the right edge is at 1050, 50 inside the container's
    // edge at 1100.
    coins_->setPositionX(size.width * 0.5f + cw * 0.5f - kCoinCounterMargin * cw - width * 0.5f);
}

void GameScene::refreshCoinCounter(bool animated) {
    if (!coins_) return;
    // The number goes in first, because its digits change the width that placeCoinCounter reads.
    coins_->setCoins(Game::getCoins(), animated);
    placeCoinCounter();
}

// ---- touches ----------------------------------------------------------------

bool GameScene::onTouchBegan(ve::Touch* touch) {
    const float y = touch->getStartLocation().y;
    const float h = getContentSize().height;
    // On a layer 2000 high, touches that begin below 100 or above 1900 neither start a run nor
    // reach the world.
    if (y < kDeadMargin * h || y > (1 - kDeadMargin) * h) return false;
    if (!gameplay_ || leaving_) return false;
    // camera_follow tells a run under way from the menu; the back key and the daily reward check
    // rely on the same flag.
    if (gameplay_->camera_follow) return gameplay_->onTouchBegan(touch);
    startRun();
    // The starting tap fires nothing; the first shot needs a new tap.
    return false;
}

void GameScene::onTouchMoved(ve::Touch* touch) {
    if (gameplay_) gameplay_->onTouchMoved(touch);
}

void GameScene::onTouchEnded(ve::Touch* touch) {
    if (gameplay_) gameplay_->onTouchEnded(touch);
}

void GameScene::startRun() {
    started_ = true;
    // A score above 0 was carried over from a completed level and continues the same run, so only
    // a start from 0 counts as a new one.
    if (gameplay_->getScore() == 0) ++RunTally::session().runs;
    gameplay_->gameplay_start();
    if (hud_) hud_->on_gameplay_start();
    PlatformManager::gameplay_start();
}

// ---- the end of a run ----------------------------------------------------------

void GameScene::keepBestScore() {
    // Strictly greater, so an equal score writes nothing.
    if (gameplay_ && gameplay_->getScore() > Game::getScore(0)) Game::setScore(gameplay_->getScore(), 0);
}

// The world's report of a death. The tally is raised here and not in gameOver, because gameOver
// runs a second time for the same death when the continue offer is turned down.
void GameScene::gameplay_gameover(bool fast) {
    count(GameplayReport::gameover);
    if (gameOver_ || leaving_) return;
    ++RunTally::session().game_overs;
    gameOver(fast);
}

void GameScene::gameOver(bool fast) {
    if (gameOver_ || leaving_) return;
    // Kept before the choice below, so the best score is stored even if the game is closed during
    // the continue offer.
    keepBestScore();
    Game* game = Game::getInstance();
    if (!gameplay_->continue_used && game->getKilled_enemies_count_before_gameover() >= kKillsForContinue) {
        // Marked when the offer is made, not when it is accepted, so one world gives one offer
        // whatever the answer.
        gameplay_->continue_used = true;
        later(kContinueDelay, [this] { game_show_continue(); });
        return;
    }
    showGameOver(fast);
}

void GameScene::showGameOver(bool fast) {
    Missions::increase_mission_target_completion(kPlayMission, 1);
    Game::getInstance()->setKilled_enemies_count_before_gameover(0);
    // The screen is added at once but stays empty until fillGameOver. In the meantime the set
    // member makes gameOver refuse a second end, and the screen's touch block already holds back
    // taps.
    gameOver_ = GameOverLayer::create();
    if (gameOver_) overlay_->addChild(gameOver_.get(), kGameOverZ);
    later(fast ? kFastGameOverDelay : kGameOverDelay, [this] { fillGameOver(); });
    PlatformManager::gameplay_finished(Game::getLevelIndex());
    submit_leaderboards_values();
}

void GameScene::fillGameOver() {
    if (hud_) hud_->on_gameover();
    // Stands before the check for the screen, so the loss counts in the streak even when no screen
    // could be made.
    Game::recordGameOverInStreak();
    if (!gameOver_) return;
    GameOverLayer* screen = gameOver_.get();
    // gameOver has stored a new best score already, so the best shown here takes in the run just
    // ended.
    screen->animateOnEnter(GameOverInfo{gameplay_->getScore(), Game::getLevelIndex(), Game::getScore(0)});
    // The buttons exist by now, but they look up their call-backs only when tapped, so setting
    // them afterwards works.
    screen->onRestart = [this] { didSelect_gameover_restart(); };
    screen->onLeaderboards = [this] { didSelect_menu_leaderboards(); };
    screen->onShare = [this] { didSelect_gameover_share(); };
    screen->onVideo = [this] { didSelect_gameover_video(); };
    screen->onFacebook = [] { PlatformManager::open_facebook(); };
    screen->onInstagram = [] { PlatformManager::open_instagram(); };
    screen->onRate = [this] { didSelect_menu_rate(); };

    const int r1 = ve::Random::intRange(kDrawLow, kDrawHigh);
    const int r2 = ve::Random::intRange(kDrawLow, kDrawHigh);
    const GameOverLayer::FollowUp followUp = GameOverLayer::followUpFor(
        r1, r2, AdManager::getInstance()->is_available_VideoAd(), DailyRewards::getDailyRewardsCollected() > 0);
    screen->showFollowUp(followUp);
    if (followUp == GameOverLayer::FollowUp::Promotion) {
        const int promo = Game::get_next_promotion();
        if (screen->setPromotion(promo)) screen->onPromotion = [promo] { PlatformManager::open_game(promo); };
    }
}

void GameScene::game_show_continue() {
    // The offer comes a second after the death. By then the player may have left through the exit
    // dialog, or an offer may be open.
    if (continue_ || leaving_) return;
    continue_ = ContinueLayer::create();
    if (!continue_) return;
    continue_->onContinue = [this] { didSelect_continue_continue(); };
    continue_->onNoThanks = [this] { didSelect_continue_nothanks(false); };
    continue_->onTimeOut = [this] { didSelect_continue_timefinished(); };
    overlay_->addChild(continue_.get(), kContinueZ);
    continue_->prepare();
}

void GameScene::didSelect_continue_continue() {
    if (!continue_) return;
    continue_->stop_sound();
    continue_->removeFromParent();
    continue_.reset();
    ++RunTally::session().continues;
    gameplay_->game_continue_watched();
}

void GameScene::didSelect_continue_nothanks(bool fast) {
    if (!continue_) return;
    continue_->stop_sound();
    continue_->removeFromParent();
    continue_.reset();
    // The continue is used: this time the run ends on the game-over screen.
    gameOver(fast);
}

void GameScene::replaceWithNewScene() {
    if (leaving_) return;
    // Set before anything else, so a second request returns at the top, and a video reported from
    // now on is paid directly by ad_video_didchange_state.
    leaving_ = true;
    // The next scene reads the balance as it is built.
    payUnpaidVideoCoins();
    // Hands over the function, not a finished scene. createScene moves the shop, ad and platform
    // delegates to the new layer when it is run.
    SceneFade::replaceWith(GameScene::createScene);
}

void GameScene::didSelect_gameover_restart() {
    // A restart gives up the score. gameplay_level_completed leaves by the same way without this
    // line, since its score goes on.
    RunTally::session().score = 0;
    replaceWithNewScene();
}

void GameScene::didSelect_exit_to_main_menu() {
    RunTally::session().score = 0;
    replaceWithNewScene();
}

void GameScene::didSelect_quit_the_game() {
    // The game may close before the delayed reward step has run, so the debt is settled first.
    payUnpaidVideoCoins();
    director()->requestQuit();
}

void GameScene::didSelect_gameover_video() {
    // Asked again at the tap: the video that was there when the offer was chosen may be gone.
    if (AdManager::getInstance()->is_available_VideoAd())
        AdManager::getInstance()->show_VideoAd(WATCH_VIDEO_TYPE_GAMEOVER_COINS);
}

void GameScene::didSelect_gameover_share() { didSelect_menu_share(); }

// ---- level completed -------------------------------------------------------

void GameScene::gameplay_did_shoot_last_enemy() {
    count(GameplayReport::did_shoot_last_enemy);
    if (hud_ && hud_->getLevelBar()) {
        LevelBar* bar = hud_->getLevelBar();
        const float s = bar->getScale();
        // A second report replaces the running pulse, so that two of them do not pull at the bar's
        // scale.
        bar->stopActionByTag(kLevelBarPulseTag);
        auto* pulse = ve::RepeatForever::create(ve::EaseInOut::create(
            ve::Sequence::create({ve::ScaleTo::create(kLevelBarPulseSeconds, kLevelBarPulse * s),
                                  ve::ScaleTo::create(kLevelBarPulseSeconds, s)}),
            2.0f));
        pulse->setTag(kLevelBarPulseTag);
        bar->runAction(pulse);
    }
    gameplay_->show_new_level_doors();
    // One second after the shot the player is sent on. The voice's own wait begins inside that
    // step, so it is heard 1.5 seconds after the shot.
    later(kAfterLastEnemy, [this] {
        later(kNiceJobDelay, [] { SoundDirector::playSound("voices/ev_nice_job_voice", false); });
        // Looked up when the step runs and not captured beforehand, because the player may have
        // changed during the wait.
        Player* player = gameplay_->player.get();
        // The next enemy is asked for only if move_player_up accepts the move.
        if (player && gameplay_->move_player_up(player->stairs)) gameplay_->bring_next_enemy = true;
    });
}

void GameScene::gameplay_level_completed() {
    count(GameplayReport::level_completed);
    if (leaving_) return;
    ++RunTally::session().levels_completed;
    keepBestScore();
    Game::recordLevelCompletedInStreak();
    // The popup's delay is counted in completed levels and stops at 0.
    RatePopup::set_rate_delay_counter(std::max(0, RatePopup::get_rate_delay_counter() - 1));
    Game* game = Game::getInstance();
    // This scene and its world are about to go, so score and streak are parked in Game, where the
    // next game_prepare reads and clears them. This must come before the replacement.
    game->setGameScoreOnGameOver(gameplay_->getScore());
    game->setHeadShotsOnGameOver(gameplay_->headshot_streak);
    submit_leaderboards_values();
    replaceWithNewScene();
}

// ---- gameplay reports ----------------------------------------------------------

void GameScene::gameplay_score_did_changed() {
    count(GameplayReport::score_did_changed);
    // Remembered for the hit report of the same bullet, which follows; gameplay_shooted_enemy
    // reads and clears it.
    scoredHit_ = true;
    RunTally& tally = RunTally::session();
    tally.score = gameplay_->getScore();
    tally.best_score = std::max(tally.best_score, tally.score);
    if (hud_) hud_->change_score_label(gameplay_->getScore());
}

void GameScene::gameplay_shooted_enemy(bool head) {
    count(GameplayReport::shooted_enemy);
    // A bullet that scored reports the score first; the armour taking the
    // return fire reports the hit alone.
    RunTally& tally = RunTally::session();
    if (scoredHit_) {
        ++tally.hits;
        if (head) ++tally.head_shots;
    } else {
        ++tally.armour_lost;
    }
    // Cleared after every hit report, or the next hit on the player's armour would count as one of
    // the player's own.
    scoredHit_ = false;
    if (head) playHitFlash();
}

void GameScene::playHitFlash() {
    if (!hitFlash_) {
        hitFlash_ = ve::Sprite::create();
        hitFlash_->setTextureRect(ve::Rect(ve::Vec2::zero(), getContentSize()));
        hitFlash_->setPosition(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
        hitFlash_->setOpacity(0);
        addChild(hitFlash_.get(), kHitFlashZ);
    }
    // A new hit starts the fade again from 160; without the stop, two fades would work on one
    // opacity.
    hitFlash_->stopAllActions();
    hitFlash_->setOpacity(kHitFlashOpacity);
    hitFlash_->runAction(ve::EaseOut::create(ve::FadeTo::create(kHitFlashSeconds, 0), 2.0f));
}

void GameScene::gameplay_perfect_shot_start() { count(GameplayReport::perfect_shot_start); }
void GameScene::gameplay_perfect_shot_end() { count(GameplayReport::perfect_shot_end); }

void GameScene::gameplay_shake_screen(int kind) {
    count(GameplayReport::shake_screen);
    // The range check protects the index into the offsets. A shake already running is left to
    // finish, so two of them do not move the layer at once.
    if (kind < 1 || kind > 3 || getActionByTag(kShakeTag)) return;
    const float cw = getContainer()->getContentSize().width;
    float a = cw * (0.01f + 0.01f * ve::Random::real01());
    if (ve::Random::real01() < 0.5f) a = -a;
    const float b = cw * (0.01f + 0.01f * ve::Random::real01());
    // `a` is 1 to 2 percent of cw to either side, `b` the same share downwards. With cw = 1000, a
    // = -15 and b = 12, kind 1 jolts to (-15, 0), kind 2 to (0, -12) and kind 3 to (-15, -12).
    const ve::Vec2 offsets[] = {{a, 0}, {0, -b}, {a, -b}};
    auto* shake = ve::Sequence::create({
        ve::MoveTo::create(0.05f, offsets[kind - 1]),
        ve::EaseElasticOut::create(ve::MoveTo::create(0.4f, ve::Vec2::zero()), 0.4f),
    });
    shake->setTag(kShakeTag);
    runAction(shake);
}

void GameScene::gameplay_zoom_effect(int) {
    count(GameplayReport::zoom_effect);
    // The whole zoom takes 0.8 + 0.2 + 1.0 = 2 seconds; reports that arrive within that time are
    // counted but start nothing.
    if (getActionByTag(kZoomTag)) return;
    auto* zoom = ve::Sequence::create({
        ve::EaseElasticOut::create(ve::ScaleTo::create(0.8f, 1.035f), 2.4f),
        ve::DelayTime::create(0.2f),
        ve::EaseInOut::create(ve::ScaleTo::create(1.0f, 1.0f), 2.4f),
    });
    zoom->setTag(kZoomTag);
    runAction(zoom);
}

void GameScene::gameplay_collect_coin() {
    count(GameplayReport::collect_coin);
    // The first call places the counter while the scene is prepared.
    if (prepared_) ++RunTally::session().coins;
    refreshCoinCounter(false);
}

void GameScene::gameplay_update_level_bar() {
    count(GameplayReport::update_level_bar);
    // Counted before the HUD is looked at, so a kill enters the tally even when there is no level
    // bar to move.
    ++RunTally::session().kills;
    if (!hud_ || !hud_->getLevelBar()) return;
    const int required = store().getIntegerForKey("current_level_requarement", 0);
    hud_->getLevelBar()->setPercentage(float(LevelBar::percentFor(gameplay_->kills, required)), true);
}

void GameScene::gameplay_enable_boss_hearts_bar(int hearts, ENEMY_TYPE type) {
    count(GameplayReport::enable_boss_hearts_bar);
    if (hud_) hud_->enable_boss_hearts_indicator(hearts, type);
}

void GameScene::gameplay_refresh_boss_hearts_bar(int hearts) {
    count(GameplayReport::refresh_boss_hearts_bar);
    if (hud_) hud_->refresh_boss_hearts_indicator(hearts);
}

// ---- the selected item ---------------------------------------------------------

void GameScene::shop_item_selected_didchange(SHOP_ITEM item) {
    refreshCoinCounter(false);
    // Item numbers from 10000 up are treated as outfits, the rest as guns.
    if (item > 9999) {
        if (gameplay_ && outfits_) {
            // With the outfit shop open the refresh is put off by one step. If didBuyOutfit comes
            // in between, it clears the flag and its animation takes the place of this plain
            // refresh. The flag also makes two quick selections refresh the player once.
            outfitRefreshDue_ = true;
            later(0, [this] {
                if (!outfitRefreshDue_ || !gameplay_) return;
                outfitRefreshDue_ = false;
                gameplay_->refresh_player_outfit();
            });
        } else if (gameplay_) {
            gameplay_->refresh_player_outfit();
        }
        if (hud_) hud_->refresh_outfits_progress();
        recolourSideBars(item);
        return;
    }
    if (hud_) hud_->refresh_guns_progress();
    refresh_gunstore_button_animation();
    // Loaded at selection, so the first shot need not wait for its sound.
    SoundDirector::preloadSoundByPath(Shop::get_gun_info(item).shot_sound);
}

// ---- videos and coins ----------------------------------------------------------

void GameScene::ad_video_didchange_state(WATCH_VIDEO_TYPE type, WATCH_VIDEO_STATE state) {
    switch (state) {
    case WATCH_VIDEO_STATE_AVAILABLE:
        if (gameOver_ && gameOver_->getVideoButton()) gameOver_->getVideoButton()->setActive(true);
        if (shop_) shop_->refresh_video_reward_button(-1);
        if (outfits_) outfits_->refresh_video_reward_button(-1);
        return;
    case WATCH_VIDEO_STATE_WATCHED:
        // Owed from now: a scene left before the reward's delay pays at once.
        if (paysCoins(type)) unpaidVideoCoins_ += kVideoCoins;
        // replaceWithNewScene has settled the debt already and will not do so again, so a video
        // reported after it is paid on the spot.
        if (leaving_) payUnpaidVideoCoins();
        later(kVideoRewardDelay, [this, type] {
            videoWatched(type);
            AdManager::getInstance()->fetch_VideoAd(WATCH_VIDEO_TYPE_SHOP);
        });
        return;
    case WATCH_VIDEO_STATE_FAILED:
        // A failed video of the bonus machine has hidden the offer already:
        // left alone the machine would have no button left.
        if (type != WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN) return;
        // Only the spin-again video gets this far. Its failure counts as a closed video: after the
        // delay the machine is completed and the scene replaced.
        [[fallthrough]];
    case WATCH_VIDEO_STATE_CLOSED:
        later(kVideoRewardDelay, [this, type] {
            videoEndedWithoutReward(type);
            AdManager::getInstance()->fetch_VideoAd(WATCH_VIDEO_TYPE_SHOP);
        });
        return;
    default: return;
    }
}

void GameScene::payUnpaidVideoCoins() {
    if (unpaidVideoCoins_ > 0) Game::addCoins(unpaidVideoCoins_);
    // Zeroed with the payment, so leaving, quitting and a late report can all call this without
    // paying twice.
    unpaidVideoCoins_ = 0;
}

void GameScene::grantVideoCoins() {
    // Each paying video adds kVideoCoins to the debt and each reward step takes the same amount
    // off. With two videos owed, the first step leaves one for the second. If the scene was left
    // in between, the debt is 0 and both steps end here.
    if (unpaidVideoCoins_ < kVideoCoins) return;  // paid as the scene was left
    unpaidVideoCoins_ -= kVideoCoins;
    Game::addCoins(kVideoCoins);
    showCoinsLayer(kVideoCoins);
    refreshCoinCounter(true);
}

void GameScene::videoWatched(WATCH_VIDEO_TYPE type) {
    switch (type) {
    case WATCH_VIDEO_TYPE_SHOP:
    case WATCH_VIDEO_TYPE_OUTFITS:
        grantVideoCoins();
        refreshShopBottoms(WATCH_VIDEO_STATE_WATCHED);
        refresh_gunstore_button_animation();
        break;
    case WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN:
        if (machine_) machine_->didSelectSpin();
        break;
    case WATCH_VIDEO_TYPE_GAMEOVER_COINS:
        grantVideoCoins();
        // The offer is used up, so the spot is emptied; the promotion does not take its place.
        if (gameOver_) gameOver_->showFollowUp(GameOverLayer::FollowUp::None);
        break;
    default: break;
    }
}

void GameScene::videoEndedWithoutReward(WATCH_VIDEO_TYPE type) {
    if (type == WATCH_VIDEO_TYPE_SHOP && shop_) shop_->refresh_video_reward_button(WATCH_VIDEO_STATE_CLOSED);
    if (type == WATCH_VIDEO_TYPE_OUTFITS && outfits_) outfits_->refresh_video_reward_button(WATCH_VIDEO_STATE_CLOSED);
    if (type == WATCH_VIDEO_TYPE_GAMEOVER_COINS && gameOver_) gameOver_->showFollowUp(GameOverLayer::FollowUp::None);
    if (type == WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN) bossListMachineCompleted();
}

void GameScene::showCoinsLayer(int amount) {
    // One coins screen at a time. The callers add the coins before they call, so a skipped
    // animation costs the player nothing.
    if (coinsGiven_) return;
    coinsGiven_ = CoinsGiveLayer::create();
    if (!coinsGiven_) return;
    coinsGiven_->onFinished = [this] { didFinishedCoinsLayerAnimation(); };
    overlay_->addChild(coinsGiven_.get(), kCoinsGivenZ);
    coinsGiven_->prepare(amount);
    SoundDirector::playSound("coins/ev_ad_coins", false);
}

void GameScene::didFinishedCoinsLayerAnimation() {
    if (!coinsGiven_) return;
    coinsGiven_->removeFromParent();
    coinsGiven_.reset();
}

void GameScene::give_coins_from_settings(int amount, float delay) {
    later(delay, [this, amount] {
        Game::addCoins(amount);
        showCoinsLayer(amount);
        refreshCoinCounter(true);
        refresh_gunstore_button_animation();
        refreshShopBottoms(-1);
    });
}

void GameScene::didSelect_shop_social_coins(int amount, float delay) { give_coins_from_settings(amount, delay); }

// ---- the HUD's pulses ----------------------------------------------------------

bool GameScene::gunstore_pulse_due(int coins) {
    ShopManager* shop = ShopManager::getInstance();
    for (SHOP_ITEM gun : Shop::get_guns()) {
        if (shop->is_item_purchased(gun)) continue;
        const int page = Shop::getItemPage(gun);
        for (const PulsePage& p : kPulsePages)
            if (p.page == page && coins >= p.coins) return true;
    }
    return false;
}

void GameScene::pulse(SPButton* button, bool on) {
    if (!button || button->getContentSize().width <= 0) return;
    // The scale that makes the button 0.2 cw wide: with cw = 1000 and a picture 400 wide it is
    // 0.5, and the pulse peaks at 0.5875. It is worked out from the content size because the
    // present scale may be caught in mid-pulse.
    const float s = kMenuButtonWidth * getContainer()->getContentSize().width / button->getContentSize().width;
    if (!on) {
        button->stopActionByTag(kPulseTag);
        button->setScale(s);
        return;
    }
    // A running beat goes on undisturbed, so frequent refreshes do not make the button jump back
    // to the start of its pulse.
    if (button->getActionByTag(kPulseTag)) return;
    auto* beat = ve::RepeatForever::create(ve::EaseInOut::create(
        ve::Sequence::create({ve::ScaleTo::create(kPulseSeconds, kPulseScale * s), ve::ScaleTo::create(kPulseSeconds, s)}),
        2.0f));
    beat->setTag(kPulseTag);
    button->runAction(beat);
}

void GameScene::refresh_gunstore_button_animation() {
    if (hud_) pulse(hud_->getShopButton(), gunstore_pulse_due(Game::getCoins()));
}

void GameScene::refresh_blacklist_button_animation() {
    if (!hud_) return;
    std::vector<BlackListEntry> list = ShopManager::getInstance()->get_all_black_list_items();
    const bool done =
        !list.empty() && std::all_of(list.begin(), list.end(), [](const BlackListEntry& e) { return e.defeated; });
    pulse(hud_->getBossListButton(), done);
}

// ---- menu overlays -------------------------------------------------------------

void GameScene::didSelect_menu_shop() {
    if (!gameplay_) return;
    if (!shop_) {
        shop_ = ShopLayer::create();
        if (!shop_) return;
        shop_->onBack = [this] { didSelect_back_shop(); };
        bindShopScreen(shop_.get(), WATCH_VIDEO_TYPE_SHOP);
        shop_->onGunSelected = [this] {
            if (gameplay_) gameplay_->refresh_player_gun();
        };
        shop_->onPageChanged = [this](int page, bool first) {
            if (gameplay_) gameplay_->refresh_lamp(SHOP_PAGE_TYPE(page), first);
        };
        overlay_->addChild(shop_.get(), kShopZ);
    }
    slideForShop(true);
    gameplay_->add_shop_lamp();
}

// The wiring that both shops share. `video` is the type their watch button asks for; it decides
// later which screen gets its button refreshed when a video ends without a reward.
void GameScene::bindShopScreen(PagedShopLayer* screen, WATCH_VIDEO_TYPE video) {
    screen->onCoinsChanged = [this] { refreshCoinCounter(true); };
    screen->onWatchVideo = [video] {
        if (AdManager::getInstance()->is_available_VideoAd()) AdManager::getInstance()->show_VideoAd(video);
    };
    screen->onSocialCoins = [this](int coins, float delay) { didSelect_shop_social_coins(coins, delay); };
}

void GameScene::didSelect_back_shop() {
    if (shop_) shop_->removeFromParent();
    shop_.reset();
    if (gameplay_) gameplay_->remove_shop_lamp();
    slideForShop(false);
}

// Moves between menu and shop: the HUD buttons leave or return, this layer slides, and the world
// inside it zooms. `up` opens, false goes back to height 0 and scale 1.
void GameScene::slideForShop(bool up) {
    if (hud_) {
        if (up)
            hud_->move_out_all_buttons();
        else
            hud_->move_in_all_buttons();
    }
    // Both directions are stopped, so a shop closed halfway through its opening slide turns round
    // from where it is, with no second move pulling the other way.
    stopActionByTag(kSlideUpTag);
    stopActionByTag(kSlideBackTag);
    const int tag = up ? kSlideUpTag : kSlideBackTag;
    const float y = up ? kSlideHeight * getContainer()->getContentSize().height : 0;
    auto* slide = ve::EaseInOut::create(ve::MoveTo::create(kSlideSeconds, ve::Vec2(getPositionX(), y)), kSlideRate);
    slide->setTag(tag);
    runAction(slide);
    if (!gameplay_) return;
    // The world zooms about its own middle, which stays where it is.
    const float scale = up ? kShopZoom : 1;
    const ve::Vec2 middle(0.5f * gameplay_->getContentSize().width, 0.5f * gameplay_->getContentSize().height);
    // Where the middle of the world lies now. For a world of 1000 × 2000 at (0, 0) and scale 1 it
    // is (500, 1000); at 1.25 the target becomes (500 - 625, 1000 - 1250) = (-125, -250), and
    // going back to scale 1 gives (0, 0) again.
    const ve::Vec2 pivot = gameplay_->getPosition() + middle * gameplay_->getScale();
    gameplay_->stopActionByTag(kSlideUpTag);
    gameplay_->stopActionByTag(kSlideBackTag);
    // Scale and move share one easing and one duration. That holds the middle still all the way
    // through, not just at the two ends.
    auto* zoom = ve::EaseInOut::create(ve::Spawn::create({ve::ScaleTo::create(kSlideSeconds, scale),
                                                          ve::MoveTo::create(kSlideSeconds, pivot - middle * scale)}),
                                       kSlideRate);
    zoom->setTag(tag);
    gameplay_->runAction(zoom);
}

void GameScene::refreshShopBottoms(int videoState) {
    if (shop_) {
        shop_->refresh_video_reward_button(videoState);
        shop_->refresh_buy_gun_animation();
    }
    if (outfits_) {
        outfits_->refresh_video_reward_button(videoState);
        outfits_->refresh_buy_outfit_animation();
    }
}
void GameScene::didSelect_menu_outfits() {
    if (!gameplay_) return;
    if (!outfits_) {
        outfits_ = OutfitsLayer::create();
        if (!outfits_) return;
        outfits_->onBack = [this] { didSelect_back_outfits(); };
        outfits_->onItemDoubleSelected = [this] { didSelect_back_outfits(); };
        bindShopScreen(outfits_.get(), WATCH_VIDEO_TYPE_OUTFITS);
        outfits_->onRuby = [this](int page, bool flag, bool) {
            if (gameplay_) gameplay_->refresh_outfits_ruby(OUTFITS_PAGE_TYPE(page), false, flag);
        };
        outfits_->onOutfitBought = [this] { didBuyOutfit(); };
        overlay_->addChild(outfits_.get(), kShopZ);
    }
    slideForShop(true);
    gameplay_->add_outfits_ruby();
}

void GameScene::didSelect_back_outfits() {
    if (outfits_) outfits_->removeFromParent();
    outfits_.reset();
    if (gameplay_) gameplay_->remove_outfits_ruby();
    slideForShop(false);
}

void GameScene::didBuyOutfit() {
    // Cancels the refresh that shop_item_selected_didchange may have queued, leaving the change of
    // outfit to the animation.
    outfitRefreshDue_ = false;
    if (!gameplay_) {
        // Without a world there is no animation to wait for, so touches are left on.
        director()->getEventDispatcher()->setEnabled(true);
        return;
    }
    // This switches off touches for the whole game, not just for this layer, so they have to be
    // enabled again once the animation is over.
    director()->getEventDispatcher()->setEnabled(false);
    gameplay_->animate_purchase_outfit();
}



// Opens a screen in an empty slot. Null means that the slot is taken or that the screen could not
// be made; either way the caller stops, so call-backs are set only on a fresh screen.
template <class Screen>
Screen* GameScene::openInSlot(ve::RefPtr<Screen>& slot, int z) {
    if (slot) return nullptr;
    slot = Screen::create();
    if (slot) overlay_->addChild(slot.get(), z);
    return slot.get();
}

void GameScene::didSelect_menu_bosslist() {
    if (!openInSlot(bossList_, kBossListZ)) return;
    bossList_->prepare();
    bossList_->onBack = [this] { didSelect_back_bosslist(); };
    bossList_->onMachine = [this] { didSelectBossListMachine(); };
}

void GameScene::didSelect_back_bosslist() {
    if (bossList_) bossList_->removeFromParent();
    bossList_.reset();
}

void GameScene::didSelectBossListMachine() {
    didSelect_back_bosslist();
    openBonusMachine();
}

void GameScene::openBonusMachine() {
    // Reached from the boss list and from game_prepare, for a machine kept from an earlier launch.
    if (!openInSlot(machine_, kBonusMachineZ)) return;
    machine_->prepare();
    machine_->onWin = [this](BONUS_INF0 info) { didWinBossListMachine(info); };
    machine_->onEnd = [this] { bossListMachineCompleted(); };
    refresh_blacklist_button_animation();
    PlatformManager::logEvent("BOSS_LIST", "REWARAD_NUMBER",
                              std::to_string(ShopManager::getInstance()->get_current_blacklist_num()));
}

void GameScene::didWinBossListMachine(BONUS_INF0 info) {
    if (!bonus_machine::pay(info)) return;
    refreshCoinCounter(false);
    if (info.type == BONUS_INF0::kGun && gameplay_) gameplay_->refresh_player_gun();
}

void GameScene::bossListMachineCompleted() {
    if (leaving_) return;
    // Without this, the next game_prepare would load the kept machine and open it again.
    PendingBonusMachine::clear();
    // A score carried over from a completed level may be waiting in this world, so it is passed on
    // before the scene goes.
    if (gameplay_) Game::getInstance()->setGameScoreOnGameOver(gameplay_->getScore());
    replaceWithNewScene();
}

void GameScene::didSelect_settings() {
    if (settings_ || leaving_) return;
    settings_ = SettingsLayer::create();
    if (!settings_) return;
    settings_->animateOnEnter(true);
    settings_->setDelegate(this);
    settings_->onBack = [this] { didSelect_back_settings(); };
    settings_->onGiveCoins = [this](int amount, float delay) { give_coins_from_settings(amount, delay); };
    overlay_->addChild(settings_.get(), kSettingsZ);
}

void GameScene::didSelect_back_settings() {
    if (!settings_) return;
    // The settings screen holds a pointer back to this scene. It is cut before the screen is let
    // go, in case something else still keeps the screen alive.
    settings_->setDelegate(nullptr);
    settings_->removeFromParent();
    settings_.reset();
}

// ---- sharing -------------------------------------------------------------------

void GameScene::didSelect_menu_share() {
    if (share_ || leaving_) return;
    share_ = ShareLayer::create();
    if (!share_) return;
    share_->onClose = [this] { didSelect_share_close(); };
    share_->onShare = [this] { didSelect_share_share(); };
    overlay_->addChild(share_.get(), kShareZ);
    share_->prepare();
}

void GameScene::didSelect_share_close() {
    if (share_) share_->removeFromParent();
    share_.reset();
}

void GameScene::didSelect_share_share() { share(kShareCard); }

void GameScene::share(int type) {
    ve::EventDispatcher* touches = director()->getEventDispatcher();
    // Off for the length of the share, so the ways out must turn touches on again: the platform's
    // report does it after a share, and touchesBack when nothing is handed over.
    touches->setEnabled(false);
    // Not bound to this scene: whatever scene runs when the report comes
    // needs its touches back.
    PlatformManager::setShareDidFinishCallBack(
        [](bool) { ve::Director::getInstance()->getEventDispatcher()->setEnabled(true); });
    // The flash needs a running scene to show on; its end carries the share on.
    if (!director()->getRunningScene()) {
        shareAfterFlash(type);
        return;
    }
    // The scene may be replaced while the flash plays; this reference keeps the layer alive until
    // shareAfterFlash has run.
    ve::RefPtr<GameScene> self(this);
    SpaceDirector::flashScreen([self, type] { self->shareAfterFlash(type); });
}

void GameScene::shareAfterFlash(int type) {
    auto touchesBack = [] { director()->getEventDispatcher()->setEnabled(true); };
    if (type != kShareCard) {
        ve::log("share: nothing to share for type %d", type);
        touchesBack();
        return;
    }
    const std::string text = Game::getShareText();
    const std::string path = ve::FileUtils::getInstance()->getWritablePath() + ShareSquare::kSnapshotFile;
    // The scene is preferred as the root because the overlay is a sibling of this layer: a picture
    // taken from the layer alone would lack the HUD and the open screens.
    ve::Node* root = getScene() ? static_cast<ve::Node*>(getScene()) : static_cast<ve::Node*>(this);
    if (!ShareSquare::saveSnapshot(root, path)) {
        // The writer logged why; without a picture there is nothing to hand over.
        touchesBack();
        return;
    }
    // From here on, turning the touches back on is left to the call-back set in share.
    PlatformManager::share(path, text);
}
void GameScene::open_dailyReward() {
    // The request is taken back as it is answered, or the next check would open the reward a
    // second time.
    Game::getInstance()->setOpenDailyRewardASAP(false);
    if (!openInSlot(dailyReward_, kDailyRewardZ)) return;
    dailyReward_->setCoinCounter(coins_.get());
    dailyReward_->getOkButton()->setVoidTouchDownCallback([this] { didSelect_dailyreward_ok(); });
    dailyReward_->onCollect = [this](int amount) { didCollectDailyReward(amount); };
    dailyReward_->onGiftGun = [this](SHOP_ITEM gun) { didUnlockDailyGiftGun(gun); };
    const int collected = DailyRewards::getDailyRewardsCollected();
    PlatformManager::logEvent("DAILY REWARD", "COLLECTED_COUNT", std::to_string(collected));
    // Whole-number division: 5 to 9 collected rewards give gun 1, 10 to 14 give gun 2. The test
    // above it keeps out gun 0.
    if (collected > 4) PlatformManager::logEvent("DAILY REWARD", "COLLECTED_GUN", std::to_string(collected / 5));
}

void GameScene::didSelect_dailyreward_ok() {
    if (dailyReward_) dailyReward_->removeFromParent();
    dailyReward_.reset();
    // The reward's coins or gift gun may have changed whether an unowned gun is within reach.
    refresh_gunstore_button_animation();
}

void GameScene::didCollectDailyReward(int amount) {
    // Paid and marked handed over in the same frame: one store snapshot holds both.
    Game::addCoins(amount);
    DailyRewards::set_granted();
    refreshCoinCounter(true);
}

void GameScene::didUnlockDailyGiftGun(SHOP_ITEM gun) {
    ShopManager* shop = ShopManager::getInstance();
    // Owned already only when an earlier hand-over was cut short.
    if (!shop->is_item_purchased(gun)) shop->set_item_purchase(gun);
    shop->set_item_selected(gun);
    shop->set_item_not_new(gun);
    // Marked after the gun is stored. A hand-over cut short before this stays ungranted, and
    // check_daily_reward_to_spawn opens it again.
    DailyRewards::set_granted();
    if (hud_) hud_->refresh_guns_progress();
    if (gameplay_) gameplay_->refresh_player_gun();
}

void GameScene::settings_did_change(int setting) {
    Settings::setStateOn(setting, !Settings::getStateOn(setting));
    // Read after the toggle, so true means that the music has just been switched on. Music already
    // playing is not started over.
    if (setting == SETTINGS_TYPE_MUSIC && Settings::getStateOn(setting) && !SoundDirector::is_music_playing())
        SoundDirector::playBgMusic(kMenuMusic, true);
}

bool GameScene::check_daily_reward_to_spawn() {
    const bool inRun = gameplay_ && gameplay_->camera_follow;
    // A reward committed but never handed over is owed whatever the clock says.
    if (DailyRewards::get_ungranted() && !inRun) {
        open_dailyReward();
        return true;
    }
    const int period = DailyRewards::getDailyRewardsCollected() > 0 ? kDailyPeriod : kDailyPeriodFirst;
    SPWorldTime* world = SPWorldTime::getInstance();
    if (!world->passed_timer_validation(DailyRewards::kTimerKey, period)) return false;
    // Comes before getTimeLeft, which reads the same timer.
    if (world->time_available()) DailyRewards::restart_timer_if_ahead(world->get_time());
    Game* game = Game::getInstance();
    if (world->time_available() && SPTimers::getInstance()->getTimeLeft(DailyRewards::kTimerKey, period) < 1)
        game->setOpenDailyRewardASAP(true);
    // A request that falls due during a run stays set in Game, so a later check made outside a run
    // opens the reward.
    if (!game->getOpenDailyRewardASAP() || inRun) return false;
    open_dailyReward();
    return true;
}

void GameScene::open_rate_popup() {
    if (rate_) return;
    rate_ = RatePopup::create();
    if (!rate_) return;
    rate_->onNoThanks = [this] { didSelect_rate_no_thanks(); };
    rate_->onSure = [this] { didSelect_rate_sure(); };
    overlay_->addChild(rate_.get(), kRatePopupZ);
    rate_->animateOnEnter();
}

void GameScene::didSelect_rate_no_thanks() {
    if (rate_) rate_->removeFromParent();
    rate_.reset();
    PlatformManager::logEvent("RATE POPUP", "PRESSED", "NO");
}

void GameScene::didSelect_rate_sure() {
    if (rate_) rate_->removeFromParent();
    rate_.reset();
    didSelect_menu_rate();
    PlatformManager::logEvent("RATE POPUP", "PRESSED", "YES");
}

void GameScene::didSelect_menu_rate() {
    PlatformManager::open_store_page();
    // The tap itself is what counts: it is recorded as soon as the store page is opened, whether
    // or not a rating follows.
    RatePopup::setPressedRate(true);
}

// ---- leaderboards ---------------------------------------------------------------

void GameScene::submit_leaderboards_values() {
    if (!Game::is_gplay_connected()) return;
    const int best = Game::getScore(0);
    const int headshots = store().getIntegerForKey("headshots", 0);
    if (best > 0) PlatformManager::submitScore(kBoardScore, best);
    if (headshots > 0) PlatformManager::submitScore(kBoardHeadshots, headshots);
    // The index counts from 0 and the board from 1, so the first level is sent as 1. Unlike the
    // two values above, it is sent without a test for zero.
    PlatformManager::submitScore(kBoardLevel, Game::getLevelIndex() + 1);
}

void GameScene::didSelect_menu_leaderboards() {
    // When not connected, the tap starts the sign-in instead; the boards then need another tap,
    // since onConnectionStatusChanged only stores the flag.
    if (Game::is_gplay_connected())
        PlatformManager::showAllLeaderboards();
    else
        PlatformManager::signin(true);
}

void GameScene::onConnectionStatusChanged(int status) {
    if (status != PlatformManager::kPlayServicesConnected) return;
    store().setBoolForKey("gplayconnected", true);
    // Written out at once, so the flag does not depend on a later save.
    ve::UserDefault::getInstance()->flush();
}

// ---- the back key ---------------------------------------------------------------

void GameScene::openExitDialog(bool inRun) {
    exit_ = ExitLayer::create();
    if (!exit_) return;
    exit_->prepare(inRun ? "EXIT TO MENU?" : "QUIT THE GAME?");
    if (inRun)
        exit_->onYes = [this] { didSelect_exit_to_main_menu(); };
    else
        exit_->onYes = [this] { didSelect_quit_the_game(); };
    exit_->onNo = [this] { didSelect_exit_layer_no(); };
    overlay_->addChild(exit_.get(), kExitZ);
}

void GameScene::closeExitDialog() {
    if (exit_) exit_->removeFromParent();
    exit_.reset();
}

void GameScene::didSelect_exit_layer_no() { closeExitDialog(); }

// Deals with one thing per press, in a fixed order: shop, outfits, settings, boss list, then an
// exit dialog that is already open. A new exit dialog is opened only when none of these took the
// press.
void GameScene::onKeyReleased() {
    // The shops: their note or popup first, then the screen itself.
    if (shop_) {
        if (!shop_->closeTopLayer()) didSelect_back_shop();
        return;
    }
    if (outfits_) {
        if (!outfits_->closeTopLayer()) didSelect_back_outfits();
        return;
    }
    if (!gameplay_ || leaving_) return;
    if (settings_) {
        didSelect_back_settings();
        return;
    }
    if (bossList_ && !machine_) {
        SPButton* close = bossList_->getCloseButton();
        // game_prepare switches the close button off when all bosses are defeated, and the key
        // follows it: the press is used up, but the list stays.
        if (close && close->isActive()) didSelect_back_bosslist();
        return;
    }
    if (exit_) {
        // Back on the open dialog does the same as its no button.
        closeExitDialog();
        return;
    }
    openExitDialog(gameplay_->camera_follow);
}
