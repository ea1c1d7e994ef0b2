/*
 * Draws a boss's life as a heart beside a bar with a red fill. prepare() builds the parts and has
 * to come first; until then the other methods leave the screen alone. Changes of life and the
 * refill on showing both drive the fill, and fades drive the heart and bar, so each kind of action
 * has its own tag and can be stopped without disturbing the others.
 */
#include "scenes/BossLifeBar.h"

#include <algorithm>

#include "core/Game.h"
#include "engine/actions/Actions.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"

namespace {

constexpr const char* kBarPicture = "life_bar.png";
constexpr const char* kHeartPicture = "full_heart.png";
const ve::Color3B kGrey(72, 72, 72);
const ve::Color3B kRed(234, 57, 87);
constexpr float kBarHeight = 0.425f;    // of the height
constexpr float kHeartHeight = 0.85f;   // of the height
constexpr float kHeartY = 0.485f;       // of the height
constexpr float kGap = 0.125f;          // of the height
// Shared by the tints and fill movements; the fades run without easing.
constexpr float kRate = 2.3f;
constexpr float kGreySeconds = 0.3f;
constexpr float kHitSeconds = 0.2f;
constexpr float kShowSeconds = 0.4f;
constexpr float kHideSeconds = 0.3f;

} // namespace

BossLifeBar* BossLifeBar::create() { return ve::createObject<BossLifeBar>(); }

// May be called again for another boss: the old heart and bar are removed first, and the old fill
// goes with the bar as its child. The life starts at 0, so set_current_hp() should follow.
void BossLifeBar::prepare(float height, int maxHp) {
    if (heart_) heart_->removeFromParent();
    if (bar_) bar_->removeFromParent();
    setContentSize(ve::Size(0, height));
    maxHp_ = maxHp;
    currentHp_ = 0;

    bar_ = screen_parts::picture(kBarPicture);
    bar_->setColor(kGrey);
    // The fill is drawn inside the bar and fades with it.
    bar_->setCascadeOpacityEnabled(true);
    // A height of 100 gives a bar 42.5 high, a heart 85 high and a gap of 12.5.
    ContainerLayout::scaleToHeight(bar_.get(), kBarHeight * height);
    bar_->setPosition(0, 0.5f * height);
    addChild(bar_.get());

    fill_ = screen_parts::barFill(kBarPicture, kRed, screen_parts::kFromLeft, screen_parts::kAlongX);
    fill_->setPosition(ContainerLayout::inside(bar_.get(), 0.5f, 0.5f));
    bar_->addChild(fill_.get());

    heart_ = screen_parts::picture(kHeartPicture);
    heart_->setColor(kRed);
    ContainerLayout::scaleToHeight(heart_.get(), kHeartHeight * height);
    heart_->setPosition(0, kHeartY * height);
    addChild(heart_.get());

    // Done last, as placing the two side by side depends on their scaled widths.
    Game::align_x_side_by_side(heart_.get(), bar_.get(), kGap * height);
}

// The fill shows the share of maxHp_: 10 of 40 is 25 percent. Life below 0 or above the maximum is
// clamped, and a maximum of 0 counts as empty, avoiding a division by zero.
void BossLifeBar::set_current_hp(int hp, bool animated) {
    currentHp_ = hp;
    if (!fill_) return;
    const float percent =
        maxHp_ > 0 ? std::clamp(100.0f * static_cast<float>(hp) / static_cast<float>(maxHp_), 0.0f, 100.0f) : 0.0f;
    // A refill still waiting or running would pull the bar back up to 100 after this change.
    fill_->stopActionByTag(kRefillTag);
    fill_->stopActionByTag(kFillTag);
    // Stopped before the colour is chosen, or an unfinished grey tint would go on over the red.
    heart_->stopAllActionsByTag(kFillTag);
    if (percent <= 0) {
        auto* grey = ve::EaseInOut::create(ve::TintTo::create(kGreySeconds, kGrey), kRate);
        grey->setTag(kFillTag);
        heart_->runAction(grey);
    } else {
        heart_->setColor(kRed);
    }
    if (!animated) {
        fill_->setPercentage(percent);
        return;
    }
    auto* run = ve::EaseInOut::create(ve::ProgressTo::create(kHitSeconds, percent), kRate);
    run->setTag(kFillTag);
    fill_->runAction(run);
}

// The animated form waits 0.4 seconds for the fade, then fills to 100 over another 0.4, whatever
// currentHp_ holds. The immediate form leaves the fill as it is.
void BossLifeBar::show_indicator(bool animated) {
    if (!fill_) return;
    fadeParts(255, kShowSeconds, animated);
    if (!animated) return;
    fill_->stopActionByTag(kRefillTag);
    auto* grow = ve::EaseInOut::create(ve::ProgressTo::create(kShowSeconds, 100), kRate);
    ve::Action* refill = ve::Sequence::create({ve::DelayTime::create(kShowSeconds), grow});
    // The tag sits on the whole sequence, so stopping it works during the wait as well as the
    // growth.
    refill->setTag(kRefillTag);
    fill_->runAction(refill);
}

void BossLifeBar::hide_indicator(bool animated) {
    if (!fill_) return;
    fadeParts(0, kHideSeconds, animated);
}

// Callers check fill_ first, which prepare() creates along with the heart and bar used here.
// Stopping the earlier fade keeps a quick show and hide from working against each other.
void BossLifeBar::fadeParts(uint8_t opacity, float seconds, bool animated) {
    for (ve::Sprite* part : {heart_.get(), bar_.get()}) {
        part->stopActionByTag(kFadeTag);
        if (!animated) {
            part->setOpacity(opacity);
            continue;
        }
        ve::Action* fade = ve::FadeTo::create(seconds, opacity);
        fade->setTag(kFadeTag);
        part->runAction(fade);
    }
}
