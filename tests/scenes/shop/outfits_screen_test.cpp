// The outfits screen as a player meets it: the locked pages and what opens
// them, wearing an owned outfit, the mission outfits (their bars, the days
// still to play, claiming a done one with the world's put-on animation), the
// legendary note, buying a random outfit for coins, and the lockers beside
// the gunman following the pages.
#include <memory>

#include "combat/Player.h"
#include "core/SPUserDefault.h"
#include "engine/scene/ProgressTimer.h"
#include "gameplay/OutfitsRuby.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "progression/Missions.h"
#include "scenes/shop/ShopLook.h"
#include "shop_fixture.h"

namespace shop_test {
namespace {

constexpr int kDay = 86400;

// The stored index is zero-based: 149 is shown as level 150.
void setLevelIndex(int index) { SPUserDefault::getInstance()->setIntegerForKey("level_reached", index); }

class OutfitsScreenTest : public ShopSceneTest {
protected:
    void TearDown() override {
        // The helper is set process-wide, so it is cleared here to keep one test's scripted device
        // out of the next.
        PlatformManager::setNativeHelper(nullptr);
        ShopSceneTest::TearDown();
    }
    // The gunman's outfit as the world shows it: the torso picture he wears.
    static std::string worldTorso() {
        // A missing player, torso sprite or texture gives an empty string, so a comparison with a
        // picture path fails instead of crashing.
        Player* player = world()->player.get();
        return player && player->outfit_torso_sprite && player->outfit_torso_sprite->getTexture()
                   ? player->outfit_torso_sprite->getTexture()->getPath()
                   : "";
    }
};

TEST_F(OutfitsScreenTest, OpensOnThePageOfTheWornOutfitWithTheLockersAndLightsOfThatPage) {
    tapOn(mainScene()->hud()->getOutfitsButton());
    OutfitsLayer* outfits = mainScene()->outfitsLayer();
    ASSERT_NE(outfits, nullptr);
    EXPECT_EQ(outfits->getTitleLabel()->getString(), "OUTFITS");
    // The pages are not in numeric order: 3 follows 1, and 5 comes after 7. Swiping therefore has
    // to go by a page's index in this list and not by its number.
    EXPECT_EQ(outfits->getPages(), (std::vector<int>{0, 1, 3, 4, 6, 7, 5, 999}));
    ASSERT_TRUE(until([&] { return outfits->isOpened(); }, kOpenFrames));
    EXPECT_EQ(outfits->getCurrentPage(), 0);
    ASSERT_NE(world()->outfits_ruby, nullptr);
    EXPECT_EQ(world()->outfits_ruby->getShownPage(), 0);
    step(30);
    EXPECT_EQ(world()->outfits_shade->getOpacity(), 255) << "the opening turns the lights on";
    EXPECT_EQ(world()->outfits_light->getOpacity(), 255);
    EXPECT_EQ(outfits->getBuyButton()->getScale(), 0) << "mission outfits are not sold";
    ASSERT_NE(outfits->getSocialPanel(), nullptr);
    EXPECT_EQ(outfits->getSocialPanel()->getScale(), 1);
}

TEST_F(OutfitsScreenTest, PageThreeOpensWithSixGunsAndShowsHowFarFiveAre) {
    struct Case {
        int guns;
        bool locked;
    };
    // The starting gun is owned but does not count towards the five to unlock. Five owned guns
    // therefore show 4/5, a fill of 80, and the sixth opens the page. The cases must run in rising
    // order, because ownGuns only adds guns.
    for (const Case c : {Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.guns);
        ownGuns(c.guns);
        // The scene is built again so that the screen opens with the new number of guns.
        startScene(screens_test::kPortrait);
        OutfitsLayer* outfits = openOutfits();
        ASSERT_TRUE(goToPage(outfits, 3));
        OutfitsLayerCell* cell = outfits->get_cell(3);
        EXPECT_EQ(cell->isLocked(), c.locked);
        if (!c.locked) continue;
        OutfitsLockedLayer* cover = cell->getLockedLayer();
        EXPECT_EQ(cover->getRequirement()->getString(), "UNLOCK 5 GUNS");
        EXPECT_EQ(cover->getCount()->getString(), "4/5");
        EXPECT_FLOAT_EQ(cover->getFill()->getPercentage(), 80);
        EXPECT_EQ(cover->getLocalZOrder(), OutfitsLayerCell::kLockedZ);
        EXPECT_NEAR(cover->getContentSize().width, 0.98f * cell->getContentSize().width, 1e-3f);
    }
}

TEST_F(OutfitsScreenTest, LevelPagesShowTheLevelToReach) {
    struct Case {
        int index, page;
        const char* text;
        const char* count;
        float percent;
        bool locked;
    };
    // The level is the index plus one, so index 149 gives 150/200 and a fill of 75. Index 299 is
    // level 300 and opens page 7 exactly at its threshold. Index 0 gives 1/300, about 0.33
    // percent, which is expected as 0: the fill is in whole percents, rounded down.
    const Case cases[] = {
        {149, 6, "REACH LEVEL 200", "150/200", 75, true},
        {149, 4, "", "", 0, false},
        {98, 4, "REACH LEVEL 100", "99/100", 99, true},
        {299, 7, "", "", 0, false},
        {0, 7, "REACH LEVEL 300", "1/300", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " on page " + std::to_string(c.page));
        setLevelIndex(c.index);
        // The lock is worked out from the stored level alone, so these cases need no open screen,
        // and the cover below is made without a parent.
        const OutfitsPageLock lock = OutfitsLockedLayer::lockOf(c.page);
        EXPECT_EQ(lock.locked, c.locked);
        if (!c.locked) continue;
        OutfitsLockedLayer* cover = OutfitsLockedLayer::create({300, 300});
        cover->prepare(c.page);
        EXPECT_EQ(cover->getRequirement()->getString(), c.text);
        EXPECT_EQ(cover->getCount()->getString(), c.count);
        EXPECT_FLOAT_EQ(cover->getFill()->getPercentage(), c.percent);
    }
    // And on the screen, through a swipe.
    setLevelIndex(149);
    // The last case left the index at 0, so it was set again above, and the scene restarts to open
    // the screen with it.
    startScene(screens_test::kPortrait);
    OutfitsLayer* outfits = openOutfits();
    ASSERT_TRUE(goToPage(outfits, 6));
    ASSERT_TRUE(outfits->get_cell(6)->isLocked());
    EXPECT_EQ(outfits->get_cell(6)->getLockedLayer()->getCount()->getString(), "150/200");
}

TEST_F(OutfitsScreenTest, ALockedPageTakesNoTapsAndItsButtonsAreDimmedEvenWithCoinsAndAVideo) {
    auto device = std::make_shared<ScriptedNativeHelper>();
    device->videoAvailable = true;
    PlatformManager::setNativeHelper(device);
    // With enough coins and a video at hand, the page's lock is the only thing left that can keep
    // the buttons off.
    giveCoins(2000);
    OutfitsLayer* outfits = openOutfits();
    // Fetching the item also swipes to page 3, so the buttons checked below are in the state they
    // take on that page.
    OutfitsLayerCellItem* item = outfitAt(outfits, 3, 4);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(outfits->get_cell(3)->isLocked());
    for (SPButton* button : {outfits->getBuyButton(), outfits->getVideoButton()}) {
        EXPECT_FALSE(button->isActive());
        EXPECT_EQ(button->getContentSprite()->getOpacity(), shop_look::kDimmed);
    }
    tapOn(item);
    tapOn(outfits->getBuyButton());
    // Called past the button on purpose: the method itself has to refuse on a locked page, and not
    // rely on the button being inactive. The unchanged coins show that nothing was charged.
    outfits->unlock_random_outfit();
    step(30);
    EXPECT_FALSE(item->isInfoOpen());
    EXPECT_FALSE(outfits->isUnlocking());
    EXPECT_EQ(coins(), 2000);
    // The next page that is open takes both.
    ownGuns(6);
    // Coins and the scripted device outlive the restart, so only the number of guns differs from
    // the locked half of the test.
    startScene(screens_test::kPortrait);
    outfits = openOutfits();
    ASSERT_TRUE(goToPage(outfits, 3));
    EXPECT_TRUE(outfits->getBuyButton()->isActive());
    EXPECT_TRUE(outfits->getVideoButton()->isActive());
}

TEST_F(OutfitsScreenTest, AnOwnedOutfitIsWornWithATapAndTheGunmanWearsIt) {
    // Bought before the screen opens, so the item is already drawn as owned when it is tapped.
    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(10004));
    OutfitsLayer* outfits = openOutfits();
    OutfitsLayerCellItem* item = outfitItem(outfits, SHOP_ITEM(10004));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isFigureLit());
    tapOn(item);
    EXPECT_EQ(wornOutfit(), SHOP_ITEM(10004));
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->getSlot()->getOpacity(), 255);
    EXPECT_FALSE(outfitItem(outfits, SHOP_ITEM(10000))->isSelected());
    // Wearing an owned outfit has no put-on animation to wait for: two frames are enough for the
    // world to show the new torso.
    step(2);
    EXPECT_EQ(worldTorso(), Shop::getOutfitTorsoImgPath(SHOP_ITEM(10004)));
    EXPECT_TRUE(touchesOn()) << "wearing is no purchase";
}

