// The bonus machine screen as a player meets it: the popup rising with four
// prize cells, the free spin that starts by itself, the light that stops on
// the decided prizes, the spin-again offer with and without a video, the win
// reports, and a machine that comes back in the state it was kept in.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/Player.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "engine/render/Label.h"
#include "platform/AdManager.h"
#include "platform/PlatformManager.h"
#include "platform/scripted/ScriptedNativeHelper.h"
#include "progression/PendingBonusMachine.h"
#include "scenes/rewards/BonusMachine.h"
#include "scenes/rewards/BonusMachineCell.h"
#include "scenes/rewards/BonusMachineLayer.h"
#include "screens_fixture.h"

namespace {

using screens_test::ScreenTest;

// Leaves both win flags at their defaults; a caller that wants a winning prize sets the flag
// itself, as `keptMachine` does for its fourth cell.
BONUS_INF0 coins(int amount) {
    BONUS_INF0 p;
    p.type = BONUS_INF0::kCoins;
    p.coins = amount;
    return p;
}

// 50 coins, gun 7 (the free spin), 25 coins, 75 coins (the video spin).
PendingBonusMachine keptMachine() {
    PendingBonusMachine m;
    m.list = 2;
    BONUS_INF0 gun;
    gun.type = BONUS_INF0::kGun;
    gun.gun = SHOP_ITEM(7);
    gun.first_win = true;
    BONUS_INF0 video = coins(75);
    video.second_win = true;
    m.outcome.prizes = {coins(50), gun, coins(25), video};
    // The indexes and the flags say the same thing twice and have to agree: prize 1 carries
    // `first_win` and prize 3 carries `second_win`. Move a prize in the list and both must move
    // with it.
    m.outcome.free_index = 1;
    m.outcome.video_index = 3;
    m.outcome.outfit_cooldown = 1;
    return m;
}

// Runs the machine without a main scene. A scripted device decides whether a video is on offer and
// counts the requests to show one, while the callbacks record the wins and the end.
class MachineTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        device = std::make_shared<ScriptedNativeHelper>();
        // The fixture keeps its own share of the device, so a test can switch `videoAvailable` and
        // read the call counts while the game is using it.
        PlatformManager::setNativeHelper(device);
    }
    void TearDown() override {
        // The helper slot is shared by the whole process, so the scripted device is taken out
        // before the next test.
        PlatformManager::setNativeHelper(nullptr);
        ScreenTest::TearDown();
    }

    BonusMachineLayer* machine(const PendingBonusMachine& kept = keptMachine()) {
        // The state is saved as well as passed in, so the stored record and the layer start out
        // equal. The video test later loads that record to see what the layer changed in it.
        kept.save();
        BonusMachineLayer* layer = show(BonusMachineLayer::create(), 137);
        layer->prepare(kept);
        // Paid as the main scene pays it.
        layer->onWin = [this](BONUS_INF0 p) {
            wins.push_back(p);
            // Recording comes before paying, and the payment is real: the purse and the shop
            // change in these tests.
            bonus_machine::pay(p);
        };
        // Only counts and leaves the layer in the scene, which lets a test tap a button again
        // after the end.
        layer->onEnd = [this] { ++ends; };
        return layer;
    }
    // Frames until the machine stops; the cell indexes lit on the way, in order.
    static std::vector<int> watchSpin(BonusMachineLayer* layer, int limit = 60 * 10) {
        std::vector<int> lit;
        BonusMachine* row = layer->getMachine();
        // The loop also runs while nothing has been lit, so it may be called shortly before the
        // spin starts. The limit of 600 frames, ten seconds at 60 a second, ends the wait for a
        // machine that doesn't spin.
        for (int i = 0; i < limit && (row->isSpinning() || lit.empty()); ++i) {
            step();
            // A cell stays lit for many frames, so only a change is written down: 0, 0, 1, 1, 1, 2
            // becomes 0, 1, 2. The last entry is where the light stopped.
            for (int c = 0; c < int(row->getCells().size()); ++c)
                if (row->getCell(c)->isSelected() && (lit.empty() || lit.back() != c)) lit.push_back(c);
        }
        return lit;
    }
    // Both conditions count: a button can be on screen while it doesn't take touches yet.
    static bool shown(const SPButton* button) { return button->isVisible() && button->isActive(); }
    // A machine whose free spin has stopped, with or without a video to offer.
    BonusMachineLayer* afterFreeSpin(bool video) {
        // Returns as soon as the light stops, which is before the prize is reported. The callers
        // wait from there for the report and the buttons.
        device->videoAvailable = video;
        BonusMachineLayer* layer = machine();
        seconds(1.2f);
        watchSpin(layer);
        return layer;
    }

    std::shared_ptr<ScriptedNativeHelper> device;
    std::vector<BONUS_INF0> wins;
    int ends = 0;
};

