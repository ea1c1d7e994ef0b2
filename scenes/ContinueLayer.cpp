/*
 * Runs a timed offer with two buttons. prepare() builds the screen and starts two separate clocks:
 * the bar's own sequence, which ends in onTimeOut, and a repeating action on the layer, which
 * calls tick() to throw one bullet at a time. They agree only through their constants, and
 * stop_sound() has to stop both. The live bullets wait in bullets_, which tick() empties from the
 * back.
 */
#include "scenes/ContinueLayer.h"

#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "platform/PlatformManager.h"
#include "scenes/ScreenParts.h"

namespace {

using screen_parts::kBoldFont;

const ve::Color3B kBackdrop(25, 25, 25);
constexpr uint8_t kBackdropOpacity = 249;

constexpr float kTitleHeight = 0.05f, kTitleY = 0.3f;  // of ch

constexpr const char* kContinuePicture = "continue/continue_button_free.png";
constexpr float kContinueWidth = 0.48f, kContinueY = -0.2f;
constexpr float kPulse = 1.065f, kPulseSeconds = 0.15f, kPulseRate = 2.2f, kPulsePause = 0.35f;

constexpr float kNoThanksWidth = 0.5f;     // of cw
constexpr float kNoThanksHeight = 0.0275f; // of ch, also the text's size
constexpr float kNoThanksY = -0.335f;
constexpr float kNoThanksTouchArea = 2;
const ve::Color3B kNoThanksColour(103, 103, 103);
constexpr float kNoThanksWait = 1, kNoThanksGrowSeconds = 0.4f, kNoThanksPeriod = 0.6f;

constexpr const char* kBulletPicture = "continue/bullet.png";
constexpr float kRowWidth = 0.65f, kRowHeight = 0.08f, kRowY = 0.135f;
constexpr int kRowZ = 999;
const ve::Color3B kSpentBullet(40, 40, 40);
const ve::Color3B kLiveBullet(252, 207, 68);

constexpr const char* kBarPicture = "continue/cont_progress.png";
const ve::Color3B kBarTint(83, 177, 230);
constexpr float kBarWidth = 0.65f, kBarY = 0.05f;
// Must match the ticks: kBullets × (kBeforeTick + kAfterTick) = 8 × (0.2 + 0.8) = 8 s. Otherwise
// the bar and the bullets run out at different times.
constexpr float kCountdownSeconds = 8;

// One tick per second: it falls 0.2 s into its second.
constexpr float kBeforeTick = 0.2f, kAfterTick = 0.8f;
constexpr int kVibrationSetting = 4;
constexpr int kVibrationStrength = 2;

// A leaving bullet's jump (shares of cw / ch) and spin.
constexpr float kJumpSideBase = 0.2f, kJumpSideSpread = 0.15f;
constexpr float kJumpHeightBase = 0.5f, kJumpHeightSpread = 0.1f;
constexpr float kJumpSeconds = 1.25f, kJumpRate = 0.9f;
constexpr float kSpinSeconds = 0.3f;
constexpr int kSpinLeast = 200, kSpinMost = 320;

float randomSign() { return ve::Random::intRange(0, 1) == 0 ? -1.0f : 1.0f; }

} // namespace

ContinueLayer* ContinueLayer::create() { return ve::createObject<ContinueLayer>(); }

void ContinueLayer::prepare() {
    if (continue_) return;  // built once
    const ContainerLayout l = layout();
    ve::Sprite* backdrop = getBg();
    backdrop->setColor(kBackdrop);
    backdrop->setOpacity(kBackdropOpacity);

    ve::Label* title = screen_parts::label("CONTINUE?", kBoldFont, l.ch(kTitleHeight));
    title->setPosition(l.fromCentre(0, kTitleY));
    addChild(title, 1);

    // Hands over the address of onContinue, not a copy of the function it holds now.
    continue_ = addReportingButton(kContinuePicture, &onContinue, this, 2);
    // The fitted scale is the pulse's resting size. ScaleTo takes absolute scales, so the beat has
    // to be expressed in it: with rest = 0.8 it swings between 0.8 and 0.852.
    const float rest = l.fitWidth(continue_.get(), kContinueWidth);
    continue_->setPosition(l.fromCentre(0, kContinueY));
    // Makes new actions on each call, since one action object cannot serve as two steps of the
    // same sequence. Two beats of 0.3 s and the pause make a cycle of 0.95 s.
    auto beat = [rest] {
        return ve::Sequence::create(
            {ve::EaseInOut::create(ve::ScaleTo::create(kPulseSeconds, kPulse * rest), kPulseRate),
             ve::EaseInOut::create(ve::ScaleTo::create(kPulseSeconds, rest), kPulseRate)});
    };
    ve::Action* pulse =
        ve::RepeatForever::create(ve::Sequence::create({beat(), beat(), ve::DelayTime::create(kPulsePause)}));
    pulse->setTag(kButtonPulseTag);
    continue_->runAction(pulse);

    noThanks_ = SPButton::createWithTTF(ve::Size(l.cw(kNoThanksWidth), l.ch(kNoThanksHeight)), "NO THANKS", kBoldFont,
                                        l.ch(kNoThanksHeight));
    noThanks_->getLabel()->setColor(kNoThanksColour);
    noThanks_->setTouchAreaScale(kNoThanksTouchArea);
    noThanks_->setPosition(l.fromCentre(0, kNoThanksY));
    noThanks_->setScale(0);
    // Scale 0 hides the button and the inactive state blocks taps until the sequence below has
    // waited 1 s. It becomes active before it grows, so it can be tapped during the 0.4 s of
    // growth.
    noThanks_->setActive(false);
    noThanks_->setVoidTouchDownCallback([this] { report(onNoThanks); });
    // The lambda takes a plain pointer because the button runs the action that holds it; a RefPtr
    // in there would let the button's own action keep the button alive.
    SPButton* noThanks = noThanks_.get();
    noThanks_->runAction(ve::Sequence::create(
        {ve::DelayTime::create(kNoThanksWait), ve::CallFunc::create([noThanks] { noThanks->setActive(true); }),
         ve::EaseElasticOut::create(ve::ScaleTo::create(kNoThanksGrowSeconds, 1), kNoThanksPeriod)}));
    addChild(noThanks_.get(), 2);

    buildBullets(l);

    bar_ = screen_parts::barFill(kBarPicture, kBarTint, screen_parts::kFromLeft, screen_parts::kAlongX);
    l.fitWidth(bar_.get(), kBarWidth);
    bar_->setPosition(l.fromCentre(0, kBarY));
    bar_->setPercentage(100);
    // onTimeOut hangs on the end of this sequence, so stopping the bar's actions also cancels the
    // report.
    bar_->runAction(ve::Sequence::create({ve::ProgressFromTo::create(kCountdownSeconds, 100, 0),
                                          ve::CallFunc::create([this] { progress_animation_did_finish(); })}));
    addChild(bar_.get(), 1);

    // The ticks fall at 0.2, 1.2 and so on up to 7.2 s, so the last bullet leaves 0.8 s before the
    // bar is empty.
    auto* second = ve::Sequence::create({ve::DelayTime::create(kBeforeTick), ve::CallFunc::create([this] { tick(); }),
                                         ve::DelayTime::create(kAfterTick)});
    ve::Action* countdown = ve::Repeat::create(second, kBullets);
    countdown->setTag(kCountdownTag);
    runAction(countdown);
}

