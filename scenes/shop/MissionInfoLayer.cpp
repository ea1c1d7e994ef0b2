/*
 * Shows how far the player has come with the mission that pays a given outfit. The outfit is
 * turned into its mission, the mission's state is read once, and title, bar and count are all
 * derived from that one snapshot, so they agree with each other but do not follow later progress.
 * The bar hangs on the popup, and the fill and the count hang on the bar.
 */
#include "scenes/shop/MissionInfoLayer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/scene/ProgressTimer.h"
#include "progression/Missions.h"
#include "scenes/ScreenParts.h"
#include "scenes/shop/OutfitsLayerCellItem.h"
#include "scenes/shop/ShopLook.h"

namespace {

constexpr uint8_t kShade = 229;
constexpr float kPopupWidth = 0.75f, kPopSeconds = 0.3f;
// Shares of the popup.
constexpr float kCloseWidth = 0.15f, kCloseTouchArea = 2;
const ve::Vec2 kTitlePlace(0.5f, 0.65f);
constexpr float kTitleHeight = 0.1f, kTitleWidth = 0.7f;
const ve::Vec2 kBarPlace(0.5f, 0.35f);
constexpr float kBarWidth = 0.55f;
constexpr float kCountHeight = 0.55f;  // of the bar's height
const ve::Color3B kBarColour(49, 57, 63), kFillColour(0, 179, 232);
constexpr int kSecondsPerDay = 86400;

std::string capitals(std::string text) {
    // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
    // char can hold for bytes above 127. The text is converted byte by byte.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

} // namespace

MissionInfoLayer* MissionInfoLayer::create(SHOP_ITEM outfit) {
    auto* layer = ve::createObject<MissionInfoLayer>();
    if (layer) layer->build(outfit);
    return layer;
}

void MissionInfoLayer::build(SHOP_ITEM outfit) {
    mission_ = Missions::getMissionByReward(outfit);
    const MissionItem state = Missions::getMissionState(mission_);
    ve::Sprite* popup = popIn("outfits_shop/popup/pop_mini.png", kPopupWidth, kPopSeconds, kMessageShade,
                              kMessageShadeSeconds, kShade);
    const ve::Size box = popup->getContentSize();
    auto at = [this](ve::Vec2 share) { return onPopup(share.x, share.y); };
    addCloseButton(kCloseWidth, kCloseTouchArea);

    title_ = screen_parts::label(capitals(state.title), screen_parts::kRegularFont, kTitleHeight * box.height);
    title_->setHorizontalAlignment(ve::TextHAlignment::Center);
    title_->setPosition(at(kTitlePlace));
    shop_look::keepWithinWidth(title_.get(), kTitleWidth * box.width);
    popup->addChild(title_.get(), 1);

    ve::Sprite* bar = screen_parts::picture("outfits_shop/popup/bigger_bar.png");
    ContainerLayout::scaleToWidth(bar, kBarWidth * box.width);
    bar->setColor(kBarColour);
    bar->setPosition(at(kBarPlace));
    popup->addChild(bar, 1);
    // Uses the same picture as the bar and is its child, so it shares the bar's scale and covers
    // it at 100 percent.
    fill_ = screen_parts::barFill("outfits_shop/popup/bigger_bar.png", kFillColour, screen_parts::kFromLeft,
                                  screen_parts::kAlongX);
    fill_->setPosition(ContainerLayout::inside(bar, 0.5f, 0.5f));
    // Multiplies before dividing, because 7 / 20 in integers would be 0, while 700 / 20 gives 35.
    // The max avoids a division by zero for a target of 0, and the clamp keeps 25 of 20 at 100
    // instead of 125.
    fill_->setPercentage(float(std::clamp(state.completion * 100 / std::max(1, state.target), 0, 100)));
    bar->addChild(fill_.get(), 1);

    std::string count;
    // These missions count in seconds, so the label gets the time left and the whole length in
    // days. With a target of 604800 and 172800 done, that is 432000 seconds and 7 days. The others
    // show plain counts such as "7/20".
    if (mission_ >= 14 && mission_ <= 16) {
        count = OutfitsLayerCellItem::daysLabel(state.target - state.completion, state.target / kSecondsPerDay);
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%i/%i", state.completion, state.target);
        count = text;
    }
    // Measured in the bar's own coordinates because the label is its child; z 2 puts it over the
    // fill at 1.
    count_ = screen_parts::label(count, screen_parts::kRegularFont, kCountHeight * bar->getContentSize().height);
    count_->setPosition(ContainerLayout::inside(bar, 0.5f, 0.5f));
    bar->addChild(count_.get(), 2);
}
