/*
 * Draws one day of the daily reward and plays the moment it is collected. The first updateContent
 * calls makeParts; each call then fills in the day, the coins or gun, and the collected state from
 * the held item. setStateCompleted is the one place that sets the row's colours, its check or
 * clock and its highlight. It runs without animation on a refresh and with animation when the
 * reward is taken. The day, coins, icons and gun are children of the frame, while the highlight,
 * glow and sparks belong to the row itself.
 */
#include "scenes/rewards/DailyRewardCell.h"

#include <string>

#include "engine/actions/Actions.h"
#include "engine/render/Label.h"
#include "scenes/CoinsAmmountSprite.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"
#include "scenes/rewards/RewardEffects.h"

const ve::Color3B DailyRewardCell::kBlue(0, 176, 237);
const ve::Color3B DailyRewardCell::kGold(244, 222, 37);

namespace {

// Shares of the frame (fw × fh) unless told.
constexpr float kFrameHeight = 0.85f;  // of the row's height
const ve::Vec2 kDayPlace(0.135f, 0.5f);
constexpr float kDayHeight = 0.425f;
const ve::Vec2 kCoinsPlace(0.485f, 0.525f);
constexpr float kCoinsHeight = 0.675f;
const ve::Vec2 kMarkPlace(0.85f, 0.5f);
constexpr float kMarkHeight = 0.65f;
const ve::Vec2 kHandAnchor(0.5f, 0.2f);
constexpr float kHandHeight = 0.3f;  // of the clock's height
constexpr float kHandSeconds = 0.75f, kHandPeriod = 0.5f, kHandRate = 1.3f;
constexpr float kGunMarkWidth = 0.07f;
constexpr float kGunLength = 0.5f;
constexpr int kGunZ = 10, kHighlightZ = 0, kFrameZ = 1, kBlurZ = 2, kSparkZ = 3;

constexpr float kHighlightSeconds = 0.1f;
constexpr float kPulse = 1.075f;
constexpr float kBlurWidth = 1.25f;      // of the row's width
constexpr int kSparks = 10;
// Ten sparks at 36 degrees apart make a full circle of 360, so the count and the angle should
// change together.
constexpr float kSparkAngle = 36, kSparkDistance = 0.4f, kSparkWidth = 0.02f;  // of the row's width

} // namespace

DailyRewardCell* DailyRewardCell::create() { return ve::createObject<DailyRewardCell>(); }

// Runs once, while frame_ is still null. It creates the parts for both kinds of day and both
// states, and later calls only switch them on or off, so a row can be reused for a different day.
void DailyRewardCell::makeParts() {
    const ve::Size cell = getContentSize();
    const ve::Vec2 centre(0.5f * cell.width, 0.5f * cell.height);
    // The highlight and the frame are built alike, with the same height share and centre, so the
    // highlight sits directly behind the frame. It stays invisible until the day is collected.
    auto framePicture = [&](const char* file, int z) {
        ve::Sprite* sprite = screen_parts::picture(file);
        ContainerLayout::scaleToHeight(sprite, kFrameHeight * cell.height);
        sprite->setPosition(centre);
        sprite->setColor(kBlue);
        addChild(sprite, z);
        return sprite;
    };
    highlight_ = framePicture("dailyreward/frame4.png", kHighlightZ);
    highlight_->setOpacity(0);
    frame_ = framePicture("dailyreward/frame2.png", kFrameZ);

    const ve::Size f = frame_->getContentSize();
    day_ = screen_parts::label("", screen_parts::kRegularFont, kDayHeight * f.height);
    day_->setHorizontalAlignment(ve::TextHAlignment::Center);
    day_->setPosition(ContainerLayout::inside(frame_.get(), kDayPlace.x, kDayPlace.y));
    frame_->addChild(day_.get());

    coins_ = CoinsAmmountSprite::createWithHeight(kCoinsHeight * f.height);
    coins_->setPrefix("+");
    coins_->setActive(false);
    coins_->setPosition(ContainerLayout::inside(frame_.get(), kCoinsPlace.x, kCoinsPlace.y));
    frame_->addChild(coins_.get());

    collected_ = screen_parts::picture("dailyreward/icon_collected3.png");
    // The clock takes over this scale and the check's position, so the two icons swap in place
    // when the state changes.
    const float markScale = ContainerLayout::scaleToHeight(collected_.get(), kMarkHeight * f.height);
    collected_->setPosition(ContainerLayout::inside(frame_.get(), kMarkPlace.x, kMarkPlace.y));
    frame_->addChild(collected_.get());

    clock_ = screen_parts::picture("dailyreward/clock.png");
    clock_->setScale(markScale);
    clock_->setColor(kBlue);
    clock_->setPosition(collected_->getPosition());
    frame_->addChild(clock_.get());
    hand_ = screen_parts::picture("dailyreward/clock2.png");
    hand_->setAnchorPoint(kHandAnchor);
    ContainerLayout::scaleToHeight(hand_.get(), kHandHeight * clock_->getContentSize().height);
    hand_->setPosition(ContainerLayout::inside(clock_.get(), 0.5f, 0.5f));
    clock_->addChild(hand_.get());
    // Each quarter turn takes 0.75 s, so the hand goes round in 3 s. The angles are absolute, and
    // the last one, 360, is the same pose as the start, which lets the loop repeat without a
    // visible jump.
    std::vector<ve::FiniteTimeAction*> quarters;
    for (float degrees : {90.0f, 180.0f, 270.0f, 360.0f})
        quarters.push_back(ve::EaseIn::create(
            ve::EaseElasticOut::create(ve::RotateTo::create(kHandSeconds, degrees), kHandPeriod), kHandRate));
    hand_->runAction(ve::RepeatForever::create(ve::Sequence::create(quarters)));

    // The picture loaded here only gives the sprite something to start with; updateContent puts
    // the gun's own picture in its place.
    gun_ = screen_parts::picture("circle_0.png");
    gun_->setAnchorPoint({0.5f, 0.5f});
    frame_->addChild(gun_.get(), kGunZ);
}

