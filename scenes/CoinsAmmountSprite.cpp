/*
 * Shows a count and a coin picture next to each other and fits the button's content size to the
 * pair. Label and coin are made on first use as children of the content sprite. Each setCoins call
 * writes the text first, then measures both parts and places them from the resulting width.
 */
#include "scenes/CoinsAmmountSprite.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"

namespace {

constexpr const char* kCoinPicture = "coin3.png";
constexpr float kPartHeight = 0.6f;  // coin and label, of the height
constexpr float kGap = 0.25f;        // of the height
constexpr float kLabelY = 0.45f;     // of the height
constexpr float kCoinY = 0.465f;     // of the height
constexpr int kPartsZ = 2;
constexpr float kPopScale = 1.2f;
constexpr float kPopSeconds = 0.3f;
constexpr float kPopPeriod = 0.4f;

} // namespace

CoinsAmmountSprite* CoinsAmmountSprite::createWithHeight(float height) {
    return ve::createObject<CoinsAmmountSprite>(height);
}

bool CoinsAmmountSprite::init(float height) {
    if (!SPButton::init()) return false;
    height_ = height > 0 ? height : 0;
    // The backing and its picture only carry the coin and the count.
    getContentSprite()->setOpacity(0);
    setContentSize(ve::Size(height_, height_));
    return true;
}

ve::Label* CoinsAmmountSprite::getCoinsLabel() {
    if (!label_) {
        label_ = screen_parts::label("0", screen_parts::kRegularFont, std::max(1.0f, kPartHeight * height_));
        getContentSprite()->addChild(label_.get(), kPartsZ);
    }
    return label_.get();
}

ve::Sprite* CoinsAmmountSprite::getCoinSprite() {
    if (!coin_) {
        coin_ = screen_parts::picture(kCoinPicture);
        ContainerLayout::scaleToHeight(coin_.get(), kPartHeight * height_);
        getContentSprite()->addChild(coin_.get(), kPartsZ);
    }
    return coin_.get();
}

void CoinsAmmountSprite::setCoins(int count, bool animated) {
    char number[16];
    std::snprintf(number, sizeof number, "%i", count);
    ve::Label* label = getCoinsLabel();
    ve::Sprite* coin = getCoinSprite();
    label->setString(prefix_ + number);

    // The bounding box includes the coin's scale, which its content size leaves out. At height
    // 100, a label 80 wide and a coin 55 wide give 80 + 55 + 25 = 160.
    const float labelWidth = label->getBoundingBox().size.width;
    const float coinWidth = coin->getBoundingBox().size.width;
    const float width = labelWidth + coinWidth + kGap * height_;
    setContentSize(ve::Size(width, height_));

    const bool onRight = getLabelOnRight();
    // Each part is anchored at its outer edge, which leaves the gap between them. With the label
    // on the right and a width of 160, the coin starts at 0 and the label ends at 160.
    coin->setAnchorPoint(ve::Vec2(onRight ? 0.0f : 1.0f, 0.5f));
    coin->setPosition(onRight ? 0.0f : width, kCoinY * height_);
    label->setAnchorPoint(ve::Vec2(onRight ? 1.0f : 0.0f, 0.5f));
    label->setPosition(onRight ? width : 0.0f, kLabelY * height_);

    if (!animated) return;
    setScale(kPopScale);
    // Ends a pop still running from an earlier call, so that two of them never drive the scale at
    // once.
    stopAllActions();
    runAction(ve::EaseElasticOut::create(ve::ScaleTo::create(kPopSeconds, 1), kPopPeriod));
}
