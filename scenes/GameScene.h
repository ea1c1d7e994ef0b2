#pragma once
// The game's one scene and the conductor of everything the player sees around
// a run. Each scene builds a fresh gameplay layer, HUD and coin counter, waits
// on the menu for the tap that starts the run, receives every report of the
// gameplay layer and opens and closes the overlays, each into a slot of its
// own on the overlay layer (so they stay put while this layer slides or
// shakes). Restarting, completing a level and leaving to the menu replace the
// scene with a new one; only the process-wide services and the stores carry
// over, with a carried score and streak after a completed level.
//
// Screens never call each other: each reports through call-backs this scene
// binds, and this scene removes it. Game thread only.
#include <array>
#include <string>

#include "core/WorldIds.h"
#include "gameplay/GameplayDelegate.h"
#include "platform/AdManagerDelegate.h"
#include "platform/PlatformManager.h"
#include "progression/BonusMachineRules.h"
#include "progression/ShopManager.h"
#include "scenes/GameLayer.h"
#include "scenes/RunTally.h"
#include "scenes/SettingsDelegate.h"

class BonusMachineLayer;
class BossListLayer;
class CoinsAmmountSprite;
class CoinsGiveLayer;
class ContinueLayer;
class DailyRewardLayer;
class ExitLayer;
class GameOverLayer;
class Gameplayb2d;
class HudLayer;
class OutfitsLayer;
class PagedShopLayer;
class RatePopup;
class ShopLayer;
class SettingsLayer;
class ShareLayer;
namespace ve {
class Scene;
}

