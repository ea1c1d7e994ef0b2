/*
 * Draws one prize card and plays its states: lit by the running light, won, and taken. prepare
 * stacks the hidden glows, frame, arrows and claimed overlay around a background, with addContent
 * filling in the coin, gun or figure; the later calls show, hide or animate these parts, so
 * prepare must have run before them. setSelected, and setAvailable when given false, first stop
 * the actions on the cell itself, so the latest state wins. winner_cell_effect starts loops on the
 * glow and arrows that last until setAvailable(false) stops them.
 */
#include "scenes/rewards/BonusMachineCell.h"

#include <string>

#include "combat/Player.h"
#include "combat/Weapon.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/render/Label.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"
#include "scenes/rewards/RewardEffects.h"

namespace {

const ve::Color3B kInk(55, 27, 105);
const ve::Color3B kDarkGun(100, 100, 100);

// Indexed by the prize type, so the order here has to follow the type values 0, 1 and 2.
constexpr const char* kBackgrounds[] = {"rewards/money.png", "rewards/gun.png", "rewards/outfit.png"};
constexpr const char* kGlowPicture = "rewards/frame_blur2.png";
constexpr float kBlinkGlowWidth = 5;    // background widths
constexpr float kBurstGlowWidth = 4;    // background widths
constexpr float kFrameScale = 1.075f;   // of the background's scale
constexpr int kGlowZ = -2, kBurstZ = -1, kBackgroundZ = 0, kContentZ = 1, kFrameZ = 2, kArrowZ = 3;
// Above the content, frame, arrows and sparks, so the overlay lies over whatever is still showing.
constexpr int kClaimedZ = 20;

// Shares of the cell (w × h).
constexpr float kCoinWidth = 0.38f;
const ve::Vec2 kCoinPlace(0.5f, 0.655f);
constexpr float kCoinLabelHeight = 0.25f;
const ve::Vec2 kCoinLabelPlace(0.5f, 0.28f);
const ve::Vec2 kGunPlace(0.5f, 0.35f);
constexpr float kGunNameHeight = 0.12f, kGunNameWidth = 0.8f;
const ve::Vec2 kGunNamePlace(0.5f, 0.7f);
const ve::Vec2 kFigureSize(0.35f, 0.42f);  // both of w
const ve::Vec2 kFigurePlace(0.5f, 0.2f);
constexpr float kOutfitNameHeight = 0.1f, kOutfitNameWidth = 0.75f;
const ve::Vec2 kOutfitNamePlace(0.5f, 0.8f);
constexpr float kNameLineHeight = 0.15f;  // of h
constexpr float kArrowWidth = 0.375f;
constexpr float kClaimedWidth = 1.025f;
constexpr float kCheckWidth = 0.6f;  // of the claimed overlay's width

constexpr float kSelectedScale = 1.05f, kSelectSeconds = 0.3f, kSelectPeriod = 1.5f;
constexpr float kFadeSeconds = 0.15f;
constexpr float kBeatSeconds = 0.225f, kBeatRate = 2;
constexpr uint8_t kGlowHigh = 100;
constexpr float kArrowBob = 0.1f;  // of h
constexpr float kGunLightSeconds = 0.25f, kGunSoundDelay = 1;
constexpr int kSparks = 15;
constexpr float kSparkAngle = 24, kSparkDistance = 1.2f, kSparkWidth = 0.115f;  // of w

// Takes the cell's height before its width. The font and line height are shares of h and the wrap
// limit a share of w: on a cell 100 wide, a gun name breaks at 80 points and an outfit name at 75.
ve::Label* nameLabel(SHOP_ITEM item, float h, float w, float height, float width, ve::Vec2 place) {
    ve::Label* name = screen_parts::label(Shop::getItemNameLong(item, false), screen_parts::kBoldFont, height * h, kInk);
    name->setHorizontalAlignment(ve::TextHAlignment::Center);
    name->setAnchorPoint({0.5f, 0.5f});
    name->setMaxLineWidth(width * w);
    name->setLineHeight(kNameLineHeight * h);
    name->setPosition(place.x * w, place.y * h);
    return name;
}

} // namespace

BonusMachineCell* BonusMachineCell::create() { return ve::createObject<BonusMachineCell>(); }