// Puts two pictures in every slot, a dark one at z 1 and a bright one at z 2 over it, so a dark
// bullet is uncovered when the bright one leaves. A row 800 wide has slots of 100 with centres at
// 50, 150 and so on up to 750.
void ContinueLayer::buildBullets(const ContainerLayout& l) {
    const ve::Size size(l.cw(kRowWidth), l.ch(kRowHeight));
    row_ = ve::Node::create();
    row_->setContentSize(size);
    row_->setAnchorPoint({0.5f, 0.5f});
    row_->setPosition(l.fromCentre(0, kRowY));
    // Thrown bullets remain children of the row, so its high z keeps them in front of the title,
    // bar and buttons as they fall.
    addChild(row_.get(), kRowZ);

    const float slot = size.width / kBullets;
    for (int i = 0; i < kBullets; ++i) {
        const ve::Vec2 place((float(i) + 0.5f) * slot, 0.5f * size.height);
        for (const bool live : {false, true}) {
            ve::Sprite* bullet = screen_parts::picture(kBulletPicture);
            bullet->setColor(live ? kLiveBullet : kSpentBullet);
            ContainerLayout::scaleToHeight(bullet, size.height);
            bullet->setPosition(place);
            row_->addChild(bullet, live ? 2 : 1);
            // Only the bright bullets are listed, from left to right; tick() takes the last, so
            // the row empties from the right.
            if (live) bullets_.emplace_back(bullet);
        }
    }
}

void ContinueLayer::tick() {
    if (bullets_.empty()) return;
    // Holds its own reference, because pop_back() drops the one in the list before the bullet is
    // thrown.
    ve::RefPtr<ve::Sprite> bullet = bullets_.back();
    bullets_.pop_back();
    SoundDirector::playSound(tickFlag_ ? "ev_timer_2" : "ev_timer_1");
    tickFlag_ = !tickFlag_;
    if (Settings::getStateOn(kVibrationSetting)) PlatformManager::vibrate(kVibrationStrength);
    throwBullet(bullet.get());
}

void ContinueLayer::throwBullet(ve::Sprite* bullet) {
    const ContainerLayout l = layout();
    const float side = randomSign() * (kJumpSideBase + kJumpSideSpread * ve::Random::real01());
    const float height = kJumpHeightBase + kJumpHeightSpread * ve::Random::real01();
    const int spin = ve::Random::intRange(kSpinLeast, kSpinMost);
    const float spinSign = randomSign();

    const ve::Vec2 from = bullet->getPosition();
    // The row sits within the screen, so a drop of a full screen height ends below the bottom
    // edge, and the bullet is out of sight when it is removed.
    const ve::Vec2 to(from.x + l.cw(side), from.y - l.screen().height);
    auto* jump = ve::EaseInOut::create(ve::JumpTo::create(kJumpSeconds, to, l.ch(height), 1), kJumpRate);
    bullet->runAction(ve::Sequence::create({jump, ve::RemoveSelf::create()}));
    // Runs beside the jump because an endless repeat has no duration to fit into a sequence; it
    // ends when the bullet is removed.
    bullet->runAction(ve::RepeatForever::create(ve::RotateBy::create(kSpinSeconds, spinSign * float(spin))));
}

// The checks allow a call before prepare(). The button stays at whatever scale its pulse had
// reached, and the bar at its current fill. The wait on the NO THANKS button is left running, so
// that button still becomes active.
void ContinueLayer::stop_sound() {
    stopActionByTag(kCountdownTag);
    if (bar_) bar_->stopAllActions();
    if (continue_) continue_->stopAllActions();
}

void ContinueLayer::progress_animation_did_finish() { report(onTimeOut); }
