// The game state's shared utilities: bearings, world rotation, side-by-side
// alignment, actions over a node tree, and the mission-completed banner.
#include <algorithm>

#include "app/app_testing.h"
#include "combat/Player.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "engine/actions/Actions.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "progression/Missions.h"
#include "progression/ShopManager.h"
#include "scenes/GameScene.h"
#include "widgets/SPButton.h"

namespace {

using GameUtilities = app_test::GameTest;

TEST_F(GameUtilities, BearingsAreCounterClockwiseDegreesInZeroToThreeSixty) {
    struct Case {
        ve::Vec2 from, to;
        float degrees;
    } cases[] = {
        {{0, 0}, {1, 0}, 360},  // exactly 0 becomes 360
        {{0, 0}, {0, 1}, 90},
        {{0, 0}, {-1, 0}, 180},
        {{0, 0}, {0, -1}, 270},
        {{0, 0}, {1, 1}, 45},
        {{0, 0}, {1, -1}, 315},
        {{10, 20}, {10, 25}, 90},
        {{5, 5}, {9, 5}, 360},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Game::pointPairToBearingDegrees(c.from, c.to), c.degrees, 1e-4f)
            << "(" << c.from.x << ", " << c.from.y << ") to (" << c.to.x << ", " << c.to.y << ")";
}

TEST_F(GameUtilities, WorldRotationAddsUpTheChainInClockwiseDegrees) {
    ve::Node* outer = ve::Node::create();
    ve::Node* inner = ve::Node::create();
    outer->addChild(inner);
    scene->addChild(outer);
    outer->setRotation(15);
    inner->setRotation(30);
    outer->setScale(3);  // a uniform scale does not turn anything
    EXPECT_NEAR(Game::getRotationWorld(inner), 45, 1e-3f);
    inner->setRotation(-100);
    EXPECT_NEAR(Game::getRotationWorld(inner), -85, 1e-3f);
}

TEST_F(GameUtilities, SideBySideCentresThePairOnTheParentsWidth) {
    ve::Node* row = ve::Node::create();
    row->setContentSize({200, 50});
    auto box = [row](float width) {
        ve::Sprite* s = ve::Sprite::create();
        s->setTextureRect(ve::Rect(0, 0, width, 10));
        s->setPosition(7, 33);
        row->addChild(s);
        return s;
    };
    ve::Sprite* left = box(40);
    ve::Sprite* right = box(10);
    right->setScale(2);  // bounding-box widths count, not content widths
    Game::align_x_side_by_side(left, right, 10);
    // The pair is 40 + 20 + 10 = 70 wide, centred on x = 100.
    EXPECT_FLOAT_EQ(left->getPositionX(), 85);
    EXPECT_FLOAT_EQ(right->getPositionX(), 125);
    EXPECT_FLOAT_EQ(left->getPositionY(), 33);
    EXPECT_FLOAT_EQ(right->getPositionY(), 33);
    EXPECT_FLOAT_EQ(left->getBoundingBox().getMaxX() + 10, right->getBoundingBox().getMinX());
}

TEST_F(GameUtilities, ARecursiveActionRunsAFreshCopyOnEveryNode) {
    ve::Node* root = ve::Node::create();
    ve::Node* child = ve::Node::create();
    ve::Node* grandchild = ve::Node::create();
    ve::Node* sibling = ve::Node::create();
    child->addChild(grandchild);
    root->addChild(child);
    root->addChild(sibling);
    scene->addChild(root);
    ve::RefPtr<ve::Action> fade(ve::FadeTo::create(0.1f, 0));
    Game::runRecursiveAction(root, fade.get());
    for (ve::Node* n : {root, child, grandchild, sibling}) EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(fade->getTarget(), nullptr) << "the given action itself must not run";
    step(8);
    for (ve::Node* n : {root, child, grandchild, sibling}) EXPECT_EQ(n->getOpacity(), 0);
}

class MissionBanner : public app_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        director()->end();
        director()->runWithScene(GameScene::createScene());
        step();
    }
    static ve::Scene* running() { return director()->getRunningScene(); }
    static SPButton* banner() { return dynamic_cast<SPButton*>(running()->getChildByTag(Game::kMissionBannerTag)); }
};

