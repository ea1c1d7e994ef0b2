// The HUD and its three small displays: where the menu and the run's parts
// sit on two windows, the menu buttons' fills and reports, the run starting,
// the shops sliding the menu away, a boss arriving, the score's tint, the coin
// counter's width, the boss's life bar and the level bar.
#include <climits>
#include <cmath>
#include <string>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "progression/Shop.h"
#include "scenes/BossLifeBar.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/HudLayer.h"
#include "scenes/LevelBar.h"
#include "screens_fixture.h"

namespace {

using screens_test::ScreenTest;

// The sizes a window gives the HUD's table, worked out here independently.
struct Frame {
    // Members are initialised in declaration order, and cw, ch and header are computed from W and
    // H, so those two must stay first. A window of 600 by 800 gives cw = min(600, 450) = 450 and
    // ch = min(1062, 800) = 800.
    float W, H, cw, ch, header;
    explicit Frame(ve::Size window)
        : W(window.width), H(window.height), cw(std::min(W, 0.5625f * H)), ch(std::min(1.77f * W, H)),
          header(0.965f * H) {}
    // Left edge of the centred container, 0 when it is as wide as the window; at 600 by 800 it is
    // (600 - 450) / 2 = 75.
    float left() const { return (W - cw) / 2; }
    float menuRow() const { return H / 2 - 0.3f * ch; }
};

// The bounding box includes the node's scale, so these two measure the drawn size, whatever the
// size of the picture itself.
float widthOf(const ve::Node* node) { return node->getBoundingBox().size.width; }
float heightOf(const ve::Node* node) { return node->getBoundingBox().size.height; }

class HudTest : public ScreenTest {
protected:
    HudLayer* hud() { return show(HudLayer::create(), 100); }
    // Writes only to the shop's record. A test calls refresh_guns_progress afterwards, before it
    // reads the fill.
    static void own(std::initializer_list<int> guns) {
        for (int gun : guns) ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(gun));
    }
};

TEST_F(HudTest, TheMenuAndTheRunPartsSitWhereTheTablePutsThem) {
    for (const ve::Size window : {screens_test::kPortrait, screens_test::kThreeByFour}) {
        SCOPED_TRACE(std::to_string(int(window.width)) + " x " + std::to_string(int(window.height)));
        useScreen(window);
        const Frame f(window);
        HudLayer* h = hud();

        ve::Label* score = h->getScoreLabel();
        // The inset is a share of the window's width W, while the header's buttons use shares of
        // cw, so the two differ wherever the container is narrower than the window.
        app_test::expectNear(score->getPosition(), {f.left() + 0.05f * f.W, f.header});
        // Anchored at its left edge, the score grows to the right as digits are added and its
        // start stays put.
        EXPECT_EQ(score->getAnchorPoint(), ve::Vec2(0, 0.5f));
        EXPECT_FLOAT_EQ(score->getFontSize(), 0.04f * f.H);
        EXPECT_EQ(score->getOpacity(), 0) << "hidden on the menu";

        app_test::expectNear(h->getTapLabel()->getPosition(), {f.W / 2, f.H / 2 - 0.18f * f.ch});
        EXPECT_FLOAT_EQ(h->getTapLabel()->getFontSize(), 0.03f * f.ch);

        LevelBar* bar = h->getLevelBar();
        app_test::expectNear(bar->getPosition(), {f.W / 2, f.header - 0.065f * f.ch});
        EXPECT_NEAR(widthOf(bar), 0.5f * f.cw, 1e-3);
        EXPECT_EQ(bar->getOpacity(), 255);
        EXPECT_EQ(bar->getFill()->getPercentage(), 0);

        ve::Sprite* logo = h->getLogo();
        EXPECT_NEAR(widthOf(logo), f.cw, 1e-3);
        // The logo is placed from the level bar and the best score from the logo, both by the
        // logo's height, which follows from its picture once the width is cw. Hence these two
        // checks start from measured positions.
        app_test::expectNear(logo->getPosition(), {f.W / 2, bar->getPositionY() - 0.95f * heightOf(logo)});
        app_test::expectNear(h->getBestLabel()->getPosition(), {f.W / 2, logo->getPositionY() - 0.95f * heightOf(logo)});
        EXPECT_FLOAT_EQ(h->getBestLabel()->getFontSize(), 0.05f * f.ch);
        EXPECT_NEAR(h->menu_buttons_offset(), 0.3f * f.ch, 1e-3);

        // Expected place and drawn width of each button. The 0.015 H added for the three in the
        // header is half the settings button's width of 0.03 H, and it stays the same for the two
        // wider ones.
        struct Place {
            const char* name;
            SPButton* button;
            float x, y, width;
        } places[] = {
            {"shop", h->getShopButton(), f.W / 2 + 0.35f * f.cw, f.menuRow(), 0.2f * f.cw},
            {"outfits", h->getOutfitsButton(), f.W / 2 + 0.12f * f.cw, f.menuRow(), 0.2f * f.cw},
            {"boss list", h->getBossListButton(), f.W / 2 - 0.11f * f.cw, f.menuRow(), 0.2f * f.cw},
            {"settings", h->getSettingsButton(), f.left() + 0.05f * f.cw + 0.015f * f.H, f.header, 0.03f * f.H},
            {"leaderboards", h->getLeaderboardsButton(), f.left() + 0.155f * f.cw + 0.015f * f.H, f.header,
             0.05f * f.H},
            {"share", h->getShareButton(), f.left() + 0.26f * f.cw + 0.015f * f.H, f.header, 0.035f * f.H},
        };
        for (const Place& p : places) {
            SCOPED_TRACE(p.name);
            app_test::expectNear(p.button->getPosition(), {p.x, p.y});
            EXPECT_NEAR(widthOf(p.button), p.width, 1e-3);
        }
    }
}