void BonusMachineCell::prepare(const ve::Size& size, const BONUS_INF0& prize) {
    if (prepared_) return;
    prepared_ = true;
    prize_ = prize;
    setContentSize(size);
    setAnchorPoint({0.5f, 0.5f});
    const ve::Vec2 centre(0.5f * size.width, 0.5f * size.height);

    // An unknown type gets the coin card, in step with the default branch of addContent. It also
    // keeps the table lookup in range.
    const int kind = prize.type >= 0 && prize.type <= 2 ? prize.type : BONUS_INF0::kCoins;
    background_ = screen_parts::picture(kBackgrounds[kind]);
    const float backgroundScale = ContainerLayout::scaleToWidth(background_.get(), size.width);
    background_->setPosition(centre);
    addChild(background_.get(), kBackgroundZ);
    const float backgroundWidth = background_->getBoundingBox().size.width;

    blinkGlow_ = screen_parts::picture(kGlowPicture);
    ContainerLayout::scaleToWidth(blinkGlow_.get(), kBlinkGlowWidth * backgroundWidth);
    blinkGlow_->setPosition(centre);
    blinkGlow_->setVisible(false);
    addChild(blinkGlow_.get(), kGlowZ);
    burstGlow_ = screen_parts::picture(kGlowPicture);
    ContainerLayout::scaleToWidth(burstGlow_.get(), kBurstGlowWidth * backgroundWidth);
    burstGlow_->setPosition(centre);
    burstGlow_->setVisible(false);
    addChild(burstGlow_.get(), kBurstZ);

    frame_ = screen_parts::picture("rewards/yellow_frame.png");
    // Takes the background's scale rather than a width, so frame and card keep the proportions
    // they were drawn with, the frame 7.5% larger.
    frame_->setScale(kFrameScale * backgroundScale);
    frame_->setPosition(centre);
    frame_->setVisible(false);
    addChild(frame_.get(), kFrameZ);

    addContent(size);
    addArrows(size);

    claimed_ = screen_parts::picture("rewards/claim.png");
    ContainerLayout::scaleToWidth(claimed_.get(), kClaimedWidth * size.width);
    claimed_->setPosition(centre);
    claimed_->setVisible(false);
    addChild(claimed_.get(), kClaimedZ);
    check_ = screen_parts::picture("rewards/check_.png");
    // The check is a child of the overlay, so its width is a share of the overlay's unscaled size
    // and the overlay's scale then applies to it.
    ContainerLayout::scaleToWidth(check_.get(), kCheckWidth * claimed_->getContentSize().width);
    check_->setPosition(ContainerLayout::inside(claimed_.get(), 0.5f, 0.5f));
    claimed_->addChild(check_.get());
}

void BonusMachineCell::addContent(const ve::Size& size) {
    const float w = size.width, h = size.height;
    switch (prize_.type) {
    case BONUS_INF0::kGun: {
        picture_ = screen_parts::picture(Shop::getItemImgPath(prize_.gun));
        // Fitted before the quarter turn, so the share of w sets the picture's own width, which
        // then runs up the cell.
        ContainerLayout::scaleToWidth(picture_.get(), Shop::get_slot_picture_width(prize_.gun) * w);
        picture_->setRotation(90);
        picture_->setColor(kDarkGun);
        picture_->setPosition(kGunPlace.x * w, kGunPlace.y * h);
        addChild(picture_.get(), kContentZ);
        label_ = nameLabel(prize_.gun, h, w, kGunNameHeight, kGunNameWidth, kGunNamePlace);
        break;
    }
    case BONUS_INF0::kOutfit: {
        figure_ = Player::createWithSize(nullptr, ve::Size(kFigureSize.x * w, kFigureSize.y * w));
        if (figure_) {
            // The anchor at the bottom centre makes kFigurePlace the spot where the figure stands.
            figure_->setAnchorPoint({0.5f, 0});
            figure_->setPosition(kFigurePlace.x * w, kFigurePlace.y * h);
            figure_->prepare();
            if (figure_->weapon) figure_->weapon->setVisible(false);
            figure_->refresh_player_outfit(prize_.outfit);
            figure_->setAllOpacity(false);
            addChild(figure_.get(), kContentZ);
        }
        label_ = nameLabel(prize_.outfit, h, w, kOutfitNameHeight, kOutfitNameWidth, kOutfitNamePlace);
        break;
    }
    default: {
        picture_ = screen_parts::picture("coin3.png");
        ContainerLayout::scaleToWidth(picture_.get(), kCoinWidth * w);
        picture_->setPosition(kCoinPlace.x * w, kCoinPlace.y * h);
        addChild(picture_.get(), kContentZ);
        label_ = screen_parts::label("+" + std::to_string(prize_.coins), screen_parts::kBoldFont,
                                     kCoinLabelHeight * h, kInk);
        label_->setHorizontalAlignment(ve::TextHAlignment::Center);
        label_->setPosition(kCoinLabelPlace.x * w, kCoinLabelPlace.y * h);
        break;
    }
    }
    addChild(label_.get(), kContentZ);
}