TEST_F(MissionBanner, DropsInFromAboveStaysAndLeaves) {
    Game::show_mission_complete_notification(8);
    SPButton* shown = banner();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isActive());
    const ve::Size screen = running()->getContentSize();
    ve::Node* mainLayer = running()->getChildByTag(GameScene::kLayerTag);
    const ve::Size layer = mainLayer->getContentSize();
    const float containerHeight = std::min(layer.width * 1.77f, layer.height);
    const float height = shown->getBoundingBox().size.height;
    EXPECT_NEAR(height, 0.075f * containerHeight, 1e-3f);
    app_test::expectNear(shown->getPosition(), {screen.width / 2, screen.height + height / 2});

    stepSeconds(0.5f);
    app_test::expectNear(shown->getPosition(), {screen.width / 2, 0.955f * layer.height}, 0.05f);
    stepSeconds(1.9f);
    EXPECT_EQ(banner(), shown);
    stepSeconds(0.7f);
    EXPECT_EQ(banner(), nullptr);
}

TEST_F(MissionBanner, CarriesAGunlessFigureInTheMissionsRewardOutfit) {
    const MISSION mission = MISSION(8);
    const SHOP_ITEM reward = Missions::getMissionState(mission).reward;
    ASSERT_NE(reward, ShopManager::getInstance()->get_item_selected(SHOP_ITEMS_CATEGORY_OUTFITS))
        << "the reward must differ from what the player wears, or the check proves nothing";
    Game::show_mission_complete_notification(mission);
    ASSERT_NE(banner(), nullptr);
    ve::Sprite* picture = banner()->getContentSprite();
    Player* figure = nullptr;
    for (ve::Node* child : picture->getChildren())
        if (auto* p = dynamic_cast<Player*>(child)) figure = p;
    ASSERT_NE(figure, nullptr) << "no figure on the banner's picture";

    const ve::Size pictureSize = picture->getContentSize();
    const float w = pictureSize.width;
    EXPECT_NEAR(figure->getContentSize().width, 0.15f * w, 1e-3f);
    EXPECT_NEAR(figure->getContentSize().height, 0.18f * w, 1e-3f);
    EXPECT_EQ(figure->getAnchorPoint(), ve::Vec2(0.5f, 0.5f));
    app_test::expectNear(figure->getPosition(), {0.25f * w, 0.5f * pictureSize.height});
    ASSERT_NE(figure->weapon, nullptr);
    EXPECT_FALSE(figure->weapon->isVisible()) << "the figure's gun is hidden";
    EXPECT_EQ(figure->body, nullptr) << "a picture, not a body in some world";

    ASSERT_NE(figure->outfit_torso_sprite, nullptr) << "not dressed in the reward";
    const std::string torso = Shop::getOutfitTorsoImgPath(reward);
    const std::string worn = figure->outfit_torso_sprite->getTexture()->getPath();
    EXPECT_EQ(worn.substr(worn.size() - std::min(worn.size(), torso.size())), torso);
}

TEST_F(MissionBanner, ASecondRequestWhileOneShowsIsDropped) {
    Game::show_mission_complete_notification(8);
    SPButton* first = banner();
    ASSERT_NE(first, nullptr);
    stepSeconds(1.0f);
    Game::show_mission_complete_notification(9);
    std::size_t banners = 0;
    for (ve::Node* n : running()->getChildren()) banners += n->getTag() == Game::kMissionBannerTag;
    EXPECT_EQ(banners, 1u);
    EXPECT_EQ(banner(), first);
    // Nothing was queued: once the first has left, no other follows.
    stepSeconds(3.0f);
    EXPECT_EQ(banner(), nullptr);
    stepSeconds(3.0f);
    EXPECT_EQ(banner(), nullptr);
}

TEST_F(GameUtilities, NoBannerWithoutTheMainLayer) {
    Game::show_mission_complete_notification(8);
    EXPECT_EQ(scene->getChildByTag(Game::kMissionBannerTag), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace
