// Screens over bad data: stored best scores, coin counts and levels that are
// negative, huge or not numbers show as the store reads them; a pack with no
// pictures at all leaves every screen standing, each picture missed once.
#include <climits>
#include <set>
#include <string>

#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/CoinsGiveLayer.h"
#include "scenes/ContinueLayer.h"
#include "scenes/ExitLayer.h"
#include "scenes/GameOverLayer.h"
#include "scenes/HudLayer.h"
#include "scenes/LoadingLayer.h"
#include "scenes/RatePopup.h"
#include "screens_fixture.h"

namespace {

using screens_test::ScreenTest;

class BadInputTest : public ScreenTest {};

// What each screen should show comes from Game's own getters, read back after the texts are
// stored. The test therefore asks that screen and store agree, and fixes no particular reading of
// a text such as "12abc". If the way the store turns text into numbers changes, these checks still
// hold as long as every screen goes through the same getters.
TEST_F(BadInputTest, StoredNumbersThatAreNegativeHugeOrNotNumbersShowAsTheStoreReadsThem) {
    // 99999999999 and its negative lie beyond the range of an int, while 2147483647 is the largest
    // int itself; the others test signs, letters and an exponent.
    const char* texts[] = {"-5", "99999999999", "-99999999999", "abc", "", "2147483647", "12abc", "1e9"};
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("stored \"") + text + "\"");
        SPUserDefault* store = SPUserDefault::getInstance();
        store->setStringForKey("score_0", text);
        store->setStringForKey("coins", text);
        store->setStringForKey("level_reached", text);
        const int best = Game::getScore(0), coins = Game::getCoins(), level = Game::getLevelIndex();
        // The shown level is one above the stored index, and the sum is done in long long: an
        // index of 2147483647 must give 2147483648, where adding 1 to an int would overflow.
        const std::string levelShown = std::to_string(static_cast<long long>(level) + 1);

        HudLayer* hud = show(HudLayer::create());
        EXPECT_EQ(hud->getBestLabel()->getString(), "BEST: " + std::to_string(best));
        EXPECT_EQ(hud->getLevelBar()->getLabel()->getString(), "LEVEL " + levelShown);
        hud->change_score_label(0);
        hud->change_score_label(INT_MAX);
        EXPECT_EQ(hud->getScoreLabel()->getString(), std::to_string(INT_MAX));

        CoinsAmmountSprite* counter = show(CoinsAmmountSprite::createWithHeight(32));
        counter->setLabelOnRight(true);
        counter->setCoins(coins, true);
        EXPECT_EQ(counter->getCoinsLabel()->getString(), std::to_string(coins));
        EXPECT_GT(counter->getContentSize().width, 0);

        GameOverLayer* over = show(GameOverLayer::create());
        // The fields are score, level and best, in that order. INT_MIN as the score is the
        // furthest a run can be from the share button's lower limit.
        over->animateOnEnter({INT_MIN, level, best});
        EXPECT_EQ(over->getBestLabel()->getString(), std::to_string(best));
        EXPECT_EQ(over->getLevelLabel()->getString(), "LEVEL: " + levelShown);
        EXPECT_FALSE(over->getShareButton()->isVisible()) << "a negative score never shares";
        seconds(0.6f);

        // The three pointers have different types, so each is cast to the common base; a braced
        // list in a range-for needs a single element type. Taking the screens off here gives the
        // next text a scene without them.
        for (ve::Node* screen : {static_cast<ve::Node*>(hud), static_cast<ve::Node*>(counter),
                                 static_cast<ve::Node*>(over)})
            screen->removeFromParent();
        step();
    }
}

TEST_F(BadInputTest, AStoredPacingCounterOfAnyKindNeverBreaksTheRatePopupsTurn) {
    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(10));
    for (const char* text : {"abc", "-99999999999", "99999999999"}) {
        SPUserDefault::getInstance()->setStringForKey("rate_delay_counter", text);
        const int stored = RatePopup::get_rate_delay_counter();
        // Due means a counter below 1: 0 or a negative number is due, 1 is not. The counter is
        // read before this call, so the expectation rests on the value as stored.
        EXPECT_EQ(RatePopup::dueOnPreparation(false), stored < 1) << text;
    }
}

TEST_F(BadInputTest, WithNoPicturesEveryScreenStillBuildsPlaysAndTakesTaps) {
    // The capture starts before the roots change, so that the first missing picture is already
    // logged into it.
    velvo_test::LogCapture log;
    ve::FileUtils::getInstance()->setResourceRoots({folderPath()});  // an empty pack
    HudLayer* hud = show(HudLayer::create(), 100);
    hud->enable_boss_hearts_indicator(6, ENEMY_TYPE(20001));
    GameOverLayer* over = show(GameOverLayer::create());
    over->animateOnEnter({10, 2, 20});
    over->setPromotion(10);
    ContinueLayer* offer = show(ContinueLayer::create());
    offer->prepare();
    show(LoadingLayer::create());
    ExitLayer* exit = show(ExitLayer::create());
    exit->prepare("QUIT THE GAME?");
    RatePopup* rate = show(RatePopup::create());
    rate->animateOnEnter();
    CoinsGiveLayer* given = show(CoinsGiveLayer::create());
    given->prepare(35);
    CoinsAmmountSprite* counter = show(CoinsAmmountSprite::createWithHeight(30));
    counter->setCoins(12, true);
    // Ten rounds of a second or more outlast both the loading screen's three seconds and the
    // continue offer's eight. Both run to their end in here, with no call-back bound by the test.
    for (int i = 0; i < 10; ++i) {
        tap({225, 400});
        tap({40, 770});
        seconds(1);
    }

    const std::vector<std::string> misses = ve::FileUtils::getInstance()->getMisses();
    // More than twenty misses must be listed, otherwise the check for duplicates below could pass
    // on a nearly empty list.
    EXPECT_GT(misses.size(), 20u);
    EXPECT_EQ(std::set<std::string>(misses.begin(), misses.end()).size(), misses.size());
    for (const char* picture : {"logo_0.png", "exit/popup.png", "continue/bullet.png", "coin3.png", "rate/sure.png"}) {
        EXPECT_EQ(log.countContaining(std::string("missing file: ") + picture), 1u) << picture;
    }
    // The file utilities are one shared object, so the miss list and the roots must be put back or
    // later tests would run with no pictures.
    ve::FileUtils::getInstance()->clearMisses();
    ve::FileUtils::getInstance()->setResourceRoots({VELVO_DEFAULT_RESOURCES});
}

} // namespace