void DailyRewardCell::updateContent() {
    SPCollectionViewCell::updateContent();
    if (!frame_) makeParts();
    if (!item_) return;
    const ve::Size f = frame_->getContentSize();
    day_->setString(std::to_string(item_->getDay()));
    coins_->setCoins(item_->getCoins(), false);
    if (ve::Label* count = coins_->getCoinsLabel()) count->setColor(ve::Color3B::white());

    ContainerLayout::scaleToWidth(gun_.get(), kGunMarkWidth * f.width);
    // The texture is swapped only on a gun day. If the swap reports failure, the row falls back to
    // showing the coin amount.
    if (isGunDay() && gun_->setTexture(Shop::getItemImgPath(item_->getGunType()))) {
        gun_->setRotation(90);
        gun_->setOpacity(255);
        // The gun is turned by 90 degrees, so the picture's height runs along the row. That is why
        // its height is set from the frame's width: a frame 600 wide gives a gun 300 long.
        ContainerLayout::scaleToHeight(gun_.get(), kGunLength * f.width);
        gun_->setPosition(ContainerLayout::inside(frame_.get(), kCoinsPlace.x, kCoinsPlace.y));
        gun_->setVisible(true);
        coins_->setVisible(false);
    } else {
        gun_->setVisible(false);
        coins_->setVisible(true);
    }
    // Applied on every refresh, so a reused row does not keep the colours or icon of the day it
    // showed before.
    setStateCompleted(item_->getCollected(), false);
}

// Before the parts exist only the flag is stored. A later updateContent replaces it with the
// item's own collected state.
void DailyRewardCell::setStateCompleted(bool completed, bool animated) {
    completed_ = completed;
    if (!frame_) return;
    frame_->setColor(ve::Color3B::white());
    day_->setColor(completed ? ve::Color3B::white() : kBlue);
    clock_->setColor(kBlue);
    // Gold marks a gun still to be won. The colours were reset just above, so a row that was gold
    // before loses it when it no longer applies.
    if (!completed && !animated && isGunDay()) {
        frame_->setColor(kGold);
        clock_->setColor(kGold);
        day_->setColor(kGold);
    }
    collected_->setVisible(completed);
    clock_->setVisible(!completed);
    if (!animated) {
        highlight_->setOpacity(completed ? 255 : 0);
        return;
    }
    const ve::Size cell = getContentSize();
    highlight_->runAction(ve::FadeTo::create(kHighlightSeconds, 255));
    reward_effects::pulse(this, 1, kPulse);
    ve::Sprite* blur = screen_parts::picture("dailyreward/frame5_blur.png");
    blur->setPosition(frame_->getPosition());
    addChild(blur, kBlurZ);
    const float own = blur->getContentSize().width;
    // The width check avoids dividing by zero when the picture has no size. For a row 500 wide and
    // a picture 250 wide, the burst is given a scale of 1.25 * 500 / 250 = 2.5.
    if (own > 0) reward_effects::burst(blur, kBlurWidth * cell.width / own);

    // The sparks start from the highlight's position, which is the row's centre. In a row 500 wide
    // they are given a distance of 200 and a width of 10.
    reward_effects::sparks(this, highlight_->getPosition(),
                           {kSparks, kSparkAngle, kSparkDistance * cell.width, kSparkWidth * cell.width, kSparkZ});
}