TEST_F(HudTest, TheMenuFillsFollowTheirRules) {
    // One gun of 72 is 1.39 percent and would be cut to 1, yet the first row expects 0: the lone
    // starting gun counts as no progress.
    struct Case {
        int owned, total, percent;
    } cases[] = {
        {1, 72, 0},     // the starting gun alone
        {3, 72, 4},     // 300 / 72 = 4.17, cut
        {4, 72, 5},
        {3, 60, 5},
        {72, 72, 100},
        {0, 72, 0},
        {90, 72, 100},  // more than the catalogue: kept at 100
        {2, 0, 0},      // no catalogue: nothing to fill
    };
    // Because the result is cut and not rounded, 100 means that the whole catalogue is owned: 71
    // of 72 is 98.6 and gives 98.
    for (const Case& c : cases)
        EXPECT_EQ(HudLayer::ownedPercent(c.owned, c.total), c.percent) << c.owned << " of " << c.total;
    // Unlike ownedPercent this keeps the fraction, 33.33 for one of three, but it has the same
    // limits: 0 without a total and at most 100.
    EXPECT_FLOAT_EQ(HudLayer::defeatedPercent(1, 3), 100.0f / 3);
    EXPECT_FLOAT_EQ(HudLayer::defeatedPercent(0, 0), 0);
    EXPECT_FLOAT_EQ(HudLayer::defeatedPercent(5, 3), 100);
}

TEST_F(HudTest, TheShopFillShowsTheGunsOwnedOfTheCatalogue) {
    ASSERT_EQ(Shop::get_guns().size(), 72u) << "the cases below assume the 72-gun catalogue";
    HudLayer* h = hud();
    EXPECT_EQ(h->getShopFill()->getPercentage(), 0) << "only the starting gun";
    // With the starting gun these make three owned, and 300 / 72 is cut to 4; the next gun makes
    // 400 / 72, cut to 5.
    own({10, 17});
    h->refresh_guns_progress();
    EXPECT_EQ(h->getShopFill()->getPercentage(), 4) << "3 of 72";
    own({20});
    h->refresh_guns_progress();
    EXPECT_EQ(h->getShopFill()->getPercentage(), 5) << "4 of 72";

    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(10005));
    h->refresh_outfits_progress();
    // The 2 is this outfit and the one owned from the start. The catalogue's size is read here, so
    // adding outfits does not break the check.
    EXPECT_EQ(h->getOutfitsFill()->getPercentage(), 2 * 100 / int(Shop::get_outfits().size()));

    // Each fill lies behind its button's picture and grows upwards.
    ve::ProgressTimer* fill = h->getShopFill();
    EXPECT_EQ(fill->getParent(), h->getShopButton()->getContentSprite());
    EXPECT_LT(fill->getLocalZOrder(), 0);
    // The midpoint keeps the bottom edge fixed and the change rate lets only the height vary; the
    // fill needs both to rise from below.
    EXPECT_EQ(fill->getMidpoint(), ve::Vec2(0.5f, 0));
    EXPECT_EQ(fill->getBarChangeRate(), ve::Vec2(0, 1));
    EXPECT_EQ(fill->getSprite()->getColor(), ve::Color3B(0, 176, 237));
    EXPECT_EQ(h->getOutfitsFill()->getSprite()->getColor(), ve::Color3B(196, 129, 252));
    EXPECT_EQ(h->getBossListFill()->getSprite()->getColor(), ve::Color3B(239, 160, 57));
}

