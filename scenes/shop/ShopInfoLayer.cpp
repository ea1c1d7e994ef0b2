/*
 * Builds the message as one popup: create() makes the layer, then build() pops in the picture and
 * hangs the text and the OK button on it, so both grow with it. Sizes and places are shares of the
 * popup's own content size, which leaves the popup's scale out.
 */
#include "scenes/shop/ShopInfoLayer.h"

#include "scenes/ScreenParts.h"

namespace {

// Shares of the popup.
constexpr float kPopupWidth = 0.75f;  // of cw
constexpr float kPopSeconds = 0.3f;
constexpr float kTextHeight = 0.1f;
const ve::Vec2 kTextPlace(0.5f, 0.6f);
constexpr float kOkWidth = 0.35f;
const ve::Vec2 kOkPlace(0.5f, 0.25f);
constexpr float kOkTouchArea = 2;

} // namespace

const ShopInfoLayer::Look ShopInfoLayer::kDailyReward{"dailyreward/small_popup/popup2.png",
                                                      "COME BACK EVERY DAY\nFOR YOUR DAILY REWARD!",
                                                      "dailyreward/small_popup/button_ok_1.png"};
const ShopInfoLayer::Look ShopInfoLayer::kBlackList{"dailyreward/small_popup/popup.png",
                                                    "DEFEAT BLACKLIST BOSSES\nTO UNLOCK!",
                                                    "dailyreward/small_popup/button_ok_1.png"};
const ShopInfoLayer::Look ShopInfoLayer::kLegendary{"dailyreward/small_popup/popup3.png",
                                                    "DEFEAT BLACKLIST BOSSES\nTO UNLOCK!",
                                                    "dailyreward/small_popup/ok1.png"};


ShopInfoLayer* ShopInfoLayer::create(const Look& look) {
    ShopInfoLayer* layer = ve::createObject<ShopInfoLayer>();
    if (layer) layer->build(look);
    return layer;
}

// popIn() has to run first because it creates popup_, which the text, the button and onPopup() all
// need. For a popup 400 points high the text gets a size of 40.
void ShopInfoLayer::build(const Look& look) {
    popIn(look.popup, kPopupWidth, kPopSeconds);
    const ve::Size box = popup_->getContentSize();
    text_ = screen_parts::label(look.text, screen_parts::kRegularFont, kTextHeight * box.height);
    text_->setHorizontalAlignment(ve::TextHAlignment::Center);
    text_->setPosition(onPopup(kTextPlace.x, kTextPlace.y));
    popup_->addChild(text_.get(), 1);
    // The address of onClose is handed over, not its value: while build() runs the owner has had
    // no chance to set it.
    ok_ = addReportingButton(look.ok, &onClose, popup_.get(), 1);
    ContainerLayout::scaleToWidth(ok_.get(), kOkWidth * box.width);
    ok_->setPosition(onPopup(kOkPlace.x, kOkPlace.y));
    ok_->setTouchAreaScale(kOkTouchArea);
}