TEST_F(OutfitsScreenTest, TheOutfitOfADoneMissionIsNewAndATapClaimsItWithThePutOnAnimation) {
    Missions::set_mission_target_completion(MISSION(2), 100);  // 100 head shots: outfit 10012
    OutfitsLayer* outfits = openOutfits();
    OutfitsLayerCellItem* item = outfitItem(outfits, SHOP_ITEM(10012));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isClaimable());
    EXPECT_EQ(item->getBarLabel()->getString(), "NEW!");
    EXPECT_EQ(item->getBarLabel()->getColor(), ve::Color3B(0, 0, 0));
    EXPECT_EQ(item->getBar()->getColor(), ve::Color3B(255, 233, 53));
    EXPECT_FALSE(item->getBarFill()->isVisible());
    EXPECT_NE(item->getBar()->getActionByTag(OutfitsLayerCellItem::kBarPulseTag), nullptr) << "the bar pulses";
    EXPECT_TRUE(item->isFigureLit());

    // Taken before the tap, so that the check a few frames into the animation can tell that the
    // gunman still wears the old outfit.
    const std::string before = worldTorso();
    tapOn(item);
    // The purchase and the selection are recorded at the tap itself. Only the gunman's picture
    // lags behind, until the animation reaches its change.
    EXPECT_TRUE(ShopManager::getInstance()->is_item_purchased(SHOP_ITEM(10012)));
    EXPECT_EQ(wornOutfit(), SHOP_ITEM(10012));
    EXPECT_TRUE(item->isPurchased());
    EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(item->getBar()->isVisible());
    ASSERT_TRUE(world()->putting_on_outfit()) << "the world plays the put-on";
    EXPECT_FALSE(touchesOn());
    step(5);
    EXPECT_EQ(worldTorso(), before) << "the new outfit goes on at the animation's change";
    ASSERT_TRUE(until([&] { return worldTorso() == Shop::getOutfitTorsoImgPath(SHOP_ITEM(10012)); }, 120));
    // The change of clothes falls inside the animation and does not end it, so touches must still
    // be off for a while after the torso has changed.
    EXPECT_TRUE(world()->putting_on_outfit());
    ASSERT_TRUE(until([&] { return touchesOn(); }, 180)) << "touches come back when it ends";
    EXPECT_FALSE(world()->putting_on_outfit());
}

