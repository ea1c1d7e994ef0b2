/*
 * Plays a timed reward effect over a nearly opaque backdrop. One call to prepare() starts the
 * flash, the pulsing amount with its coin, the expanding pictures and the sparks, each driven by
 * its own actions, and sets a timer on the layer that leads to finished(). That method fades the
 * backdrop and the amount group, then reports to the owner. Two flags keep the order: prepared_
 * lets the build happen once and holds finished() back until then, and finishing_ lets the closing
 * fade and its report start once.
 */
#include "scenes/CoinsGiveLayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Game.h"
#include "core/Settings.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "platform/PlatformManager.h"
#include "scenes/ScreenParts.h"

namespace {

const ve::Color3B kBackdrop(25, 25, 25);
constexpr uint8_t kBackdropOpacity = 249;
const ve::Color3B kCyan(45, 228, 255);
constexpr int kVibrationSetting = 4;
constexpr int kVibrationStrength = 7;

constexpr uint8_t kFlashOpacity = 200;
constexpr float kFlashSeconds = 0.4f, kFlashRate = 2;

constexpr int kGroupZ = 10;
constexpr float kGroupSeconds = 0.5f, kGroupPeriod = 0.7f;
constexpr float kPulse = 1.075f, kPulseSeconds = 0.225f, kPulseRate = 2;
constexpr float kGlowWidth = 0.65f;  // of cw
constexpr uint8_t kGlowHigh = 50, kGlowLow = 25;
constexpr float kAmountHeight = 0.075f;  // of ch
const ve::Vec2 kAmountAnchor(0.5f, 0.525f);
constexpr float kCoinHeight = 0.06f;   // of ch
constexpr float kAmountGap = 0.025f;   // of cw

constexpr const char* kRingPicture = "coins_reward/ring_2.png";
constexpr float kRingWidth = 0.9f, kRingSeconds = 0.75f, kRingRate = 2.5f;
constexpr float kBurstWidth = 1.5f, kBurstSeconds = 1;
constexpr float kBeamWidth = 0.5f, kBeamSeconds = 0.35f, kBeamStart = 0.25f;

constexpr float kSparkDistance = 0.1f;  // of ch
constexpr float kSparkWidth = 0.01f;    // of cw
constexpr float kSparkRate = 2.2f;

constexpr float kBackdropOutSeconds = 0.25f, kGroupOutSeconds = 0.2f;

// `width` points wide shown by a picture of `own` points: its scale.
float scaleFor(float width, float own) { return own > 0 ? width / own : 0; }

} // namespace

CoinsGiveLayer* CoinsGiveLayer::create() { return ve::createObject<CoinsGiveLayer>(); }

void CoinsGiveLayer::prepare(int amount) {
    // A second call would stack another group and another timer on the first, so it is ignored,
    // and its amount with it.
    if (prepared_) return;
    prepared_ = true;
    const ContainerLayout l = layout();
    ve::Sprite* backdrop = getBg();
    backdrop->setColor(kBackdrop);
    backdrop->setOpacity(kBackdropOpacity);
    if (Settings::getStateOn(kVibrationSetting)) PlatformManager::vibrate(kVibrationStrength);
    setTouchBlock(true);

    ve::Sprite* flash = ve::Sprite::create();
    // The sprite has no picture; the rectangle gives it the layer's full size, so its colour
    // covers the screen. It removes itself once faded.
    flash->setTextureRect(ve::Rect(ve::Vec2::zero(), getContentSize()));
    flash->setColor(kCyan);
    flash->setOpacity(kFlashOpacity);
    flash->setPosition(l.fromCentre(0, 0));
    flash->runAction(ve::Sequence::create(
        {ve::EaseOut::create(ve::FadeTo::create(kFlashSeconds, 0), kFlashRate), ve::RemoveSelf::create()}));
    addChild(flash, 1);

    // The z orders stack the parts whatever the order of these calls: flash 1, expanding pictures
    // 2, sparks 3, amount group 10.
    buildGroup(l, amount);
    burst(l);
    throwSparks(l);

    ve::Action* later =
        ve::Sequence::create({ve::DelayTime::create(kShowSeconds), ve::CallFunc::create([this] { finished(); })});
    // The tag lets finished() cancel this wait when the owner calls it early.
    later->setTag(kFinishTag);
    runAction(later);
}

// Nests two nodes because two animations drive the scale: group_ springs from 0 to 1 once, while
// its child `pulse` swings between 1 and 1.075 without end. On a single node each would overwrite
// the other's scale. Glow, amount and coin hang under `pulse` and so get both.
void CoinsGiveLayer::buildGroup(const ContainerLayout& l, int amount) {
    group_ = ve::Node::create();
    group_->setPosition(l.fromCentre(0, 0));
    group_->setScale(0);
    group_->runAction(ve::EaseElasticOut::create(ve::ScaleTo::create(kGroupSeconds, 1), kGroupPeriod));
    addChild(group_.get(), kGroupZ);

    ve::Node* pulse = ve::Node::create();
    // One easing spans the whole there-and-back sequence, so a beat takes 2 × 0.225 = 0.45 s. The
    // glow's opacity below uses the same times and rate and stays in step with it.
    pulse->runAction(ve::RepeatForever::create(ve::EaseInOut::create(
        ve::Sequence::create({ve::ScaleTo::create(kPulseSeconds, kPulse), ve::ScaleTo::create(kPulseSeconds, 1)}),
        kPulseRate)));
    group_->addChild(pulse);

    glow_ = screen_parts::picture("coins_reward/blur_1.png");
    l.fitWidth(glow_.get(), kGlowWidth);
    glow_->runAction(ve::RepeatForever::create(ve::EaseInOut::create(
        ve::Sequence::create({ve::FadeTo::create(kPulseSeconds, kGlowHigh), ve::FadeTo::create(kPulseSeconds, kGlowLow)}),
        kPulseRate)));
    pulse->addChild(glow_.get());

    amount_ = screen_parts::label("+" + std::to_string(amount), screen_parts::kBoldFont, l.ch(kAmountHeight));
    amount_->setAnchorPoint(kAmountAnchor);
    pulse->addChild(amount_.get(), 1);
    coin_ = screen_parts::picture("coin3.png");
    l.fitHeight(coin_.get(), kCoinHeight);
    pulse->addChild(coin_.get(), 1);
    Game::align_x_side_by_side(amount_.get(), coin_.get(), l.cw(kAmountGap));
}

