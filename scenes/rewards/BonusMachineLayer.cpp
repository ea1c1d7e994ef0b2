/*
 * Runs the bonus machine screen from a stored outcome: which prizes are shown and where both spins
 * stop is decided before anything moves, and the screen plays it out. prepare loads or makes the
 * outcome, build sets up the popup and hidden buttons, and resume picks the step the stored marks
 * call for. A spin goes through didSelectSpin, the machine and didFinishedSpinning, then on to the
 * video offer or OK. spins_ counts the spins started and decides which prize index is used; ended_
 * shuts off further spins once the player leaves.
 */
#include "scenes/rewards/BonusMachineLayer.h"

#include <string>

#include "combat/BlackList.h"
#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "engine/render/Label.h"
#include "platform/AdManager.h"
#include "platform/PlatformManager.h"
#include "scenes/ScreenParts.h"
#include "scenes/rewards/BonusMachine.h"
#include "scenes/rewards/BonusMachineCell.h"
#include "scenes/rewards/RewardEffects.h"

namespace {

const ve::Color3B kBackdrop(25, 25, 25);
constexpr uint8_t kBackdropOpacity = 249;
constexpr float kPopupWidth = 0.85f;          // of cw
constexpr float kPopupRestY = 0.05f;          // of ch above the middle
constexpr float kPopupInSeconds = 0.5f, kPopupInPeriod = 1.25f;
const ve::Size kMachineSize(0.925f, 0.35f);  // of the popup
const ve::Vec2 kMachinePlace(0.5f, 0.335f);
constexpr int kMachineZ = 10;
constexpr float kOkHeight = 0.125f;           // of ch
constexpr float kOkTouchArea = 1.25f;
constexpr float kOkWidth = 0.45f;             // of the popup's width, once grown
constexpr float kOkGrowSeconds = 0.5f, kOkGrowPeriod = 1.5f;
constexpr float kSpinAgainHeight = 0.1f;      // of ch
constexpr float kSpinAgainDrop = 0.65f;       // of its own height below the popup
constexpr float kSpinAgainPulse = 1.075f;
const ve::Size kNoThanksSize(0.4f, 0.03f);   // of (cw, ch)
constexpr float kNoThanksFont = 0.03f;        // of ch
const ve::Color3B kNoThanksInk(190, 190, 190);
constexpr float kNoThanksDrop = 1.3f;         // spin-again heights below it
constexpr float kNoThanksTouchArea = 1.5f;
constexpr int kButtonZ = 20, kFlashZ = 100;
constexpr float kShowSeconds = 0.15f, kNoThanksWait = 1;
constexpr float kHideSpinAgainSeconds = 0.25f;
constexpr float kDip = 0.95f, kDipSeconds = 0.075f, kDipBackSeconds = 0.3f, kDipRate = 2;
const ve::Color3B kFlash(90, 43, 152);
constexpr uint8_t kFlashOpacity = 200;
constexpr float kFlashSeconds = 0.4f, kFlashRate = 2;
constexpr float kExitWait = 1.5f, kExitSeconds = 0.6f, kExitPeriod = 1.5f;
constexpr int kVibrationSetting = 4, kAppearVibration = 5;
constexpr const char* kSpinAgainEvent = "SLOT_MACHINE_SPIN_AGAIN";

} // namespace

BonusMachineLayer* BonusMachineLayer::create() { return ve::createObject<BonusMachineLayer>(); }

void BonusMachineLayer::later(float seconds, std::function<void()> step) {
    runAction(ve::Sequence::create({ve::DelayTime::create(seconds), ve::CallFunc::create(std::move(step))}));
}

void BonusMachineLayer::prepare() {
    // A kept machine comes before a new roll, so leaving and coming back shows the same prizes and
    // the same stops.
    if (std::optional<PendingBonusMachine> kept = PendingBonusMachine::load()) {
        prepare(*kept);
        return;
    }
    EngineBonusMachineDice dice;
    prepare(PendingBonusMachine::keepForCurrentList(BlackList::getBlackListGuns(), dice));
}