TEST_F(MachineTest, ThePopupRisesWithFourCellsInARowInTheDecidedOrder) {
    BonusMachineLayer* layer = machine();
    // The last cell has grown in at 0.4 + 3 × 0.125 + 0.35 s; the spin starts at 1.15 s.
    seconds(1.134f);
    const float cw = 450;
    // The bounding box includes the popup's scale and is measured against the screen, 0.85 × 450 =
    // 382.5. The sizes further down use the content size, because the row is laid out in the
    // popup's own unscaled space.
    EXPECT_NEAR(layer->getPopup()->getBoundingBox().size.width, 0.85f * cw, 1e-2);
    app_test::expectNear(layer->getPopup()->getPosition(), {225, 400 + 0.05f * 1.77f * 450}, 1.0f);
    BonusMachine* row = layer->getMachine();
    ASSERT_EQ(row->getCells().size(), 4u);
    const ve::Size own = layer->getPopup()->getContentSize();
    EXPECT_NEAR(row->getContentSize().width, 0.925f * own.width, 1e-3);
    EXPECT_NEAR(row->getContentSize().height, 0.35f * own.height, 1e-3);
    // Below zero so that the first cell passes; each later cell must lie to the right of the one
    // before it.
    float lastX = -1;
    for (int i = 0; i < 4; ++i) {
        BonusMachineCell* cell = row->getCell(i);
        EXPECT_EQ(cell->getPrize(), layer->getPrizes()[i]);
        EXPECT_GT(cell->getPositionX(), lastX) << "left to right";
        lastX = cell->getPositionX();
        // The four cells share 87.5 % of the row, which gives each of them 21.875 % of its width.
        EXPECT_NEAR(cell->getContentSize().width, 0.875f * row->getContentSize().width / 4, 1e-3);
        EXPECT_FLOAT_EQ(cell->getScale(), 1) << "grown in by now";
    }
    EXPECT_EQ(row->getCell(0)->getLabel()->getString(), "+50");
    EXPECT_EQ(row->getCell(1)->getLabel()->getString(), Shop::getItemNameLong(SHOP_ITEM(7), false));
    EXPECT_EQ(row->getCell(1)->getPicture()->getColor(), ve::Color3B(100, 100, 100)) << "a gun not yet won is dark";
    EXPECT_FALSE(row->isSpinning()) << "the free spin waits 1.15 s";
    // Brings the time to about 1.18 s, just past the start of the free spin at 1.15 s.
    seconds(0.05f);
    EXPECT_TRUE(row->isSpinning());
}

TEST_F(MachineTest, TheFreeSpinStopsOnItsPrizeAndWithoutAVideoOnlyOkFollows) {
    device->videoAvailable = false;
    BonusMachineLayer* layer = machine();
    seconds(1.2f);
    const std::vector<int> lit = watchSpin(layer);
    ASSERT_FALSE(lit.empty());
    EXPECT_EQ(lit.back(), 1) << "the light stops on the free spin's prize";
    // The list holds changes of cell, so a step that was skipped, or one that stayed on the same
    // cell, would make it shorter than expected.
    EXPECT_EQ(int(lit.size()), 1 + BonusMachine::kExtraSteps) << "one stop per step";
    EXPECT_TRUE(wins.empty()) << "the prize is reported when the show is over";
    // The report follows the stop by no more than 1.6 s. The two checks around this wait fix the
    // order: first the light stops, then the prize is reported and the gun lights up.
    seconds(1.6f);
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0].gun, SHOP_ITEM(7));
    EXPECT_TRUE(wins[0].first_win);
    EXPECT_EQ(layer->getMachine()->getCell(1)->getPicture()->getColor(), ve::Color3B::white()) << "the won gun lights up";
    seconds(1.0f);
    EXPECT_TRUE(shown(layer->getOkButton()));
    EXPECT_FALSE(layer->getSpinAgainButton()->isVisible());
    EXPECT_FALSE(layer->getNoThanksButton()->isVisible());
    EXPECT_NEAR(layer->getOkButton()->getBoundingBox().size.width, 0.45f * layer->getPopup()->getBoundingBox().size.width,
                1.0f);
    tapOn(layer->getOkButton());
    // The second tap finds the layer still in place, since `onEnd` only counts here. It must not
    // end the machine or pay again.
    tapOn(layer->getOkButton());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(wins.size(), 1u);
}

