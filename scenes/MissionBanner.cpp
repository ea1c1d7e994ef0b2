/*
 * Shows a short-lived banner over the running scene when the presenter registered with Game is
 * called. show looks up the main layer for its measurements but attaches the banner to the scene
 * itself, under a tag that also marks it as showing. A single action sequence then brings it in,
 * holds it, takes it out and removes it, so nothing has to be kept between calls.
 */
#include "scenes/MissionBanner.h"

#include "combat/Player.h"
#include "combat/Weapon.h"
#include "core/Game.h"
#include "core/SoundDirector.h"
#include "core/ScreenLayout.h"
#include "core/WorldIds.h"
#include "engine/actions/Actions.h"
#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "platform/PlatformManager.h"
#include "progression/Missions.h"
#include "widgets/SPButton.h"

namespace {

// Banner layout, in fractions of the main layer.
constexpr const char* kBannerPicture = "missions/notification.png";
constexpr float kBannerHeight = 0.075f;     // of the main layer's container height
constexpr float kBannerRestY = 0.955f;      // of the main layer's height
constexpr float kBannerRestYNotched = 0.925f;
constexpr float kBannerMoveSeconds = 0.5f, kBannerHoldSeconds = 2.0f, kBannerElasticPeriod = 1.5f;
// The figure on the banner, in fractions of the picture's width (its centre's
// height is half the picture's).
constexpr float kBannerFigureWidth = 0.15f, kBannerFigureHeight = 0.18f, kBannerFigureX = 0.25f;

} // namespace

void MissionBanner::install() { Game::setMissionBannerPresenter(&MissionBanner::show); }

void MissionBanner::show(int mission) {
    ve::Scene* scene = ve::Director::getInstance()->getRunningScene();
    if (!scene) return;
    ve::Node* mainLayer = scene->getChildByTag(node_tag::kMainLayer);
    // A mission completed while a banner is up gets none of its own: the call is dropped, not
    // queued.
    if (!mainLayer || scene->getChildByTag(node_tag::kMissionBanner)) return;

    SoundDirector::playSound("ev_mission_comp");
    SPButton* banner = SPButton::createWithImage(kBannerPicture);
    if (!banner) return;
    banner->setActive(false);
    const ve::Size layer = mainLayer->getContentSize();
    // Wanted height over the picture's own height: with a container 1000 high and a picture 150
    // high, 75 / 150 gives a scale of 0.5.
    banner->setScale(kBannerHeight * screen_layout::containerSize(layer).height / banner->getContentSize().height);
    const ve::Size screen = scene->getContentSize();
    // Half the banner's height above the top edge. The bounding box includes the scale, so
    // setScale has to come first.
    const ve::Vec2 start(screen.width * 0.5f, screen.height + banner->getBoundingBox().size.height * 0.5f);
    banner->setPosition(start);
    scene->addChild(banner, 0, node_tag::kMissionBanner);

    // A small gunman without his gun, wearing the outfit the mission pays.
    ve::Sprite* picture = banner->getContentSprite();
    // The figure is a child of the picture, so its size and place are in the picture's unscaled
    // units and shrink with the banner. A width of 400 gives a figure of 60 by 72 at x = 100.
    const float w = picture->getContentSize().width;
    // If no figure can be made, the banner still drops in without one.
    if (Player* figure = Player::createWithSize(nullptr, ve::Size(kBannerFigureWidth * w, kBannerFigureHeight * w))) {
        figure->setAnchorPoint({0.5f, 0.5f});
        figure->setPosition(kBannerFigureX * w, 0.5f * picture->getContentSize().height);
        figure->prepare();
        if (figure->weapon) figure->weapon->setVisible(false);
        figure->refresh_player_outfit(Missions::getMissionState(MISSION(mission)).reward);
        picture->addChild(figure);
    }

    float restY = PlatformManager::isIphoneX() ? kBannerRestYNotched : kBannerRestY;
    const ve::Vec2 rest(screen.width * 0.5f, restY * layer.height);
    // The way out ends at the point the way in began. Removal after about 3 s also frees the tag,
    // which lets the next banner show.
    banner->runAction(ve::Sequence::create({
        ve::EaseElasticOut::create(ve::MoveTo::create(kBannerMoveSeconds, rest), kBannerElasticPeriod),
        ve::DelayTime::create(kBannerHoldSeconds),
        ve::EaseElasticIn::create(ve::MoveTo::create(kBannerMoveSeconds, start), kBannerElasticPeriod),
        ve::RemoveSelf::create(),
    }));
}