void BonusMachineLayer::prepare(const PendingBonusMachine& machine) {
    if (prepared_) return;
    prepared_ = true;
    kept_ = machine;
    prizes_.assign(machine.outcome.prizes.begin(), machine.outcome.prizes.end());
    freeIndex_ = machine.outcome.free_index;
    videoIndex_ = machine.outcome.video_index;
    // build comes first because resume marks cells the machine has already made.
    build();
    resume();
}

void BonusMachineLayer::build() {
    const ContainerLayout l = layout();
    const ve::Size size = getContentSize();
    getBg()->setColor(kBackdrop);
    getBg()->setOpacity(kBackdropOpacity);
    setTouchBlock(true);

    popup_ = screen_parts::picture("rewards/get_rew_pop.png");
    popupScale_ = l.fitWidth(popup_.get(), kPopupWidth);
    const float ph = popup_->getBoundingBox().size.height;
    popup_->setPosition(l.fromCentre(0, 0));
    addChild(popup_.get(), 1);

    const ve::Size own = popup_->getContentSize();
    machine_ = BonusMachine::create();
    // The machine is a child of the popup, so it is sized in the popup's unscaled units and moves
    // and scales with it. A popup picture 1000 wide gives a row 925 wide.
    machine_->prepare(ve::Size(kMachineSize.width * own.width, kMachineSize.height * own.height));
    machine_->setPosition(ContainerLayout::inside(popup_.get(), kMachinePlace.x, kMachinePlace.y));
    popup_->addChild(machine_.get(), kMachineZ);
    machine_->setList(prizes_);
    // These hold a bare this. The layer owns the machine, so a counted reference back would keep
    // both from being freed.
    machine_->onFinished = [this] { didFinishedSpinning(); };
    machine_->onWinner = [this] { flash_screen(); };

    // The bottom edge of a popup in the exact middle. The popup comes to rest a little higher, by
    // kPopupRestY, which widens the gap above the buttons. At height 1000 with a popup 600 tall
    // the edge is 200.
    const float popupBottom = 0.5f * size.height - 0.5f * ph;
    ok_ = screen_parts::pictureButton("rewards/ok.png");
    l.fitHeight(ok_.get(), kOkHeight);
    // The centre lies one button height below that edge, leaving half a height clear between them.
    // The scale from fitHeight serves this placing only; showOk sets another.
    ok_->setPosition(0.5f * size.width, popupBottom - ok_->getBoundingBox().size.height);
    ok_->setTouchAreaScale(kOkTouchArea);
    ok_->setVisible(false);
    ok_->setVoidTouchDownCallback([this] { didSelectOK(); });
    addChild(ok_.get(), kButtonZ);

    spinAgain_ = screen_parts::pictureButton("rewards/spin_again.png");
    const float spinScale = l.fitHeight(spinAgain_.get(), kSpinAgainHeight);
    const float spinHeight = spinAgain_->getBoundingBox().size.height;
    spinAgain_->setPosition(0.5f * size.width, popupBottom - kSpinAgainDrop * spinHeight);
    spinAgain_->setVisible(false);
    spinAgain_->setVoidTouchDownCallback([this] { didSelectSpinAgain(); });
    reward_effects::pulse(spinAgain_.get(), spinScale, kSpinAgainPulse);
    addChild(spinAgain_.get(), kButtonZ);

    noThanks_ = SPButton::createWithTTF(ve::Size(l.cw(kNoThanksSize.width), l.ch(kNoThanksSize.height)), "NO THANKS",
                                        screen_parts::kBoldFont, l.ch(kNoThanksFont));
    if (ve::Label* label = noThanks_->getLabel()) label->setColor(kNoThanksInk);
    noThanks_->setPosition(0.5f * size.width, spinAgain_->getPositionY() - kNoThanksDrop * spinHeight);
    noThanks_->setTouchAreaScale(kNoThanksTouchArea);
    noThanks_->setVisible(false);
    noThanks_->setVoidTouchDownCallback([this] { didSelectOK(); });
    addChild(noThanks_.get(), kButtonZ);

    SoundDirector::playSound("machine/ev_slot_machine_appear", false);
    if (Settings::getStateOn(kVibrationSetting)) PlatformManager::vibrate(kAppearVibration);

    popup_->setPosition(0.5f * size.width, -0.5f * ph);
    popup_->runAction(ve::EaseElasticOut::create(
        ve::MoveTo::create(kPopupInSeconds, l.fromCentre(0, kPopupRestY)), kPopupInPeriod));
}

