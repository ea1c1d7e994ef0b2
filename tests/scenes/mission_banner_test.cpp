// The mission-completed banner: how it drops in over the main scene, what it
// carries, and that one shows at a time and only over the main layer.
#include <algorithm>

#include "app/app_testing.h"
#include "combat/Player.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "core/WorldIds.h"
#include "engine/render/Texture2D.h"
#include "progression/Missions.h"
#include "progression/ShopManager.h"
#include "scenes/GameScene.h"
#include "scenes/MissionBanner.h"
#include "widgets/SPButton.h"

namespace {

// Drives the mission-completed banner through Game::show_mission_complete_notification, which
// reaches a banner only once MissionBanner::install has been called. SetUp installs it, ends the
// director and runs a real GameScene, because the banner is added to the running scene and needs
// the main layer there. The tests then step the clock and find the banner by its tag, so a null
// from banner() means that none is showing. MissionBannerPlain repeats the request over a bare
// scene.
class MissionBannerShow : public app_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        MissionBanner::install();
        director()->end();
        director()->runWithScene(GameScene::createScene());
        step();
    }
    static ve::Scene* running() { return director()->getRunningScene(); }
    static SPButton* banner() { return dynamic_cast<SPButton*>(running()->getChildByTag(node_tag::kMissionBanner)); }
};

// The clock adds up over the checks: at 0.5 s the banner rests, at 2.4 s it is still the same
// node, and by 3.1 s it must have left the scene.
TEST_F(MissionBannerShow, DropsInFromAboveStaysAndLeaves) {
    Game::show_mission_complete_notification(8);
    SPButton* shown = banner();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isActive());
    const ve::Size screen = running()->getContentSize();
    ve::Node* mainLayer = running()->getChildByTag(GameScene::kLayerTag);
    const ve::Size layer = mainLayer->getContentSize();
    // The banner is sized by a container of at most 1.77 times the layer's width. A 450 by 800
    // layer gives min(796.5, 800) = 796.5, so the banner is about 59.7 high.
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

TEST_F(MissionBannerShow, CarriesAGunlessFigureInTheMissionsRewardOutfit) {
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
    // Compares only the end of the texture's path, since it may carry a folder in front. A
    // 40-character path against a 25-character name is cut at 15. The min keeps the subtraction
    // from wrapping below zero when the path is the shorter one, so the check fails instead of
    // substr throwing.
    EXPECT_EQ(worn.substr(worn.size() - std::min(worn.size(), torso.size())), torso);
}

TEST_F(MissionBannerShow, ASecondRequestWhileOneShowsIsDropped) {
    Game::show_mission_complete_notification(8);
    SPButton* first = banner();
    ASSERT_NE(first, nullptr);
    stepSeconds(1.0f);
    Game::show_mission_complete_notification(9);
    std::size_t banners = 0;
    // Each comparison adds 0 or 1, which counts every child with the tag; banner() returns a
    // single node and could not reveal a second one.
    for (ve::Node* n : running()->getChildren()) banners += n->getTag() == node_tag::kMissionBanner;
    EXPECT_EQ(banners, 1u);
    EXPECT_EQ(banner(), first);
    // Nothing was queued: once the first has left, no other follows.
    stepSeconds(3.0f);
    EXPECT_EQ(banner(), nullptr);
    stepSeconds(3.0f);
    EXPECT_EQ(banner(), nullptr);
}



using MissionBannerPlain = app_test::GameTest;

TEST_F(MissionBannerPlain, NoBannerWithoutTheMainLayer) {
    // Installed here as well, so that the missing main layer is what stops the banner and not a
    // missing installation.
    MissionBanner::install();
    Game::show_mission_complete_notification(8);
    EXPECT_EQ(scene->getChildByTag(node_tag::kMissionBanner), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

} // namespace