TEST_F(HudTest, ButtonsReportTheirTapsAndEveryOtherTouchPassesThrough) {
    int* fellThrough = catchFallThrough();
    HudLayer* h = hud();
    // One string records which callbacks ran, how often and in what order, so a button that
    // reports twice or calls another's callback changes the text.
    std::string heard;
    h->onShop = [&heard] { heard += "shop "; };
    h->onOutfits = [&heard] { heard += "outfits "; };
    h->onBossList = [&heard] { heard += "bosslist "; };
    h->onSettings = [&heard] { heard += "settings "; };
    h->onLeaderboards = [&heard] { heard += "leaderboards "; };
    // share left unset: its tap is skipped
    for (SPButton* b : {h->getShopButton(), h->getOutfitsButton(), h->getBossListButton(), h->getSettingsButton(),
                        h->getLeaderboardsButton(), h->getShareButton()})
        tapOn(b);
    EXPECT_EQ(heard, "shop outfits bosslist settings leaderboards ");
    // This includes the share button: without a callback it still claims its tap, so the gameplay
    // below does not take it for a shot.
    EXPECT_EQ(*fellThrough, 0);
    tap({20, 300});
    EXPECT_EQ(*fellThrough, 1) << "the HUD itself claims no touch";
}

TEST_F(HudTest, StartingTheRunTakesTheMenuAwayAndShowsTheScore) {
    int* fellThrough = catchFallThrough();
    HudLayer* h = hud();
    // Taken before the run starts, because the button then loses its parent and has no place on
    // the screen any more.
    const ve::Vec2 shopPlace = placeOf(h->getShopButton());
    int shops = 0;
    h->onShop = [&shops] { ++shops; };
    h->on_gameplay_start();
    // These four leave the tree at once, before any frame has run, while the logo and the best
    // score only have to be transparent by 0.35 s. The casts give the list a single element type.
    for (ve::Node* gone : {static_cast<ve::Node*>(h->getTapLabel()), static_cast<ve::Node*>(h->getShopButton()),
                           static_cast<ve::Node*>(h->getSettingsButton()), static_cast<ve::Node*>(h->getShareButton())})
        EXPECT_EQ(gone->getParent(), nullptr);
    seconds(0.35f);
    EXPECT_EQ(h->getLogo()->getOpacity(), 0);
    EXPECT_EQ(h->getBestLabel()->getOpacity(), 0);
    EXPECT_EQ(h->getScoreLabel()->getOpacity(), 255);
    tap(shopPlace);
    EXPECT_EQ(shops, 0);
    EXPECT_EQ(*fellThrough, 1) << "the first shot's tap reaches the gameplay";
}

TEST_F(HudTest, AScoreIsGoldOnlyAboveZeroAndAtLeastTheBest) {
    HudLayer* h = hud();
    const ve::Color3B gold(244, 193, 79), white(255, 255, 255);
    // Both conditions have to hold: 1 against a best of -3 is gold, but 0 against -3 stays white
    // although it beats the best.
    struct Case {
        int score, best;
        bool gold;
    } cases[] = {{0, 0, false}, {5, 5, true}, {4, 5, false}, {6, 5, true}, {1, -3, true}, {0, -3, false}};
    for (const Case& c : cases) {
        // The label is told only the new score, so the best to compare it with has to be stored
        // first.
        Game::setScore(c.best, 0);
        h->change_score_label(c.score);
        EXPECT_EQ(h->getScoreLabel()->getString(), std::to_string(c.score));
        EXPECT_EQ(h->getScoreLabel()->getColor(), c.gold ? gold : white) << c.score << " against " << c.best;
    }
}

