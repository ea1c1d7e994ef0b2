/*
 * Builds a backdrop, a logo and a framed bar, then plays them out on separate action timelines
 * that all start in init. The bar fills, the cover darkens, hides the rest and clears, and the
 * layer removes itself. The timelines are not chained to one another; they agree only through
 * their durations.
 */
#include "scenes/LoadingLayer.h"

#include "engine/actions/Actions.h"
#include "scenes/ScreenParts.h"

namespace {

const ve::Color3B kDark(40, 40, 40);
const ve::Color3B kBarTint(245, 189, 65);
constexpr const char* kLogoPicture = "logo_0.png";
constexpr const char* kBarPicture = "loading/load.png";
constexpr float kLogoY = 0.05f;  // of ch, above the middle
constexpr float kBarWidth = 0.28f, kBarY = -0.05f;
constexpr float kFillSeconds = 2.25f;
// Together with the fill time these make up kLifetime: 2.25 + 0.5 + 0.25 = 3 s. Lengthen one
// without kLifetime and the layer is removed before the cover has cleared.
constexpr float kCoverInSeconds = 0.5f, kCoverOutSeconds = 0.25f;

} // namespace

LoadingLayer* LoadingLayer::create() { return ve::createObject<LoadingLayer>(); }

bool LoadingLayer::init() {
    if (!GameLayer::init()) return false;
    const ContainerLayout l = layout();
    const ve::Size size = getContentSize();

    backdrop_ = ve::Sprite::create();
    // The sprite has no picture, so the rectangle gives it the layer's size and the colour below
    // fills it.
    backdrop_->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    backdrop_->setColor(kDark);
    backdrop_->setPosition(l.fromCentre(0, 0));
    addChild(backdrop_.get(), 0);

    logo_ = screen_parts::picture(kLogoPicture);
    l.fitWidth(logo_.get(), 1);
    logo_->setPosition(l.fromCentre(0, kLogoY));
    addChild(logo_.get(), 1);

    frame_ = screen_parts::picture(kBarPicture);
    frame_->setColor(ve::Color3B::black());
    l.fitWidth(frame_.get(), kBarWidth);
    frame_->setPosition(l.fromCentre(0, kBarY));
    addChild(frame_.get(), 1);

    bar_ = screen_parts::barFill(kBarPicture, kBarTint, screen_parts::kFromLeft, screen_parts::kAlongX);
    // Measured from the frame's bounding box, which includes the scale fitWidth gave it, so the
    // frame must be fitted first. Both use the same picture, so the fill matches the frame.
    ContainerLayout::scaleToWidth(bar_.get(), frame_->getBoundingBox().size.width);
    bar_->setPosition(frame_->getPosition());
    bar_->runAction(ve::ProgressFromTo::create(kFillSeconds, 0, 100));
    addChild(bar_.get(), 2);

    // The cover: the menu shows from under it as it fades.
    ve::Sprite* cover = getBg();
    // Far above the other children's 0 to 2, so that at full opacity the cover hides them all.
    cover->setLocalZOrder(kCoverZ);
    cover->setColor(kDark);
    cover->setOpacity(0);
    // hide_all runs at 2.75 s, when the cover is fully opaque, so the parts vanish unseen and the
    // last fade uncovers only what lies below the layer.
    cover->runAction(ve::Sequence::create({ve::DelayTime::create(kFillSeconds),
                                           ve::FadeTo::create(kCoverInSeconds, 255),
                                           ve::CallFunc::create([this] { hide_all(); }),
                                           ve::FadeTo::create(kCoverOutSeconds, 0)}));

    runAction(ve::Sequence::create({ve::DelayTime::create(kLifetime), ve::RemoveSelf::create()}));
    return true;
}

void LoadingLayer::hide_all() {
    for (ve::Node* node : std::initializer_list<ve::Node*>{backdrop_.get(), logo_.get(), frame_.get(), bar_.get()})
        node->setVisible(false);
}