TEST_F(OutfitsScreenTest, AMissionOutfitNotYetEarnedOpensItsPanelThenItsMission) {
    // Short of the target of 100, so the same item that can be claimed at 100 shows its progress
    // instead: 37/100 and a fill of 37.
    Missions::set_mission_target_completion(MISSION(2), 37);
    OutfitsLayer* outfits = openOutfits();
    OutfitsLayerCellItem* item = outfitItem(outfits, SHOP_ITEM(10012));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getBarLabel()->getString(), "37/100");
    EXPECT_FLOAT_EQ(item->getBarFill()->getPercentage(), 37);
    EXPECT_FALSE(item->isFigureLit());
    // The first tap only opens the item's own panel. It takes a second tap, with the panel open,
    // to bring up the mission, and neither tap gives the outfit away.
    tapOn(item);
    EXPECT_TRUE(item->isInfoOpen());
    EXPECT_EQ(outfits->getMissionInfoLayer(), nullptr);
    step(30);
    tapOn(item);
    MissionInfoLayer* info = outfits->getMissionInfoLayer();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTitle()->getString(), "SCORE\n100 HEADSHOTS");
    EXPECT_EQ(info->getCount()->getString(), "37/100");
    EXPECT_FALSE(ShopManager::getInstance()->is_item_purchased(SHOP_ITEM(10012)));
    // The back key closes the mission first, then the screen.
    events()->dispatchKey(ve::KeyCode::Back);
    EXPECT_EQ(outfits->getMissionInfoLayer(), nullptr);
    EXPECT_EQ(mainScene()->outfitsLayer(), outfits);
    events()->dispatchKey(ve::KeyCode::Back);
    EXPECT_EQ(mainScene()->outfitsLayer(), nullptr);
}