void BonusMachineCell::addArrows(const ve::Size& size) {
    const ve::Rect card = background_->getBoundingBox();
    for (int i = 0; i < 2; ++i) {
        ve::Sprite* arrow = screen_parts::picture("rewards/arrow.png");
        ContainerLayout::scaleToWidth(arrow, kArrowWidth * size.width);
        // Half the arrow's height puts its edge on the card's edge. For a card from y 0 to 100 and
        // an arrow 20 tall, the centres are 110 and -10; arrowY_ keeps them as the rest points for
        // the bobbing.
        const float half = 0.5f * arrow->getBoundingBox().size.height;
        // The picture points down: above the card as it is, below it turned round.
        arrowY_[i] = i == 0 ? card.getMaxY() + half : card.getMinY() - half;
        arrow->setRotation(i == 0 ? 0 : 180);
        arrow->setPosition(0.5f * size.width, arrowY_[i]);
        arrow->setVisible(false);
        addChild(arrow, kArrowZ);
        arrows_[i] = arrow;
    }
}

void BonusMachineCell::setSelected(bool selected) {
    // The machine sends false to the unlit cells at each step. Without this return, each call
    // would stop the growing-in action of a cell still appearing and restart the shrink on one
    // going back to 1.
    if (selected == selected_) return;
    selected_ = selected;
    frame_->setVisible(selected);
    for (auto& arrow : arrows_) arrow->setVisible(selected);
    stopAllActions();
    runAction(ve::EaseElasticOut::create(ve::ScaleTo::create(kSelectSeconds, selected ? kSelectedScale : 1.0f),
                                         kSelectPeriod));
}

void BonusMachineCell::setAvailable(bool available) {
    available_ = available;
    if (available) {
        claimed_->setVisible(false);
        return;
    }
    selected_ = false;
    stopAllActions();
    for (ve::Node* part : {static_cast<ve::Node*>(blinkGlow_.get()), static_cast<ve::Node*>(arrows_[0].get()),
                           static_cast<ve::Node*>(arrows_[1].get())})
        part->stopAllActions();
    // The stopped action may have left the cell at an in-between scale, even 0 if it was still
    // waiting to appear, so the size is set outright. A resumed machine relies on this: its taken
    // cells show at full size at once.
    setScale(1);
    blinkGlow_->runAction(ve::FadeTo::create(kFadeSeconds, 0));
    frame_->setVisible(false);
    for (auto& arrow : arrows_) arrow->setVisible(false);
    claimed_->setVisible(true);
    claimed_->setOpacity(0);
    claimed_->runAction(ve::FadeTo::create(kFadeSeconds, 255));
    check_->setOpacity(0);
    check_->runAction(ve::FadeTo::create(kFadeSeconds, 255));
}

void BonusMachineCell::winner_cell_effect() {
    const ve::Size size = getContentSize();
    if (prize_.type == BONUS_INF0::kGun && picture_) {
        picture_->runAction(ve::TintTo::create(kGunLightSeconds, 255, 255, 255));
        // Copied out so the callback needs nothing from the cell. The sequence runs on the cell,
        // so setAvailable(false) within the second cancels the sound.
        const SHOP_ITEM gun = prize_.gun;
        runAction(ve::Sequence::create(
            {ve::DelayTime::create(kGunSoundDelay), ve::CallFunc::create([gun] { Shop::play_select_gun_sound(gun); })}));
    }
    if (prize_.type == BONUS_INF0::kOutfit && figure_) figure_->setAllOpacity(true);
    if (prize_.type != BONUS_INF0::kGun) SoundDirector::playSound("ev_slot_coins_addon", false);

    blinkGlow_->setVisible(true);
    blinkGlow_->setOpacity(0);
    blinkGlow_->runAction(ve::RepeatForever::create(ve::Sequence::create(
        {ve::FadeTo::create(kBeatSeconds, kGlowHigh), ve::FadeTo::create(kBeatSeconds, 0)})));
    for (int i = 0; i < 2; ++i) {
        // The upper arrow moves up and the lower one down, both away from the card and back. With
        // a height of 100 that is +10 and -10; the two moves cancel, so the loop does not drift.
        const float bob = (i == 0 ? 1 : -1) * kArrowBob * size.height;
        // Back to the rest point, since setAvailable may have stopped an earlier loop halfway.
        arrows_[i]->setPosition(0.5f * size.width, arrowY_[i]);
        arrows_[i]->runAction(ve::RepeatForever::create(ve::EaseInOut::create(
            ve::Sequence::create({ve::MoveBy::create(kBeatSeconds, {0, bob}), ve::MoveBy::create(kBeatSeconds, {0, -bob})}),
            kBeatRate)));
    }
    reward_effects::pulse(this, 1, kSelectedScale, kBeatSeconds);
    const float own = burstGlow_->getContentSize().width;
    // Turns a width into a scale: a card 80 wide and a picture 160 wide give 4 * 80 / 160 = 2. A
    // picture with no width is skipped to avoid dividing by zero.
    if (own > 0) reward_effects::burst(burstGlow_.get(), kBurstGlowWidth * background_->getBoundingBox().size.width / own);

    reward_effects::sparks(this, {0.5f * size.width, 0.5f * size.height},
                           {kSparks, kSparkAngle, kSparkDistance * size.width, kSparkWidth * size.width, kArrowZ});
}
