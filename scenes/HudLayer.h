#pragma once
// The head-up display over the gameplay. Before the run it is the main menu:
// logo, best score, "TAP TO START", the three large menu buttons with their
// progress fills (boss list, outfits, weapon shop) and the small top row
// (settings, leaderboards, share). Once the run starts only the score and the
// level bar stay; a boss brings its skull, name and life bar.
//
// Touches pass through the layer to the scene below; only its buttons claim
// them, and each reports through its call-back (skipped while unset).
#include <functional>

#include "core/GameIds.h"
#include "scenes/BossLifeBar.h"
#include "scenes/GameLayer.h"
#include "scenes/LevelBar.h"

class HudLayer : public GameLayer {
public:
    // Action tags.
    static constexpr int kMenuMoveTag = 11;  // menu buttons and tap label sliding out or in
    static constexpr int kBlinkTag = 12;     // the tap label's blink

    // Builds everything and sets the fills. Autoreleased.
    static HudLayer* create();
    bool init() override;
    bool onTouchBegan(ve::Touch* touch) override { return false; }

    // The run started: the menu leaves, the score fades in.
    void on_gameplay_start();
    // The level bar and the boss's parts hide.
    void on_gameover();
    // "%i" of the score; gold once it is above 0 and not below the best score.
    void change_score_label(int score);
    // A shop opened / closed: the menu slides down out of sight and back.
    void move_out_all_buttons();
    void move_in_all_buttons();
    void refresh_guns_progress();
    void refresh_outfits_progress();
    // A boss arrives with `hearts` hit points.
    void enable_boss_hearts_indicator(int hearts, ENEMY_TYPE type);
    void refresh_boss_hearts_indicator(int hp);
    // How far below the screen's middle the menu row lies: 0.3 ch.
    float menu_buttons_offset() const;

    // ---- the fills' rules ----
    // guns owned × 100 ÷ guns in the catalogue (whole numbers), 0 while only
    // one is owned (the starting gun), within 0..100.
    static int ownedPercent(int owned, int total);
    // defeated ÷ entries × 100, within 0..100; 0 for an empty list.
    static float defeatedPercent(int defeated, int entries);

    // ---- what the buttons report ----
    std::function<void()> onShop, onOutfits, onBossList, onSettings, onLeaderboards, onShare;

    // ---- parts (the main scene pulses the shop and boss-list buttons) ----
    ve::Label* getScoreLabel() const { return scoreLabel_.get(); }
    ve::Label* getTapLabel() const { return tapLabel_.get(); }
    ve::Label* getBestLabel() const { return bestLabel_.get(); }
    ve::Sprite* getLogo() const { return logo_.get(); }
    LevelBar* getLevelBar() const { return levelBar_.get(); }
    SPButton* getShopButton() const { return shopButton_.get(); }
    SPButton* getOutfitsButton() const { return outfitsButton_.get(); }
    SPButton* getBossListButton() const { return bossListButton_.get(); }
    SPButton* getSettingsButton() const { return settingsButton_.get(); }
    SPButton* getLeaderboardsButton() const { return leaderboardsButton_.get(); }
    SPButton* getShareButton() const { return shareButton_.get(); }
    ve::ProgressTimer* getShopFill() const { return shopFill_.get(); }
    ve::ProgressTimer* getOutfitsFill() const { return outfitsFill_.get(); }
    ve::ProgressTimer* getBossListFill() const { return bossListFill_.get(); }
    // Null until the first boss arrives.
    BossLifeBar* getBossLifeBar() const { return bossLifeBar_.get(); }
    ve::Sprite* getSkull() const { return skull_.get(); }
    ve::Label* getBossName() const { return bossName_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    HudLayer() = default;
    ~HudLayer() override = default;

private:
    void buildLabels(const ContainerLayout& l);
    void buildMenuRow(const ContainerLayout& l);
    void buildTopRow(const ContainerLayout& l);
    SPButton* addButton(const char* picture, float width, float touchArea, std::function<void()>* callback);
    void slideMenu(float drop);
    void fadeTopRow(uint8_t opacity, bool active);
    void buildBossParts(int hearts, ENEMY_TYPE type);
    void bossEntrance();

    ve::RefPtr<ve::Label> scoreLabel_, tapLabel_, bestLabel_;  // children while shown
    ve::RefPtr<ve::Sprite> logo_;
    ve::RefPtr<LevelBar> levelBar_;
    ve::RefPtr<SPButton> shopButton_, outfitsButton_, bossListButton_;
    ve::RefPtr<SPButton> settingsButton_, leaderboardsButton_, shareButton_;
    ve::RefPtr<ve::ProgressTimer> shopFill_, outfitsFill_, bossListFill_;
    ve::RefPtr<BossLifeBar> bossLifeBar_;
    ve::RefPtr<ve::Sprite> skull_;
    ve::RefPtr<ve::Label> bossName_;
};
