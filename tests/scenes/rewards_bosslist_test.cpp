// The boss list as a player meets it: the bosses of the current list with
// their marks, the heading, the claim button that only a completed list
// offers, the list that does not scroll; and the main scene that opens it
// from the menu or at once when the list is complete, and its back key.
#include <string>
#include <utility>
#include <vector>

#include "combat/Enemy.h"
#include "core/Game.h"
#include "core/SPUserDefault.h"
#include "engine/actions/Action.h"
#include "engine/render/Label.h"
#include "progression/PendingBonusMachine.h"
#include "progression/black_list_seed.h"
#include "scenes/GameScene.h"
#include "scenes/HudLayer.h"
#include "scenes/rewards/BonusMachineLayer.h"
#include "scenes/rewards/BossListCell.h"
#include "scenes/rewards/BossListLayer.h"
#include "main_scene_fixture.h"
#include "screens_fixture.h"
#include "widgets/SPCollectionView.h"

namespace {

using screens_test::ScreenTest;

using progression_test::writeBlackList;

// Checks the boss list twice over: as a layer on its own, and inside the main scene that opens it.
// Each test first writes the black list with writeBlackList, as pairs of boss type and defeated
// flag plus the list's number, and only then creates the layer or scene that shows it. A claim
// runs from the tapped button to the shop, which moves to the next list, to PendingBonusMachine,
// which keeps the machine, and then to onMachine. The layer tests count that last call, while in
// the scene tests the claim opens the real machine layer.
class BossListTest : public ScreenTest {
protected:
    BossListLayer* bossList() {
        BossListLayer* layer = show(BossListLayer::create(), 145);
        layer->prepare();
        // The list number is noted inside the callback because only there can the order be seen;
        // read after the tap, it would be the same whether the shop moved on before or after the
        // machine opened.
        layer->onMachine = [this] {
            ++machines;
            listWhenMachineOpened = ShopManager::getInstance()->get_current_blacklist_num();
        };
        seconds(0.4f);
        return layer;
    }
    static std::vector<BossListCell*> rows(BossListLayer* layer) {
        std::vector<BossListCell*> out;
        // A cell of another type gives a null entry instead of being skipped, so the rows keep the
        // positions and the count of the list's cells.
        for (const auto& cell : layer->getList()->getCells()) out.push_back(dynamic_cast<BossListCell*>(cell.get()));
        return out;
    }
    int machines = 0;
    int listWhenMachineOpened = 0;
};

// A single standing boss is enough to block the claim. The tap on the inactive button must leave
// all three traces of a claim untouched: the callback count, the list number and the kept machine.
TEST_F(BossListTest, OneBossStandingShowsTheListNumberAndAButtonThatDoesNothing) {
    writeBlackList({{20000, true}, {20006, false}, {20031, true}}, 4);
    BossListLayer* layer = bossList();
    EXPECT_EQ(layer->getTitleLabel()->getString(), "BLACK LIST");
    EXPECT_EQ(layer->getHeading()->getString(), "LIST NO. 4");
    EXPECT_FALSE(layer->getAllDefeated());
    SPButton* button = layer->getClaimButton();
    EXPECT_FALSE(button->isActive());
    EXPECT_EQ(button->getActionByTag(BossListLayer::kPulseTag), nullptr) << "nothing to claim, no pulse";
    tapOn(button);
    EXPECT_EQ(machines, 0);
    EXPECT_EQ(ShopManager::getInstance()->get_current_blacklist_num(), 4);
    EXPECT_FALSE(PendingBonusMachine::load());

    const std::vector<BossListCell*> cells = rows(layer);
    ASSERT_EQ(cells.size(), 3u);
    const bool defeated[] = {true, false, true};
    const int types[] = {20000, 20006, 20031};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i]->getEnemyType(), types[i]);
        EXPECT_EQ(cells[i]->getDefeatedMark()->isVisible(), defeated[i]);
        EXPECT_EQ(cells[i]->getNameLabel()->getString(), Game::get_boss_name_by_type(ENEMY_TYPE(types[i])));
        EXPECT_EQ(cells[i]->getNameLabel()->getColor(),
                  defeated[i] ? ve::Color3B(112, 129, 138) : ve::Color3B::white());
        ASSERT_NE(cells[i]->getFigure(), nullptr);
        EXPECT_EQ(cells[i]->getFigure()->enemy_type, ENEMY_TYPE(types[i]));
        EXPECT_FALSE(cells[i]->getFigure()->body) << "a picture, not a body";
    }
    // Y grows upwards, so the first entry must have the larger one.
    EXPECT_GT(cells[0]->getPositionY(), cells[2]->getPositionY()) << "the list reads from the top";
}