TEST_F(MachineTest, TheVideoSpinPassesTheTakenCellAndStopsOnItsOwnPrize) {
    BonusMachineLayer* layer = afterFreeSpin(true);
    seconds(1.6f);
    ASSERT_EQ(wins.size(), 1u);
    SPButton* again = layer->getSpinAgainButton();
    SPButton* no = layer->getNoThanksButton();
    EXPECT_TRUE(shown(again));
    EXPECT_TRUE(no->isVisible());
    EXPECT_EQ(no->getLabel()->getOpacity(), 0) << "NO THANKS waits a second";
    EXPECT_FALSE(layer->getOkButton()->isVisible());
    seconds(1.3f);
    EXPECT_EQ(no->getLabel()->getOpacity(), 255);

    // The tap only asks the device for the video and hides both buttons. The spin itself waits for
    // `didSelectSpin`, which the test calls in the main scene's place.
    tapOn(again);
    EXPECT_EQ(device->count("showHeyzapVideoAdWithCallBack"), 1);
    EXPECT_FALSE(again->isVisible());
    EXPECT_FALSE(no->isVisible());
    // The main scene hears the video watched and asks for the second spin.
    layer->didSelectSpin();
    ASSERT_TRUE(PendingBonusMachine::load());
    // Stored before the spin runs, so a machine closed in the middle of it comes back with the
    // second spin still owed and no new video needed.
    EXPECT_TRUE(PendingBonusMachine::load()->video_earned) << "from here on the second spin is owed";
    // The first prize is checked off before the light starts again, which leaves cells 0, 2 and 3
    // for it to stop on.
    EXPECT_FALSE(layer->getMachine()->getCell(1)->isAvailable());
    EXPECT_TRUE(layer->getMachine()->getCell(1)->getClaimed()->isVisible());
    const std::vector<int> lit = watchSpin(layer);
    ASSERT_FALSE(lit.empty());
    EXPECT_EQ(lit.back(), 3);
    EXPECT_EQ(std::count(lit.begin(), lit.end(), 1), 0) << "the light never stops on the taken cell";
    seconds(1.6f);
    ASSERT_EQ(wins.size(), 2u);
    EXPECT_EQ(wins[1].coins, 75);
    EXPECT_TRUE(wins[1].second_win);
    seconds(0.6f);
    EXPECT_TRUE(shown(layer->getOkButton()));
    // Asks once more after both prizes are won; the call has to be without effect, or a machine
    // could pay a third time.
    layer->didSelectSpin();
    EXPECT_FALSE(layer->getMachine()->isSpinning()) << "there is no third spin";
}

TEST_F(MachineTest, NoThanksEndsTheMachine) {
    BonusMachineLayer* layer = afterFreeSpin(true);
    // Waits past the report of the first prize and the second or so for which NO THANKS stays
    // transparent.
    seconds(3.0f);
    tapOn(layer->getNoThanksButton());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(device->count("showHeyzapVideoAdWithCallBack"), 0);
}