TEST_F(HudTest, AShopSlidesTheMenuDownAndBackWhileTheTopRowFades) {
    int* fellThrough = catchFallThrough();
    HudLayer* h = hud();
    // No useScreen call is made in this test, so the expected numbers hold only while the
    // fixture's own window is kPortrait.
    const Frame f(screens_test::kPortrait);
    int settings = 0;
    h->onSettings = [&settings] { ++settings; };
    const ve::Vec2 settingsPlace = placeOf(h->getSettingsButton());

    h->move_out_all_buttons();
    // The level bar's fill and label are gone in the same call, before any time passes; the logo
    // and the top row are checked after the 0.45 s.
    EXPECT_EQ(h->getLevelBar()->getFill()->getOpacity(), 0);
    EXPECT_EQ(h->getLevelBar()->getLabel()->getOpacity(), 0);
    seconds(0.45f);
    for (SPButton* b : {h->getShopButton(), h->getOutfitsButton(), h->getBossListButton()})
        EXPECT_NEAR(b->getPositionY(), f.menuRow() - 0.5f * f.ch, 1e-3);
    // The label rests 0.18 ch below the middle and slides by the same 0.5 ch as the buttons, which
    // makes 0.68.
    EXPECT_NEAR(h->getTapLabel()->getPositionY(), f.H / 2 - 0.68f * f.ch, 1e-3);
    EXPECT_EQ(h->getSettingsButton()->getContentSprite()->getOpacity(), 0);
    EXPECT_EQ(h->getLogo()->getOpacity(), 0);
    tap(settingsPlace);
    EXPECT_EQ(settings, 0);
    EXPECT_EQ(*fellThrough, 1) << "an inactive top-row button lets the tap through";

    h->move_in_all_buttons();
    // A second call halfway replaces the running slide instead of adding to it.
    seconds(0.2f);
    h->move_in_all_buttons();
    seconds(0.45f);
    for (SPButton* b : {h->getShopButton(), h->getOutfitsButton(), h->getBossListButton()})
        EXPECT_NEAR(b->getPositionY(), f.menuRow(), 1e-3);
    EXPECT_EQ(h->getSettingsButton()->getContentSprite()->getOpacity(), 255);
    EXPECT_EQ(h->getLogo()->getOpacity(), 255);
    EXPECT_EQ(h->getLevelBar()->getOpacity(), 255);
    tap(settingsPlace);
    EXPECT_EQ(settings, 1);
}

TEST_F(HudTest, ABossBringsItsSkullNameAndLifeBarAndTheGameOverHidesThem) {
    HudLayer* h = hud();
    const Frame f(screens_test::kPortrait);
    h->on_gameplay_start();
    h->enable_boss_hearts_indicator(12, ENEMY_TYPE(20000));
    EXPECT_FALSE(h->getLevelBar()->isVisible());
    BossLifeBar* bar = h->getBossLifeBar();
    ASSERT_NE(bar, nullptr);
    app_test::expectNear(bar->getPosition(), {f.W / 2, f.header - 0.11f * f.ch});
    EXPECT_NEAR(bar->getContentSize().height, 0.03f * f.ch, 1e-3);
    EXPECT_EQ(bar->getMaxHp(), 12);
    EXPECT_EQ(bar->getHeart()->getOpacity(), 0) << "hidden until the skull has settled";
    EXPECT_EQ(h->getBossName()->getString(), Game::get_boss_name_by_type(ENEMY_TYPE(20000)));
    // Without this check two empty names would count as equal and the line above would pass for a
    // boss that has no name.
    EXPECT_FALSE(h->getBossName()->getString().empty());

    ve::Sprite* skull = h->getSkull();
    EXPECT_EQ(skull->getChildrenCount(), 2u) << "name and glow";
    seconds(1.0f);  // grown (0.6 s) and settled (0.3 s)
    app_test::expectNear(skull->getPosition(), {f.W / 2, f.header - 0.03f * f.ch});
    EXPECT_NEAR(widthOf(skull), 0.1f * f.cw, 1e-3);
    // The steps after the skull take 0.25 + 0.4 + 0.4 = 1.05 s and start at 0.9 s, so they end at
    // 1.95 s; by now 2.3 s have run.
    seconds(1.3f);  // 0.25 s wait, bar shown over 0.4 s, filled over the next 0.4 s
    EXPECT_EQ(bar->getHeart()->getOpacity(), 255);
    EXPECT_FLOAT_EQ(bar->getFill()->getPercentage(), 100);
    EXPECT_FLOAT_EQ(bar->getScale(), 1);
    EXPECT_EQ(skull->getChildrenCount(), 1u) << "the glow is gone";

    // 3 of the 12 hit points given at the boss's arrival are 25 percent.
    h->refresh_boss_hearts_indicator(3);
    seconds(0.25f);
    EXPECT_FLOAT_EQ(bar->getFill()->getPercentage(), 25);

    h->on_gameover();
    // The level bar was hidden when the boss came and must not return with the game over.
    for (ve::Node* hidden : {static_cast<ve::Node*>(bar), static_cast<ve::Node*>(skull),
                             static_cast<ve::Node*>(h->getBossName()), static_cast<ve::Node*>(h->getLevelBar())})
        EXPECT_FALSE(hidden->isVisible());
}

