/*
 * Puts a progress fill and a text label on a bar sprite and drives them together. init builds both
 * children before anything touches them, since the other methods use fill_ and label_ without a
 * null check. percentFor turns kill counts into a percentage that suits setPercentage, which
 * clamps it, rewrites the label from Game's level index and then sets the fill at once or runs a
 * tagged action on it.
 */
#include "scenes/LevelBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Game.h"
#include "engine/actions/Actions.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"

namespace {

constexpr const char* kBarPicture = "levels/bg_1.png";
const ve::Color3B kBarTint(72, 72, 72);
const ve::Color3B kFillTint(215, 42, 133);
constexpr int kFillZ = 1;
constexpr int kLabelZ = 2;
constexpr float kLabelHeight = 0.8f;  // of the bar's height
const ve::Vec2 kLabelPlace(0.5f, 0.485f);
constexpr float kFillSeconds = 0.2f;
constexpr float kFillRate = 2.2f;

} // namespace

LevelBar* LevelBar::create() { return ve::createObject<LevelBar>(); }

bool LevelBar::init() {
    if (!ve::Sprite::init()) return false;
    setTexture(kBarPicture);
    setColor(kBarTint);
    const ve::Size size = getContentSize();

    fill_ = screen_parts::barFill(kBarPicture, kFillTint, screen_parts::kFromLeft, screen_parts::kAlongX);
    ContainerLayout::scaleToHeight(fill_.get(), size.height);
    fill_->setPosition(ContainerLayout::inside(this, 0.5f, 0.5f));
    addChild(fill_.get(), kFillZ);

    // The floor of 1 keeps the font size positive when the bar has no height.
    label_ = screen_parts::label("LEVEL 1", screen_parts::kBoldFont, std::max(1.0f, kLabelHeight * size.height));
    label_->setPosition(ContainerLayout::inside(this, kLabelPlace.x, kLabelPlace.y));
    addChild(label_.get(), kLabelZ);

    setPartsOpacity(0);
    return true;
}

void LevelBar::setPartsOpacity(uint8_t opacity) {
    setOpacity(opacity);
    fill_->setOpacity(opacity);
    label_->setOpacity(opacity);
}

void LevelBar::setPercentage(float percent, bool animated, std::function<void()> done) {
    // NaN is caught first because std::clamp would hand it back unchanged: its comparisons with
    // NaN are all false.
    const float target = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
    // Stops the whole earlier sequence, callback included, so it can neither move the fill after
    // this call nor report its own end.
    fill_->stopActionByTag(kFillTag);
    showLevel();
    if (!animated) {
        fill_->setPercentage(target);
        if (done) done();
        return;
    }
    auto* run = ve::EaseInOut::create(ve::ProgressTo::create(kFillSeconds, target), kFillRate);
    // The lambda keeps its own copy of done, as this call returns long before the run ends.
    ve::Action* sequence = ve::Sequence::create({run, ve::CallFunc::create([done] {
                                                     if (done) done();
                                                 })});
    sequence->setTag(kFillTag);
    fill_->runAction(sequence);
}

void LevelBar::showLevel() {
    // Widened: a stored level at the top of the int range must not wrap.
    char text[32];
    // Index 0 reads "LEVEL 1". The longest result, six characters, twenty for the number and the
    // terminator, fits in the 32 bytes.
    std::snprintf(text, sizeof text, "LEVEL %lld", static_cast<long long>(Game::getLevelIndex()) + 1);
    label_->setString(text);
}

int LevelBar::percentFor(int kills, int requirement) {
    if (requirement <= 0) return 0;
    // Multiplies before dividing so the fraction survives: 7 of 30 gives 700 / 30 = 23. Widening
    // keeps kills * 100 from overflowing an int, and 45 of 30 gives 150, cut to 100 below.
    const long long percent = static_cast<long long>(kills) * 100 / requirement;
    return static_cast<int>(std::clamp<long long>(percent, 0, 100));
}