TEST_F(MachineTest, AKeptMachineComesBackWhereItWas) {
    device->videoAvailable = true;
    struct Case {
        const char* what;
        bool freePaid, videoEarned, videoPaid;
        bool spins;           // a spin starts by itself
        int stop;             // where it stops
        bool offer, ok;       // then shown
    };
    // The flags follow the life of a machine: free prize paid, then video watched, then video
    // prize paid. A prize that is due but unpaid is spun for at once, on cell 1 or cell 3; with
    // nothing due the machine goes straight to its buttons. The -1 stands for no stop and is not
    // compared.
    const Case cases[] = {
        {"nothing paid", false, false, false, true, 1, true, false},
        {"the free spin paid", true, false, false, false, -1, true, false},
        {"the video watched", true, true, false, true, 3, false, true},
        {"both paid", true, true, true, false, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each round, and an emptied win list below, because the fixture keeps
        // both from one case to the next.
        useScreen(screens_test::kPortrait);
        wins.clear();
        PendingBonusMachine kept = keptMachine();
        kept.free_paid = c.freePaid;
        kept.video_earned = c.videoEarned;
        kept.video_paid = c.videoPaid;
        BonusMachineLayer* layer = machine(kept);
        BonusMachine* row = layer->getMachine();
        // Read before any time has passed, so the checked-off cells come from the kept flags and
        // not from a spin.
        EXPECT_EQ(row->getCell(1)->isAvailable(), !c.freePaid) << "a paid free prize is checked off at once";
        EXPECT_EQ(row->getCell(3)->isAvailable(), !c.videoPaid);
        seconds(1.2f);
        EXPECT_EQ(row->isSpinning(), c.spins);
        if (c.spins) {
            EXPECT_EQ(watchSpin(layer).back(), c.stop);
            seconds(1.6f);
            // One report for the one prize that was due; the prize already paid before the machine
            // was kept is not reported again.
            ASSERT_EQ(wins.size(), 1u);
        } else {
            EXPECT_TRUE(wins.empty()) << "nothing is reported twice";
        }
        seconds(1.5f);
        EXPECT_EQ(shown(layer->getSpinAgainButton()), c.offer);
        EXPECT_EQ(layer->getOkButton()->isVisible(), c.ok);
        layer->removeFromParent();
    }
}

TEST_F(MachineTest, CellsShowCoinsAGunOrADarkOutfitFigure) {
    PendingBonusMachine kept = keptMachine();
    BONUS_INF0 outfit;
    outfit.type = BONUS_INF0::kOutfit;
    outfit.outfit = SHOP_ITEM(10038);
    outfit.first_win = true;
    // Takes the gun's place at index 1, where `free_index` points, so it needs `first_win` as the
    // gun had it.
    kept.outcome.prizes[1] = outfit;
    BonusMachineLayer* layer = machine(kept);
    // Cell 1 has grown in at 0.4 + 0.125 + 0.35 = 0.875 s and the free spin starts at 1.15 s, so
    // at 1.0 s the cell is at rest and not yet won.
    seconds(1.0f);
    BonusMachineCell* cell = layer->getMachine()->getCell(1);
    ASSERT_NE(cell->getFigure(), nullptr);
    EXPECT_EQ(cell->getPicture(), nullptr);
    // Passes both for a figure without a weapon and for one whose weapon is hidden.
    EXPECT_FALSE(cell->getFigure()->weapon && cell->getFigure()->weapon->isVisible()) << "the figure holds no gun";
    ASSERT_NE(cell->getFigure()->outfit_torso_sprite, nullptr) << "dressed in the prize";
    EXPECT_NE(cell->getFigure()->outfit_torso_sprite->getColor(), ve::Color3B::white()) << "dark until won";
    EXPECT_EQ(cell->getLabel()->getString(), Shop::getItemNameLong(SHOP_ITEM(10038), false));
    const ve::Size size = cell->getContentSize();
    EXPECT_NEAR(cell->getFigure()->getContentSize().width, 0.35f * size.width, 1e-3);
    // Called directly and not through a spin, so the change from dark to lit can be seen at once
    // on this one cell.
    cell->winner_cell_effect();
    EXPECT_EQ(cell->getFigure()->outfit_torso_sprite->getColor(), ve::Color3B::white()) << "lit once won";
    EXPECT_TRUE(cell->getBlinkGlow()->isVisible());
    seconds(0.3f);
    EXPECT_GT(cell->getScale(), 1.0f) << "the won cell pulses";
    layer->getMachine()->disable_winner_cell(0);
}

TEST_F(MachineTest, AMachineOpenedWithoutAClaimIsKeptForTheListShownNow) {
    PendingBonusMachine::clear();
    // Shown directly, because the `machine` helper would save a kept state first and this test
    // needs the store to hold none.
    BonusMachineLayer* layer = show(BonusMachineLayer::create(), 137);
    layer->prepare();
    const auto kept = PendingBonusMachine::load();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->list, ShopManager::getInstance()->get_current_blacklist_num());
    // The texts are compared whole, so everything the saved form carries must match what the layer
    // shows. A difference would bring back another machine after a restart.
    EXPECT_EQ(kept->text(), layer->getKept().text());
    std::set<int> types;
    for (const BONUS_INF0& p : layer->getPrizes()) types.insert(p.type);
    // The prizes are drawn by chance, so the test asks only for what must hold for the draw: at
    // least one coin prize among them.
    EXPECT_TRUE(types.count(BONUS_INF0::kCoins));
}

} // namespace