class CoinCounterTest : public ScreenTest {};

TEST_F(CoinCounterTest, TheBackingIsExactlyLabelCoinAndAQuarterOfTheHeightWide) {
    const float h = 32;
    for (const bool onRight : {true, false}) {
        SCOPED_TRACE(onRight ? "label on the right" : "label on the left");
        CoinsAmmountSprite* coins = show(CoinsAmmountSprite::createWithHeight(h));
        coins->setLabelOnRight(onRight);
        coins->setCoins(1234, false);
        ve::Label* label = coins->getCoinsLabel();
        ve::Sprite* coin = coins->getCoinSprite();
        EXPECT_EQ(label->getString(), "1234");
        const float labelW = widthOf(label), coinW = widthOf(coin);
        EXPECT_GT(labelW, 0);
        EXPECT_NEAR(heightOf(coin), 0.6f * h, 1e-3);
        // At a height of 32 the coin is 19.2 high and the last term adds 8 to the two widths.
        EXPECT_FLOAT_EQ(coins->getContentSize().width, labelW + coinW + 0.25f * h);
        EXPECT_FLOAT_EQ(coins->getContentSize().height, h);
        const float width = coins->getContentSize().width;
        const ve::Rect labelBox = label->getBoundingBox(), coinBox = coin->getBoundingBox();
        // The coin and the label each touch one end of the counter, so the whole quarter of the
        // height lies between them as a gap.
        if (onRight) {
            EXPECT_NEAR(coinBox.getMinX(), 0, 1e-3);
            EXPECT_NEAR(labelBox.getMaxX(), width, 1e-3);
        } else {
            EXPECT_NEAR(labelBox.getMinX(), 0, 1e-3);
            EXPECT_NEAR(coinBox.getMaxX(), width, 1e-3);
        }
        EXPECT_NEAR(label->getPositionY(), 0.45f * h, 1e-3);
        EXPECT_NEAR(coin->getPositionY(), 0.465f * h, 1e-3);
        EXPECT_EQ(coins->getOpacity(), 0);
        EXPECT_EQ(coins->getContentSprite()->getOpacity(), 0);
    }
}

TEST_F(CoinCounterTest, APrefixIsShownAndAnAnimatedCountPopsAndSettles) {
    CoinsAmmountSprite* coins = show(CoinsAmmountSprite::createWithHeight(30));
    coins->setPrefix("x");
    coins->setCoins(7, true);
    EXPECT_EQ(coins->getCoinsLabel()->getString(), "x7");
    // The pop is set by setCoins itself, with no frame in between; only the way back to 1 takes
    // time.
    EXPECT_FLOAT_EQ(coins->getScale(), 1.2f);
    seconds(0.35f);
    EXPECT_FLOAT_EQ(coins->getScale(), 1);
}

class BossLifeBarTest : public ScreenTest {
protected:
    // The height of 30 is the number that the size checks below multiply, so change them together.
    BossLifeBar* bar(int max) {
        BossLifeBar* b = show(BossLifeBar::create());
        b->prepare(30, max);
        return b;
    }
};

TEST_F(BossLifeBarTest, NoHitPointsLeftGreysTheHeartAndEmptiesTheFill) {
    BossLifeBar* b = bar(8);
    b->set_current_hp(8, false);
    EXPECT_FLOAT_EQ(b->getFill()->getPercentage(), 100);
    EXPECT_EQ(b->getHeart()->getColor(), ve::Color3B(234, 57, 87));
    b->set_current_hp(0, true);
    // The emptying has to be under way at 0.1 s and over by 0.35 s, which tells an animated change
    // from the immediate one above.
    seconds(0.1f);
    EXPECT_GT(b->getFill()->getPercentage(), 0) << "still emptying";
    seconds(0.25f);
    EXPECT_FLOAT_EQ(b->getFill()->getPercentage(), 0);
    EXPECT_EQ(b->getHeart()->getColor(), ve::Color3B(72, 72, 72));
    EXPECT_EQ(b->getCurrentHp(), 0);
}