TEST_F(BossListTest, ACompletedListPulsesItsClaimWhichMovesToTheNextListBeforeTheMachine) {
    writeBlackList({{20000, true}, {20006, true}, {20031, true}}, 1);
    // Gives the claim something to clear: the stored value must be back at 0 afterwards. The -1
    // default at that check tells a missing key from a stored 0.
    Game::setPreviousBoss(20006);
    BossListLayer* layer = bossList();
    EXPECT_EQ(layer->getHeading()->getString(), "LIST NO. 1 COMPLETED!");
    SPButton* claim = layer->getClaimButton();
    EXPECT_TRUE(claim->isActive());
    EXPECT_NE(claim->getActionByTag(BossListLayer::kPulseTag), nullptr);
    const ve::Size own = layer->getPopup()->getContentSize();
    // The pulse changes the scale from frame to frame, so the margin is wide: anything from 0.265
    // to 0.665 of the popup's width passes.
    EXPECT_NEAR(claim->getContentSize().width * claim->getScaleX(), 0.465f * own.width, 0.2f * own.width)
        << "about 0.465 of the popup, while it pulses";
    tapOn(claim);
    // A quick second tap must not claim again. If it did, the machine would be opened twice and
    // the list could move on to 3.
    tapOn(claim);
    EXPECT_EQ(machines, 1);
    EXPECT_EQ(listWhenMachineOpened, 2) << "the next list is current before the machine opens";
    EXPECT_EQ(SPUserDefault::getInstance()->getFloatForKey("previousBoss", -1), 0);
    const auto kept = PendingBonusMachine::load();
    ASSERT_TRUE(kept);
    // The machine is kept under the number of the new list, not of the one just completed.
    EXPECT_EQ(kept->list, 2);
    for (const BlackListEntry& e : ShopManager::getInstance()->get_all_black_list_items()) EXPECT_FALSE(e.defeated);
}

TEST_F(BossListTest, TheListIsExactlyAsTallAsItsRowsAndDoesNotScroll) {
    writeBlackList({{20000, false}, {20006, false}, {20031, false}, {20002, false}, {20003, false}}, 7);
    BossListLayer* layer = bossList();
    SPCollectionView* list = layer->getList();
    const ve::Size own = layer->getPopup()->getContentSize();
    // Five rows of 0.135 take up 0.675 of the popup's height. The container is as tall as the list
    // itself, which leaves nothing to scroll even before the disabled flag is looked at.
    EXPECT_NEAR(list->getContentSize().height, 5 * 0.135f * own.height, 1e-3);
    EXPECT_NEAR(list->getContainer()->getContentSize().height, list->getContentSize().height, 1e-3);
    EXPECT_FALSE(list->getScrollEnabled());
    const ve::Vec2 before = list->getContainer()->getPosition();
    const ve::Vec2 start = placeOf(rows(layer)[2]);
    events()->dispatchTouchBegan(0, start);
    // Drags from the middle row 200 upwards in ten moves, with a frame after each, so that a list
    // able to scroll would have followed the finger.
    for (int i = 1; i <= 10; ++i) {
        events()->dispatchTouchMoved(0, start + ve::Vec2(0, 20.0f * i));
        step();
    }
    events()->dispatchTouchEnded(0, start + ve::Vec2(0, 200));
    // Gives any glide or spring-back time to show before the position is compared.
    seconds(1);
    app_test::expectNear(list->getContainer()->getPosition(), before);
}

// Odd boss types and a negative list number come from storage and must still build a screen: one
// row per entry, and the number printed as it stands.
TEST_F(BossListTest, UnknownBossesAndAnEmptyListStillGiveAScreen) {
    writeBlackList({{-7, true}, {99999, false}, {3, true}, {20059, false}}, -2);
    BossListLayer* layer = bossList();
    EXPECT_EQ(rows(layer).size(), 4u);
    EXPECT_EQ(layer->getHeading()->getString(), "LIST NO. -2");
    EXPECT_FALSE(layer->getClaimButton()->isActive());
    // The first list is taken down before the second is shown, so only one is on the screen.
    layer->removeFromParent();

    // The shop never keeps an empty list: it makes the next one.
    writeBlackList({}, 3);
    // List 3 was written without bosses, so the shop makes list 4. Its claim is inactive because
    // the new list is not completed.
    BossListLayer* repaired = bossList();
    EXPECT_FALSE(rows(repaired).empty());
    EXPECT_EQ(repaired->getHeading()->getString(), "LIST NO. 4");
    EXPECT_FALSE(repaired->getClaimButton()->isActive());
}