// Picks up where the stored marks stop. Without free_paid the free spin runs, to the same cell as
// before if it was cut short. After it come three cases: both paid shows OK, video earned but
// unpaid runs the owed spin, otherwise the video is offered.
void BonusMachineLayer::resume() {
    if (!kept_.free_paid) {
        later(kFirstSpinDelay, [this] { didSelectSpin(); });
        return;
    }
    // The free spin was paid before the process went: its prize is taken.
    spins_ = 1;
    if (BonusMachineCell* taken = machine_->getCell(freeIndex_)) taken->setAvailable(false);
    // Tested before video_earned, because a machine carrying both marks has no spin left.
    if (kept_.video_paid) {
        spins_ = 2;
        if (BonusMachineCell* taken = machine_->getCell(videoIndex_)) taken->setAvailable(false);
        later(kFirstSpinDelay, [this] { showOk(); });
    } else if (kept_.video_earned) {
        later(kFirstSpinDelay, [this] { didSelectSpin(); });
    } else {
        later(kFirstSpinDelay, [this] { offerSecondSpin(); });
    }
}

void BonusMachineLayer::didSelectSpin() {
    if (spins_ >= 2 || machine_->isSpinning() || ended_) return;
    SoundDirector::playSound("machine/ev_slot_machine_start", false);
    popup_->runAction(ve::EaseInOut::create(ve::Sequence::create({
                                                ve::ScaleTo::create(kDipSeconds, kDip * popupScale_),
                                                ve::ScaleTo::create(kDipBackSeconds, popupScale_),
                                            }),
                                            kDipRate));
    if (spins_ == 0) {
        machine_->spin(freeIndex_);
    } else {
        // The video was watched: the second spin is owed even if the process
        // goes before it ends. The paid marks are the store's (the main scene
        // pays).
        if (std::optional<PendingBonusMachine> stored = PendingBonusMachine::load()) {
            // Reloading first matters: saving the copy taken in prepare would wipe out a free_paid
            // mark stored since.
            kept_ = *stored;
            if (kept_.free_paid) {
                kept_.video_earned = true;
                kept_.save();
            }
        }
        // Before spin, as this call clears the spinning state and unschedules the steps. It closes
        // the cell still lit; the next line closes the free prize by index, which does not depend
        // on the light.
        machine_->disable_winner_cell(0);
        if (BonusMachineCell* taken = machine_->getCell(freeIndex_)) taken->setAvailable(false);
        spinAgain_->setActive(false);
        spinAgain_->stopAllActions();
        spinAgain_->getContentSprite()->runAction(ve::FadeTo::create(kHideSpinAgainSeconds, 0));
        machine_->spin(videoIndex_);
    }
    // Raised after the spin has been chosen, so during the free spin it is 1, which
    // didFinishedSpinning takes as the free prize.
    ++spins_;
}

void BonusMachineLayer::didFinishedSpinning() {
    const int index = spins_ == 1 ? freeIndex_ : videoIndex_;
    if (index >= 0 && index < int(prizes_.size())) {
        const BONUS_INF0 prize = prizes_[index];
        if (onWin) {
            ve::RefPtr<BonusMachineLayer> keep(this);
            auto report = onWin;
            report(prize);
        }
    }
    if (spins_ == 1)
        offerSecondSpin();
    else
        showOk();
}