TEST_F(BossLifeBarTest, TheFillIsKeptWithinItsBarAndHidesWithIt) {
    // Hit points outside the bar's range end at 0 or 100, and a maximum of 0 or less gives an
    // empty bar instead of a division.
    struct Case {
        int max, hp;
        float percent;
    } cases[] = {{8, 4, 50}, {8, 12, 100}, {8, -2, 0}, {0, 3, 0}, {-5, 3, 0}};
    for (const Case& c : cases) {
        BossLifeBar* b = bar(c.max);
        b->set_current_hp(c.hp, false);
        EXPECT_FLOAT_EQ(b->getFill()->getPercentage(), c.percent) << c.hp << " of " << c.max;
    }
    BossLifeBar* b = bar(4);
    // Heart beside the bar, the pair centred on the node.
    const ve::Rect heart = b->getHeart()->getBoundingBox(), grey = b->getBar()->getBoundingBox();
    EXPECT_NEAR(grey.getMinX() - heart.getMaxX(), 0.125f * 30, 1e-3);
    // The outer edges add up to 0 when they lie equally far from the node's origin, such as -50
    // and 50.
    EXPECT_NEAR(heart.getMinX() + grey.getMaxX(), 0, 1e-3);
    EXPECT_NEAR(heart.size.height, 0.85f * 30, 1e-3);
    EXPECT_NEAR(grey.size.height, 0.425f * 30, 1e-3);
    b->hide_indicator(false);
    // The displayed opacity takes in that of the parents, so it shows the fill vanishing with the
    // bar even if its own opacity is unchanged.
    EXPECT_EQ(b->getFill()->getDisplayedOpacity(), 0) << "the fill is drawn inside the bar and goes with it";
    b->show_indicator(false);
    EXPECT_EQ(b->getFill()->getDisplayedOpacity(), 255);
}

class LevelBarTest : public ScreenTest {};

TEST_F(LevelBarTest, ThePercentageIsCutAndKeptWithinZeroToHundred) {
    // INT_MAX kills times 100 would overflow an int. 29 of 100 catches a fraction taken first:
    // 0.29 * 100 in double is just under 29 and would be cut to 28.
    struct Case {
        int kills, requirement, percent;
    } cases[] = {{0, 4, 0},   {1, 3, 33},  {2, 3, 66},     {3, 3, 100},        {5, 3, 100}, {-1, 3, 0},
                 {1, 0, 0},   {1, -4, 0},  {29, 100, 29},  {INT_MAX, 7, 100},  {7, 9, 77}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelBar::percentFor(c.kills, c.requirement), c.percent) << c.kills << " of " << c.requirement;

    LevelBar* bar = show(LevelBar::create());
    // The first element names std::pair and thereby sets the type for the braces after it. NAN has
    // its own row because every ordering comparison with it is false, so a simple clamp can let it
    // through.
    for (const auto& [given, shown] : {std::pair{150.0f, 100.0f}, {-20.0f, 0.0f}, {NAN, 0.0f}, {42.5f, 42.5f}}) {
        bar->setPercentage(given, false);
        EXPECT_FLOAT_EQ(bar->getFill()->getPercentage(), shown) << given;
    }
}

TEST_F(LevelBarTest, AnAnimatedFillRunsForAFifthOfASecondThenReportsAndNamesTheLevel) {
    // The stored number is one below the one shown: 6 gives "LEVEL 7".
    SPUserDefault::getInstance()->setIntegerForKey("level_reached", 6);
    LevelBar* bar = show(LevelBar::create());
    EXPECT_EQ(bar->getOpacity(), 0);
    EXPECT_EQ(bar->getLabel()->getOpacity(), 0) << "the HUD fades the parts in";
    int done = 0;
    bar->setPercentage(50, true, [&done] { ++done; });
    EXPECT_EQ(bar->getLabel()->getString(), "LEVEL 7");
    seconds(0.1f);
    EXPECT_EQ(done, 0);
    EXPECT_GT(bar->getFill()->getPercentage(), 0);
    EXPECT_LT(bar->getFill()->getPercentage(), 50);
    // 0.25 s in all, just past the 0.2 s the fill takes. Counting the calls, where a flag would do
    // for one, also catches a second report.
    seconds(0.15f);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(bar->getFill()->getPercentage(), 50);
    // A midpoint on the left edge makes this fill grow to the right, where the menu's fills grow
    // upwards.
    EXPECT_EQ(bar->getFill()->getMidpoint(), ve::Vec2(0, 0.5f));
    EXPECT_EQ(bar->getFill()->getSprite()->getColor(), ve::Color3B(215, 42, 133));
    EXPECT_EQ(bar->getColor(), ve::Color3B(72, 72, 72));
}

} // namespace
