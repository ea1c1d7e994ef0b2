#include "scenes/shop/ShopInfoLayer.h"

#include "engine/actions/Actions.h"
#include "scenes/ScreenParts.h"
#include "scenes/shop/ShopLook.h"

namespace {

const ve::Color3B kShade(25, 25, 25);
constexpr float kPopPeriod = 1.5f;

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

namespace shop_popup {

ve::Sprite* dimAndPop(GameLayer& layer, const std::string& picture, float width, float seconds, uint8_t shade,
                      float shadeSeconds) {
    ve::Sprite* bg = layer.getBg();
    bg->setColor(kShade);
    bg->setOpacity(shadeSeconds > 0 ? 0 : shade);
    if (shadeSeconds > 0) bg->runAction(ve::FadeTo::create(shadeSeconds, shade));
    const ContainerLayout l = layer.layout();
    ve::Sprite* popup = screen_parts::picture(picture);
    const float scale = l.fitWidth(popup, width);
    popup->setPosition(l.fromCentre(0, 0));
    layer.addChild(popup, 1);
    shop_look::popIn(popup, scale, seconds, kPopPeriod);
    return popup;
}

} // namespace shop_popup

ShopInfoLayer* ShopInfoLayer::create(const Look& look) {
    ShopInfoLayer* layer = ve::createObject<ShopInfoLayer>();
    if (layer) layer->build(look);
    return layer;
}

void ShopInfoLayer::build(const Look& look) {
    popup_ = shop_popup::dimAndPop(*this, look.popup, kPopupWidth, kPopSeconds);
    const ve::Size box = popup_->getContentSize();
    text_ = screen_parts::label(look.text, screen_parts::kRegularFont, kTextHeight * box.height);
    text_->setHorizontalAlignment(ve::TextHAlignment::Center);
    text_->setPosition(ContainerLayout::inside(popup_.get(), kTextPlace.x, kTextPlace.y));
    popup_->addChild(text_.get(), 1);
    ok_ = addReportingButton(look.ok, &onOk, popup_.get(), 1);
    ContainerLayout::scaleToWidth(ok_.get(), kOkWidth * box.width);
    ok_->setPosition(ContainerLayout::inside(popup_.get(), kOkPlace.x, kOkPlace.y));
    ok_->setTouchAreaScale(kOkTouchArea);
}