TEST_F(OutfitsScreenTest, APlayDaysMissionCountsDaysThenItsLastHours) {
    struct Case {
        int secondsLeft;
        const char* label;
    };
    // The days shown are the total minus the whole days left: 3.5 days left leave 3 whole ones, so
    // 10 - 3 gives 7/10. Exactly one day left still counts as a day, 9/10. Below that the label
    // turns into a clock, and under an hour it drops the hours, as 59 minutes show.
    const Case cases[] = {
        {int(3.5 * kDay), "7/10"}, {7200, "02:00:00"}, {10 * kDay, "0/10"}, {kDay, "9/10"}, {59 * 60, "59:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(OutfitsLayerCellItem::daysLabel(c.secondsLeft, 10), c.label) << c.secondsLeft;

    // On the screen: mission 14 (outfit 10014), its counter with 3.5 days to go.
    const int target = Missions::getMissionTarget(MISSION(14));
    // The mission's counter runs in seconds up to its target, so the time left is the target minus
    // the completion. Here that is 3.5 × 86400 = 302400 seconds.
    Missions::set_mission_target_completion(MISSION(14), target - int(3.5 * kDay));
    OutfitsLayer* outfits = openOutfits();
    OutfitsLayerCellItem* item = outfitItem(outfits, SHOP_ITEM(10014));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getBarLabel()->getString(), "7/10");
    // The item keeps its own timer for the label, under this key. The test changes the stored
    // completion without telling the item, so only the timer can bring the new value to the
    // screen.
    EXPECT_TRUE(item->isScheduled(OutfitsLayerCellItem::kTimeMissionsKey));
    Missions::set_mission_target_completion(MISSION(14), target - 7200);
    step(65);  // the count looks again every second
    EXPECT_EQ(item->getBarLabel()->getString(), "02:00:00");
    // With nothing left to count the timer has to redraw the item as claimable and then unschedule
    // itself, which the last check looks for.
    Missions::set_mission_target_completion(MISSION(14), target);
    step(65);
    EXPECT_EQ(item->getBarLabel()->getString(), "NEW!") << "done: the count stops and the item is redrawn";
    EXPECT_FALSE(item->isScheduled(OutfitsLayerCellItem::kTimeMissionsKey));
}

TEST_F(OutfitsScreenTest, ThePlainOutfitIsNeverDark) {
    // A second owned outfit is needed so that the plain one can be taken off by wearing something
    // else.
    ShopManager::getInstance()->set_item_purchase(SHOP_ITEM(10001));
    OutfitsLayer* outfits = openOutfits();
    OutfitsLayerCellItem* plain = outfitItem(outfits, SHOP_ITEM(10000));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->isFigureLit());
    tapOn(outfitItem(outfits, SHOP_ITEM(10001)));
    EXPECT_FALSE(plain->isSelected());
    EXPECT_TRUE(plain->isFigureLit());
    // Even drawn as a locked item.
    plain->setIsPurchased(false);
    // The flag was changed on the item only, not in the shop's record, and is drawn by this call.
    // The plain outfit has to stay lit even then, unlike 10002 below, which is locked in the
    // record as well.
    plain->updateContent();
    EXPECT_TRUE(plain->isFigureLit());
    EXPECT_FALSE(outfitItem(outfits, SHOP_ITEM(10002))->isFigureLit()) << "the others are dark while locked";
}