// Starts three pictures at the centre through one helper; they differ in width, time, first scale
// and easing. They are not removed after fading but stay as transparent children of the layer.
void CoinsGiveLayer::burst(const ContainerLayout& l) {
    // A picture at the centre growing to `width` points wide while it fades
    // out over `seconds`; `start` gives its first scale from its last.
    auto growAndFade = [&](const char* file, const ve::Color3B& colour, float width, float seconds, float outerRate,
                           const std::function<float(float)>& start) {
        ve::Sprite* piece = screen_parts::picture(file);
        piece->setColor(colour);
        piece->setPosition(l.fromCentre(0, 0));
        // A picture without width gets scale 0 here instead of a division by zero.
        const float last = scaleFor(width, piece->getContentSize().width);
        piece->setScale(start(last));
        ve::ActionInterval* grow = ve::EaseSineOut::create(ve::ScaleTo::create(seconds, last));
        // A rate of 0 means no second easing; the ring alone passes one, which makes it shoot out
        // faster and slow down more.
        if (outerRate > 0) grow = ve::EaseOut::create(grow, outerRate);
        // Growth and fade last equally long, so a piece reaches its full width just as it becomes
        // transparent.
        piece->runAction(ve::Spawn::create({grow, ve::FadeTo::create(seconds, 0)}));
        addChild(piece, 2);
        return piece;
    };
    const float ringWidth = l.cw(kRingWidth);
    ve::Sprite* ring = growAndFade(kRingPicture, kCyan, ringWidth, kRingSeconds, kRingRate, [](float) { return 0.0f; });
    growAndFade("coins_reward/blur_0.png", kCyan, l.cw(kBurstWidth), kBurstSeconds, 0,
                [](float last) { return 0.5f * last; });
    // The beam starts from the ring's measure, whatever its own picture.
    const float beamStart = kBeamStart * scaleFor(ringWidth, ring->getContentSize().width);
    growAndFade("coins_reward/beam_0.png", ve::Color3B::white(), l.cw(kBeamWidth), kBeamSeconds, 0,
                [beamStart](float) { return beamStart; });
}

// Sends the sparks out evenly around the centre. The 36 degree step closes the circle because
// kSparks is 10; changing one means changing the other.
void CoinsGiveLayer::throwSparks(const ContainerLayout& l) {
    const ve::Vec2 centre = l.fromCentre(0, 0);
    for (int i = 0; i < kSparks; ++i) {
        const float theta = float(i) * 36.0f * 3.14159265f / 180.0f;
        // Drawn in this order: distance, scale, opacity, duration.
        const float distance = l.ch(kSparkDistance) * (0.985f + 0.015f * ve::Random::real01());
        const float size = 0.5f + 0.5f * ve::Random::real01();
        const int opacity = ve::Random::intRange(150, 255);
        const float t = 0.5f + 0.25f * ve::Random::real01();

        ve::Sprite* spark = screen_parts::picture("circle_0.png");
        spark->setPosition(centre);
        spark->setScale(scaleFor(l.cw(kSparkWidth), spark->getContentSize().width) * size);
        spark->setOpacity(uint8_t(opacity));
        // Sine goes to x and cosine to y, so spark 0 flies straight up and the next ones follow
        // clockwise.
        const ve::Vec2 target = centre + ve::Vec2(distance * std::sin(theta), distance * std::cos(theta));
        auto* fly = ve::EaseSineOut::create(ve::EaseOut::create(ve::MoveTo::create(t, target), kSparkRate));
        // The spark keeps its opacity for three quarters of the flight: with t = 0.6 it waits 0.45
        // s and fades for 0.15 s. Both branches last t, so it is removed on arrival.
        auto* fade = ve::Sequence::create({ve::DelayTime::create(0.75f * t), ve::FadeTo::create(0.25f * t, 0)});
        spark->runAction(ve::Sequence::create({ve::Spawn::create({fly, fade}), ve::RemoveSelf::create()}));
        addChild(spark, 3);
        // The reference keeps the sprite alive in the list after it has left the layer.
        sparks_.emplace_back(spark);
    }
}

void CoinsGiveLayer::finished() {
    // The timer and an early call by the owner can both arrive here; only the first one after
    // prepare() goes on.
    if (finishing_ || !prepared_) return;
    finishing_ = true;
    stopActionByTag(kFinishTag);
    getBg()->runAction(ve::FadeTo::create(kBackdropOutSeconds, 0));
    // The glow's swing would hold it up against the fade.
    glow_->stopAllActions();
    ve::RefPtr<ve::Action> fade(ve::FadeTo::create(kGroupOutSeconds, 0));
    Game::runRecursiveAction(group_.get(), fade.get());
    // The report follows the group's 0.2 s fade, so it comes 0.05 s before the backdrop's fade
    // would end. onFinished is read at that moment, not now.
    runAction(ve::Sequence::create(
        {ve::DelayTime::create(kGroupOutSeconds), ve::CallFunc::create([this] { report(onFinished); })}));
}
