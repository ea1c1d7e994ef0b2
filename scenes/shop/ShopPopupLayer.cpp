/*
 * Sets up the dimmed background and the popup that derived layers build on. popIn() creates
 * popup_, so it must run before addCloseButton() and onPopup(), which measure and place things by
 * it.
 */
#include "scenes/shop/ShopPopupLayer.h"

#include "engine/actions/Actions.h"
#include "scenes/ScreenParts.h"
#include "scenes/shop/ShopLook.h"

namespace {
const ve::Color3B kShade(25, 25, 25);
constexpr float kPopPeriod = 1.5f;
const ve::Vec2 kClosePlace(0.975f, 0.985f);  // of the popup
constexpr int kCloseZ = 3;
} // namespace

ve::Sprite* ShopPopupLayer::popIn(const std::string& picture, float width, float seconds, uint8_t shade,
                                  float shadeSeconds, uint8_t from) {
    ve::Sprite* bg = getBg();
    bg->setColor(kShade);
    // With a fade the background starts at `from` and runs to `shade`; without one it takes
    // `shade` directly.
    bg->setOpacity(shadeSeconds > 0 ? from : shade);
    if (shadeSeconds > 0) bg->runAction(ve::FadeTo::create(shadeSeconds, shade));
    const ContainerLayout l = layout();
    popup_ = screen_parts::picture(picture);
    // The fitted scale is kept because the pop starts from 0 and needs it as its target.
    const float scale = l.fitWidth(popup_.get(), width);
    popup_->setPosition(l.fromCentre(0, 0));
    addChild(popup_.get(), 1);
    shop_look::popIn(popup_.get(), scale, seconds, kPopPeriod);
    return popup_.get();
}

SPButton* ShopPopupLayer::addCloseButton(float width, float touchArea) {
    close_ = addReportingButton("gun_info/close.png", &onClose, popup_.get(), kCloseZ);
    // A width of 0.1 on a popup 600 points wide makes the button 60 wide.
    ContainerLayout::scaleToWidth(close_.get(), width * popup_->getContentSize().width);
    close_->setPosition(onPopup(kClosePlace.x, kClosePlace.y));
    close_->setTouchAreaScale(touchArea);
    return close_.get();
}

ve::Vec2 ShopPopupLayer::onPopup(float x, float y) const { return ContainerLayout::inside(popup_.get(), x, y); }