TEST_F(OutfitsScreenTest, TheLockersChangeInPlaceBetweenPagesThatShareThemAndSlideInOtherwise) {
    OutfitsLayer* outfits = openOutfits();
    OutfitsRuby* ruby = world()->outfits_ruby.get();
    ASSERT_NE(ruby, nullptr);
    step(40);
    // The lockers' places are fractions of this width: 0.08 for the left and 0.92 for the right,
    // mirrored about the middle.
    const float w = ruby->getContentSize().width;
    ASSERT_TRUE(goToPage(outfits, 1));
    // Pages 0 and 1 share their lockers, so the page shown changes without a move action. The
    // positions are compared almost exactly, since a slide still under way would be off by more.
    EXPECT_EQ(ruby->getShownPage(), 1);
    // Turned: the page move takes its frames; the lockers never left.
    EXPECT_EQ(ruby->getLeft()->getNumberOfRunningActionsByTag(OutfitsRuby::kMoveTag), 0u);
    EXPECT_NEAR(ruby->getLeft()->getPositionX(), 0.08f * w, 1e-3f);
    EXPECT_NEAR(ruby->getRight()->getPositionX(), 0.92f * w, 1e-3f);

    // To page 3 they slide in from outside, fading in and growing.
    widget_test::Finger finger;
    // The swipe is made by hand here, because goToPage waits until the page has settled and the
    // start of the slide would be over by then.
    SPCollectionView* view = outfits->getCollectionView();
    const ve::Vec2 middle = view->getParent()->convertToWorldSpace(view->getPosition());
    finger.press(middle);
    finger.drag(ve::Vec2(-0.35f * view->getContentSize().width, 0), 6, 1);
    finger.lift();
    // Page 3 follows page 1 in the page order. The lockers switch to it as soon as the finger
    // lifts, without waiting for the pages to come to rest.
    EXPECT_EQ(ruby->getShownPage(), 3);
    EXPECT_EQ(ruby->getLeft()->getNumberOfRunningActionsByTag(OutfitsRuby::kMoveTag), 1u);
    EXPECT_LT(ruby->getLeft()->getPositionX(), 0) << "starting outside the display";
    EXPECT_GT(ruby->getRight()->getPositionX(), w);
    EXPECT_STREQ(OutfitsRuby::pictureOf(3), "outfits_shop/locker_golden.png");
    // Half a second covers the slide. The lockers then stand at the same places as on the other
    // pages, at full size and fully opaque.
    step(30);
    EXPECT_NEAR(ruby->getLeft()->getPositionX(), 0.08f * w, 0.5f);
    EXPECT_NEAR(ruby->getLeft()->getBoundingBox().size.width, 0.235f * w, 0.5f);
    EXPECT_EQ(ruby->getLeft()->getOpacity(), 255);
}

TEST_F(OutfitsScreenTest, ARandomOutfitIsBoughtAfterTheRouletteAndPutOn) {
    ownGuns(6);
    // One outfit costs 500, so 520 coins pay for one and leave 20, too few for the check at the
    // end of the test.
    giveCoins(520);
    OutfitsLayer* outfits = openOutfits();
    ASSERT_TRUE(goToPage(outfits, 3));
    ASSERT_TRUE(outfits->getBuyButton()->isActive());
    tapOn(outfits->getBuyButton());
    // The price is taken at the tap, before the roulette has picked an outfit.
    EXPECT_EQ(coins(), 20);
    EXPECT_TRUE(outfits->isUnlocking());
    EXPECT_FALSE(touchesOn());
    ASSERT_TRUE(until([&] { return !outfits->isUnlocking(); }, kRouletteFrames));
    EXPECT_GE(outfits->getRouletteFlashes(), 21);
    // The pick is random, so the test reads back what is worn and checks that it belongs to page 3
    // and is owned, instead of expecting a certain outfit.
    const SHOP_ITEM worn = wornOutfit();
    EXPECT_EQ(Shop::getItemPage(worn), 3) << "an outfit of the page: " << worn;
    EXPECT_TRUE(ShopManager::getInstance()->is_item_purchased(worn));
    // The roulette hands straight over to the put-on animation. Touches stay off across both, from
    // the tap until the gunman is dressed, so no second purchase can be tapped in between.
    EXPECT_TRUE(world()->putting_on_outfit());
    EXPECT_FALSE(touchesOn()) << "until the gunman has put it on";
    ASSERT_TRUE(until([&] { return touchesOn(); }, 180));
    EXPECT_EQ(worldTorso(), Shop::getOutfitTorsoImgPath(worn));
    EXPECT_FALSE(outfits->getBuyButton()->isActive()) << "20 coins buy nothing";
}

TEST_F(OutfitsScreenTest, LegendaryOutfitsTellHowTheyAreEarned) {
    OutfitsLayer* outfits = openOutfits();
    OutfitsLayerCellItem* item = outfitAt(outfits, 5, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getNameLabel()->getString(), "LEGENDARY\nOUTFIT");
    EXPECT_EQ(item->getNameLabel()->getColor(), shop_look::kLegendaryPink);
    // A tap on a legendary outfit opens a note, not a mission or a purchase.
    tapOn(item);
    ShopInfoLayer* info = outfits->getLegendaryInfoLayer();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getText()->getString(), "DEFEAT BLACKLIST BOSSES\nTO UNLOCK!");
    // One press of the back key closes the note alone, and the outfits screen under it stays open.
    events()->dispatchKey(ve::KeyCode::Back);
    EXPECT_EQ(outfits->getLegendaryInfoLayer(), nullptr);
    EXPECT_EQ(mainScene()->outfitsLayer(), outfits);
}

} // namespace
} // namespace shop_test