// ---- the main scene ---------------------------------------------------------

class BossListSceneTest : public main_scene_test::MainSceneTest {
protected:
    GameScene* runScene() { return open(); }
    // Calls the scene's key handler directly, so its effect can be checked at once, without
    // stepping a frame.
    static void backKey(GameScene* main) { main->onKeyReleased(); }
};

TEST_F(BossListSceneTest, TheMenuButtonOpensOneListThatTheBackKeyCloses) {
    writeBlackList({{20000, true}, {20006, false}}, 2);
    GameScene* main = runScene();
    EXPECT_EQ(main->bossListLayer(), nullptr);
    main->didSelect_menu_bosslist();
    BossListLayer* first = main->bossListLayer();
    main->didSelect_menu_bosslist();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(main->bossListLayer(), first) << "pressed twice, one list";
    EXPECT_EQ(first->getParent(), main->overlay());
    EXPECT_EQ(first->getLocalZOrder(), GameScene::kBossListZ);
    // One press closes one thing. If the key also went on to the menu, the exit dialog would be
    // open now.
    backKey(main);
    EXPECT_EQ(main->bossListLayer(), nullptr);
    EXPECT_EQ(main->exitLayer(), nullptr) << "the back key closed the list and nothing else";
    main->didSelect_menu_bosslist();
    // Lets the list finish coming in, so that the close button is at rest where the tap is aimed.
    stepSeconds(0.5f);
    tapOn(main->bossListLayer()->getCloseButton());
    EXPECT_EQ(main->bossListLayer(), nullptr);
}

// With every boss defeated the ways out are shut: the close button is hidden and inactive, and the
// back key is ignored without opening the exit dialog. Only the claim removes the list.
TEST_F(BossListSceneTest, ACompletedListOpensAtOnceAndOnlyTheClaimLeadsOn) {
    writeBlackList({{20000, true}, {20006, true}, {20031, true}}, 1);
    GameScene* main = runScene();
    BossListLayer* list = main->bossListLayer();
    ASSERT_NE(list, nullptr) << "opened by the scene's preparation";
    EXPECT_FALSE(list->getCloseButton()->isActive());
    EXPECT_FALSE(list->getCloseButton()->isVisible());
    EXPECT_NE(main->hud()->getBossListButton()->getActionByTag(GameScene::kPulseTag), nullptr)
        << "the menu's boss-list button pulses";
    backKey(main);
    EXPECT_EQ(main->bossListLayer(), list) << "the back key does nothing here";
    EXPECT_EQ(main->exitLayer(), nullptr);

    stepSeconds(0.5f);
    // One tap swaps the layers: the list is gone and the machine is up, with the shop on list 2.
    // The pulse on the menu's button has to be stopped in the same step, since it stands for a
    // completed list.
    tapOn(list->getClaimButton());
    EXPECT_EQ(main->bossListLayer(), nullptr);
    ASSERT_NE(main->bonusMachineLayer(), nullptr);
    EXPECT_EQ(main->bonusMachineLayer()->getLocalZOrder(), GameScene::kBonusMachineZ);
    EXPECT_EQ(ShopManager::getInstance()->get_current_blacklist_num(), 2);
    EXPECT_EQ(main->hud()->getBossListButton()->getActionByTag(GameScene::kPulseTag), nullptr)
        << "the new list is not complete";
}

TEST_F(BossListSceneTest, AKeptMachineComesBackAtTheNextSceneAndItsEndClearsIt) {
    writeBlackList({{20000, true}, {20006, true}, {20031, true}}, 1);
    EngineBonusMachineDice dice;
    // As if the last launch ended after the claim: the list moved, the machine is kept.
    PendingBonusMachine::claim({SHOP_ITEM(16), SHOP_ITEM(18), SHOP_ITEM(7)}, dice);
    GameScene* main = runScene();
    EXPECT_EQ(main->bossListLayer(), nullptr);
    ASSERT_NE(main->bonusMachineLayer(), nullptr);
    // Reports the machine's end straight to the scene, without playing it. Clearing the kept
    // machine here is what stops the next scene from opening it once more.
    main->bossListMachineCompleted();
    EXPECT_FALSE(PendingBonusMachine::load()) << "an ended machine is not kept";
}

} // namespace
