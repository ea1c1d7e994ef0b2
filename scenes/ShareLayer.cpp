#include "scenes/ShareLayer.h"

#include "engine/actions/Actions.h"
#include "scenes/ShareSquare.h"

namespace {

const ve::Color3B kBackdropColour(25, 25, 25);
constexpr uint8_t kBackdropOpacity = 248;

constexpr float kCardShare = 0.8f;   // of cw and of ch
constexpr float kCardRaise = 0.05f;  // of ch, above the middle
constexpr float kPopSeconds = 0.35f, kPopPeriod = 1.5f;

constexpr const char* kClosePicture = "share/close.png";
constexpr float kCloseWidth = 0.125f;          // of the card's width
const ve::Vec2 kClosePlace(0.975f, 0.985f);    // of the popup picture's box

constexpr const char* kSharePicture = "share/share_button.png";
constexpr float kShareWidth = 0.4f;   // of cw
constexpr float kShareDrop = 0.28f;   // of ch, below the middle
constexpr float kPulseScale = 1.05f, kPulseOutSeconds = 0.4f, kPulseBackSeconds = 0.35f, kPulseRate = 2.0f;

constexpr float kTouchArea = 1.5f;

} // namespace

ShareLayer* ShareLayer::create() { return ve::createObject<ShareLayer>(); }

void ShareLayer::prepare() {
    if (card_) return;  // built once
    setTouchBlock(true);
    const ContainerLayout l = layout();
    ve::Sprite* backdrop = getBg();
    backdrop->setColor(kBackdropColour);
    backdrop->setOpacity(kBackdropOpacity);

    card_ = ShareSquare::create(ve::Size(l.cw(kCardShare), l.ch(kCardShare)));
    if (!card_) return;
    card_->prepare();
    card_->setPosition(l.fromCentre(0, kCardRaise));
    addChild(card_.get(), kCardZ);
    card_->setScale(0);
    card_->runAction(ve::EaseElasticOut::create(ve::ScaleTo::create(kPopSeconds, 1.0f), kPopPeriod));

    // On the picture's corner: a picture of other proportions than the card's
    // box leaves part of the box empty, and a button out there would float.
    close_ = addReportingButton(kClosePicture, &onClose, card_.get(), kButtonZ);
    ContainerLayout::scaleToWidth(close_.get(), kCloseWidth * card_->getContentSize().width);
    const ve::Rect picture = card_->getPopup()->getBoundingBox();
    close_->setPosition(picture.getMinX() + kClosePlace.x * picture.size.width,
                        picture.getMinY() + kClosePlace.y * picture.size.height);
    close_->setTouchAreaScale(kTouchArea);

    share_ = addReportingButton(kSharePicture, &onShare, this, kButtonZ);
    const float rest = l.fitWidth(share_.get(), kShareWidth);
    share_->setPosition(l.fromCentre(0, -kShareDrop));
    share_->setTouchAreaScale(kTouchArea);
    auto* pulse = ve::RepeatForever::create(ve::EaseInOut::create(
        ve::Sequence::create({ve::ScaleTo::create(kPulseOutSeconds, kPulseScale * rest),
                              ve::ScaleTo::create(kPulseBackSeconds, rest)}),
        kPulseRate));
    pulse->setTag(kPulseTag);
    share_->runAction(pulse);
}