class GameScene : public GameLayer,
                  public GameplayDelegate,
                  public ShopManagerDelegate,
                  public AdManagerDelegate,
                  public PlayServicesListener,
                  public SettingsDelegate {
public:
    static constexpr int kLayerTag = node_tag::kMainLayer;

    // Depths of this layer's children and of the overlays on the overlay layer.
    static constexpr int kGameplayZ = 50;
    static constexpr int kHitFlashZ = 70;
    static constexpr int kSideBarZ = 999;
    static constexpr int kHudZ = 100;
    static constexpr int kShopZ = 120;  // weapon shop and outfits
    static constexpr int kDailyRewardZ = 125;
    static constexpr int kBonusMachineZ = 137;
    static constexpr int kSettingsZ = 138;
    static constexpr int kCoinsGivenZ = 139;
    static constexpr int kCoinCounterZ = 140;
    static constexpr int kBossListZ = 145;
    static constexpr int kContinueZ = 500;
    static constexpr int kShareZ = 800;
    static constexpr int kRatePopupZ = 900;
    static constexpr int kExitZ = 9999;
    static constexpr int kLoadingZ = 99999;
    static constexpr int kGameOverZ = 0;
    // Action tags on this layer.
    static constexpr int kShakeTag = 2221;
    static constexpr int kZoomTag = 2222;
    static constexpr int kSlideUpTag = 11;
    static constexpr int kSlideBackTag = 12;
    // The HUD buttons' pulse.
    static constexpr int kPulseTag = 1;
    // share(type): the result card.
    static constexpr int kShareCard = 1;

    // A new scene with a new main layer, prepared for a run: the menu, waiting
    // for the starting tap. Autoreleased.
    static ve::Scene* createScene();
    // The main layer of `scene`, or null.
    static GameScene* find(ve::Scene* scene);

    bool init() override;
    // Refuses touches in the top and bottom 5 % of the screen; during a run
    // hands the touch to the gameplay layer, on the menu starts the run (the
    // starting tap fires nothing).
    bool onTouchBegan(ve::Touch* touch) override;
    void onTouchMoved(ve::Touch* touch) override;
    void onTouchEnded(ve::Touch* touch) override;

    // ---- what a player and a test look at ----
    Gameplayb2d* gameplay() const { return gameplay_.get(); }
    GameLayer* overlay() const { return overlay_.get(); }
    HudLayer* hud() const { return hud_.get(); }
    CoinsAmmountSprite* coinCounter() const { return coins_.get(); }
    ContinueLayer* continueLayer() const { return continue_.get(); }
    GameOverLayer* gameOverLayer() const { return gameOver_.get(); }
    ExitLayer* exitLayer() const { return exit_.get(); }
    RatePopup* ratePopup() const { return rate_.get(); }
    CoinsGiveLayer* coinsGivenLayer() const { return coinsGiven_.get(); }
    BossListLayer* bossListLayer() const { return bossList_.get(); }
    BonusMachineLayer* bonusMachineLayer() const { return machine_.get(); }
    DailyRewardLayer* dailyRewardLayer() const { return dailyReward_.get(); }
    ShopLayer* shopLayer() const { return shop_.get(); }
    OutfitsLayer* outfitsLayer() const { return outfits_.get(); }
    ShareLayer* shareLayer() const { return share_.get(); }
    SettingsLayer* settingsLayer() const { return settings_.get(); }
    ve::Sprite* hitFlash() const { return hitFlash_.get(); }
    bool prepared() const { return prepared_; }
    // The starting tap was taken: the menu has gone and the run is on.
    bool started() const { return started_; }
    // Reports of this scene's gameplay layer.
    int reported(GameplayReport report) const { return reports_[static_cast<int>(report)]; }
    // The launch's tally (RunTally::session()).
    const RunTally& tally() const { return RunTally::session(); }

    // ---- flow ----
    void game_show_continue();
    void didSelect_continue_continue();
    void didSelect_continue_nothanks(bool fast);
    void didSelect_continue_timefinished() { didSelect_continue_nothanks(false); }
    void didSelect_gameover_restart();
    void didSelect_gameover_share();
    void didSelect_gameover_video();
    void didSelect_exit_to_main_menu();
    void didSelect_quit_the_game();
    void didSelect_exit_layer_no();
    void onKeyReleased();  // the back key

    // ---- menu and overlays ----
    // The weapon shop / the outfits screen: opened (once) and bound, the menu
    // moves out, the world slides up and zooms in, and the lamp / the lockers
    // come; asked again while open, only the slide runs again.
    void didSelect_menu_shop();
    void didSelect_menu_outfits();
    // Closes it: the screen and its dressing go, the menu and the world come back.
    void didSelect_back_shop();
    void didSelect_back_outfits();
    void didSelect_menu_bosslist();
    void didSelect_back_bosslist();
    // The boss list's claim: the list goes, the bonus machine opens.
    void didSelectBossListMachine();
    // Pays a spin's prize once (a prize already paid is not paid again).
    void didWinBossListMachine(BONUS_INF0 info);
    // The machine's end: a new scene that keeps the score.
    void bossListMachineCompleted();
    void didSelect_settings();
    void didSelect_back_settings();
    void didSelect_menu_share();
    void didSelect_menu_leaderboards();
    void didSelect_menu_rate();
    void open_rate_popup();
    void didSelect_rate_no_thanks();
    void didSelect_rate_sure();
    bool check_daily_reward_to_spawn();
    void open_dailyReward();
    // The daily reward's hand-over: coins, or day five's gun (owned, worn, seen).
    void didCollectDailyReward(int amount);
    void didUnlockDailyGiftGun(SHOP_ITEM gun);
    void didSelect_dailyreward_ok();
    // The share overlay's buttons.
    void didSelect_share_close();
    void didSelect_share_share();
    // Type 1 shares the result card: touch dispatch goes off until the
    // platform reports the share finished (or at once when nothing could be
    // shared); after the white flash a fresh card is rendered into
    // "snapshot.png" in the writable folder and handed with the share text
    // to the platform.
    void share(int type);

    // ---- coins ----
    // Shows the coins-given burst (the caller adds the coins).
    void showCoinsLayer(int amount);
    void didFinishedCoinsLayerAnimation();
    // After `delay` seconds: add the coins, show the burst, refresh the counter.
    void give_coins_from_settings(int amount, float delay);
    void didSelect_shop_social_coins(int amount, float delay);

    // ---- HUD pulses ----
    void refresh_gunstore_button_animation();
    void refresh_blacklist_button_animation();
    // Whether the shop button should pulse with `coins` coins.
    static bool gunstore_pulse_due(int coins);

    // ---- leaderboards ----
    void submit_leaderboards_values();

    // ---- GameplayDelegate ----
    void gameplay_gameover(bool fast) override;
    void gameplay_score_did_changed() override;
    void gameplay_shooted_enemy(bool head) override;
    void gameplay_perfect_shot_start() override;
    void gameplay_perfect_shot_end() override;
    void gameplay_shake_screen(int kind) override;
    void gameplay_zoom_effect(int kind) override;
    void gameplay_collect_coin() override;
    void gameplay_level_completed() override;
    void gameplay_did_shoot_last_enemy() override;
    void gameplay_update_level_bar() override;
    void gameplay_enable_boss_hearts_bar(int hearts, ENEMY_TYPE type) override;
    void gameplay_refresh_boss_hearts_bar(int hearts) override;

    // ---- other delegates ----
    void shop_item_selected_didchange(SHOP_ITEM item) override;
    void ad_video_didchange_state(WATCH_VIDEO_TYPE type, WATCH_VIDEO_STATE state) override;
    void onConnectionStatusChanged(int status) override;
    // Flips the switch. Music switched on with no tune playing starts the
    // menu's tune, so the player hears the switch at once.
    void settings_did_change(int setting) override;

    // Stored "rate_delay_counter" and "pressed_rate" live with the rate popup.
    static constexpr int kVideoCoins = kRewardedVideoCoins;
    static constexpr float kVideoRewardDelay = 0.25f;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    GameScene() = default;
    ~GameScene() override;

private:
    void game_prepare();
    void addSideBars(const ve::Color3B& colour);
    void recolourSideBars(SHOP_ITEM outfit);
    void placeCoinCounter();
    void refreshCoinCounter(bool animated);
    void startRun();
    // Step 4 of a game over, from the gameplay's report or after no thanks.
    void gameOver(bool fast);
    void fillGameOver();
    void showGameOver(bool fast);
    void keepBestScore();
    void replaceWithNewScene();
    void openExitDialog(bool inRun);
    void closeExitDialog();
    void videoWatched(WATCH_VIDEO_TYPE type);
    void videoEndedWithoutReward(WATCH_VIDEO_TYPE type);
    void grantVideoCoins();
    // Pays, without the burst, the video coins not granted yet.
    void payUnpaidVideoCoins();
    void playHitFlash();
    void shareAfterFlash(int type);
    void pulse(SPButton* button, bool on);
    void openBonusMachine();
    // Creates the screen into its empty slot on the overlay at `z`; null (and
    // nothing made) when the slot is taken or the screen cannot be built.
    template <class Screen>
    Screen* openInSlot(ve::RefPtr<Screen>& slot, int z);
    // The call-backs both shops share: coins, videos of type `video`, social coins.
    void bindShopScreen(PagedShopLayer* screen, WATCH_VIDEO_TYPE video);
    // The world slides up and zooms in for a shop (or back down and out).
    void slideForShop(bool up);
    // The shops' video buttons and buy pulses after coins or videos changed.
    void refreshShopBottoms(int videoState);
    // An outfit was bought or claimed on the outfits screen: touches wait
    // for the world's put-on animation, which dresses the gunman.
    void didBuyOutfit();
    void count(GameplayReport report) { ++reports_[static_cast<int>(report)]; }
    // Runs `step` after `seconds` of this layer's time (stopped with the layer).
    void later(float seconds, std::function<void()> step);

    bool prepared_ = false;
    bool started_ = false;
    bool leaving_ = false;       // a new scene has been asked for
    bool scoredHit_ = false;     // the last hit report followed a score change
    int unpaidVideoCoins_ = 0;   // watched-video coins waiting for the reward's delay
    ve::RefPtr<Gameplayb2d> gameplay_;
    ve::RefPtr<GameLayer> overlay_;
    ve::RefPtr<HudLayer> hud_;
    ve::RefPtr<CoinsAmmountSprite> coins_;
    ve::RefPtr<ContinueLayer> continue_;
    ve::RefPtr<GameOverLayer> gameOver_;
    ve::RefPtr<ExitLayer> exit_;
    ve::RefPtr<RatePopup> rate_;
    ve::RefPtr<CoinsGiveLayer> coinsGiven_;
    ve::RefPtr<BossListLayer> bossList_;
    ve::RefPtr<BonusMachineLayer> machine_;
    ve::RefPtr<DailyRewardLayer> dailyReward_;
    ve::RefPtr<ShopLayer> shop_;
    ve::RefPtr<OutfitsLayer> outfits_;
    // The world's re-dress for a newly worn outfit waits for the end of the
    // report that chose it: a purchase puts it on within its own animation.
    bool outfitRefreshDue_ = false;
    ve::RefPtr<ShareLayer> share_;
    ve::RefPtr<SettingsLayer> settings_;
    ve::RefPtr<ve::Sprite> hitFlash_;
    ve::RefPtr<ve::Sprite> sideBars_[2];
    std::array<int, static_cast<int>(GameplayReport::count)> reports_{};
};