void BonusMachineLayer::offerSecondSpin() {
    if (!AdManager::getInstance()->is_available_VideoAd()) {
        showOk();
        return;
    }
    PlatformManager::logEvent(kSpinAgainEvent, "SHOWED", std::to_string(kept_.list));
    spinAgain_->setVisible(true);
    spinAgain_->setActive(true);
    spinAgain_->getContentSprite()->setOpacity(0);
    spinAgain_->getContentSprite()->runAction(ve::FadeTo::create(kShowSeconds, 255));
    noThanks_->setVisible(true);
    if (ve::Label* label = noThanks_->getLabel()) {
        label->setOpacity(0);
        label->runAction(ve::Sequence::create(
            {ve::DelayTime::create(kNoThanksWait), ve::FadeTo::create(kShowSeconds, 255)}));
    }
}

void BonusMachineLayer::showOk() {
    spinAgain_->setVisible(false);
    noThanks_->setVisible(false);
    ok_->setVisible(true);
    const float own = ok_->getContentSize().width;
    // The scale that makes the button 0.45 of the popup's width on screen. A popup 1000 wide at
    // scale 0.5 is 500, so a button picture 300 wide gets 0.45 * 500 / 300 = 0.75.
    const float grown = own > 0 ? kOkWidth * popupScale_ * popup_->getContentSize().width / own : 1;
    ok_->setScale(0);
    ok_->runAction(ve::EaseElasticOut::create(ve::ScaleTo::create(kOkGrowSeconds, grown), kOkGrowPeriod));
}

void BonusMachineLayer::didSelectSpinAgain() {
    // Asked again here, as the video offered earlier may be gone by the time of the press; the
    // buttons then stay up. spins_ does not change until didSelectSpin starts the second spin.
    if (!AdManager::getInstance()->is_available_VideoAd() || spins_ != 1) return;
    PlatformManager::logEvent(kSpinAgainEvent, "PRESSED", std::to_string(kept_.list));
    spinAgain_->setVisible(false);
    noThanks_->setVisible(false);
    AdManager::getInstance()->show_VideoAd(WATCH_VIDEO_TYPE_REWARD_SPIN_AGAIN);
}

void BonusMachineLayer::didSelectOK() {
    // OK and NO THANKS both lead here; the flag lets only the first press report the end, and
    // didSelectSpin reads it too.
    if (ended_) return;
    ended_ = true;
    report(onEnd);
}

void BonusMachineLayer::flash_screen() {
    const ve::Size size = getContentSize();
    ve::Sprite* flash = ve::Sprite::create();
    flash->setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    flash->setColor(kFlash);
    flash->setOpacity(kFlashOpacity);
    flash->setPosition(0.5f * size.width, 0.5f * size.height);
    // No member keeps the flash, so it has to remove itself after fading, or each win would leave
    // another sprite on the layer.
    flash->runAction(ve::Sequence::create(
        {ve::EaseOut::create(ve::FadeTo::create(kFlashSeconds, 0), kFlashRate), ve::RemoveSelf::create()}));
    addChild(flash, kFlashZ);
}

void BonusMachineLayer::animateOnExit(std::function<void()> done) {
    // Before build there is no popup to shrink, so done runs at once rather than never.
    if (!popup_) {
        if (done) done();
        return;
    }
    // 1.5 s of waiting plus 0.6 s of shrinking: done comes about 2.1 s after the call.
    popup_->runAction(ve::Sequence::create({
        ve::DelayTime::create(kExitWait),
        ve::EaseElasticIn::create(ve::ScaleTo::create(kExitSeconds, 0), kExitPeriod),
        ve::CallFunc::create([done] {
            if (done) done();
        }),
    }));
}
