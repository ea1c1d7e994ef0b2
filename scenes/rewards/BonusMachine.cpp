/*
 * Lays out a row of prize cells and runs a light over them until it stops on a chosen one. The
 * path is prepare, setList, then spin, which resets the step counter and schedules update_spin;
 * that picks the cell to light and hands the last one to lastStep. From there onWinner and
 * onFinished report back after a delay. Selection lives in the cells, so disable_winner_cell finds
 * the winner by asking which cell is still selected.
 */
#include "scenes/rewards/BonusMachine.h"

#include "core/Settings.h"
#include "core/SoundDirector.h"
#include "engine/actions/Actions.h"
#include "platform/PlatformManager.h"
#include "scenes/ContainerLayout.h"
#include "scenes/ScreenParts.h"
#include "scenes/rewards/BonusMachineCell.h"

namespace {

constexpr const char* kSpinKey = "update_spin";
constexpr float kCellShare = 0.875f;  // of a cell's place in the row
constexpr int kBackdropZ = 0, kCellZ = 1;
constexpr float kAppearDelay = 0.4f, kAppearApart = 0.125f, kAppearSeconds = 0.35f, kAppearPeriod = 0.75f;
constexpr int kVibrationSetting = 4;
constexpr int kStepVibration = 3, kWinVibration = 5;

void vibrate(int strength) {
    if (Settings::getStateOn(kVibrationSetting)) PlatformManager::vibrate(strength);
}

} // namespace

BonusMachine* BonusMachine::create() { return ve::createObject<BonusMachine>(); }

void BonusMachine::prepare(const ve::Size& size) {
    setTextureRect(ve::Rect(ve::Vec2::zero(), size));
    setColor(ve::Color3B::black());
    setOpacity(0);
}

// Reads the content size, so prepare comes first. Cells are appended, so a second call would add
// another row over the first. Four prizes in a width of 400 give places of 100, centres at 50,
// 150, 250 and 350, and cells 87.5 wide.
void BonusMachine::setList(const std::vector<BONUS_INF0>& prizes) {
    if (prizes.empty()) return;
    const ve::Size size = getContentSize();
    const float place = size.width / float(prizes.size());
    const ve::Size cellSize(kCellShare * place, kCellShare * size.height);
    for (int i = 0; i < int(prizes.size()); ++i) {
        const ve::Vec2 at((float(i) + 0.5f) * place, 0.5f * size.height);
        ve::Sprite* backdrop = screen_parts::picture("rewards/claim.png");
        ContainerLayout::scaleToWidth(backdrop, cellSize.width);
        backdrop->setPosition(at);
        addChild(backdrop, kBackdropZ);

        BonusMachineCell* cell = BonusMachineCell::create();
        cell->prepare(cellSize, prizes[i]);
        cell->setPosition(at);
        // Starts at nothing and waits 0.4 s plus 0.125 s per index, so the cells pop up left to
        // right: 0.4, 0.525, 0.65, 0.775.
        cell->setScale(0);
        cell->runAction(ve::Sequence::create({
            ve::DelayTime::create(kAppearDelay + kAppearApart * float(i)),
            ve::CallFunc::create([] { SoundDirector::playSound("machine/ev_slot_item_appear", false); }),
            ve::EaseElasticOut::create(ve::ScaleTo::create(kAppearSeconds, 1), kAppearPeriod),
        }));
        addChild(cell, kCellZ);
        cells_.emplace_back(cell);
    }
}

BonusMachineCell* BonusMachine::getCell(int index) const {
    return index >= 0 && index < int(cells_.size()) ? cells_[index].get() : nullptr;
}

void BonusMachine::spin(int target) {
    if (spinning_ || cells_.empty()) return;
    spinning_ = true;
    spinning_cells_.clear();
    for (auto& cell : cells_) {
        cell->setSelected(false);
        spinning_cells_.push_back(cell.get());
    }
    target_ = target;
    // With four cells and target 2 this is 27 steps; the last lights index 26 % 4 = 2.
    steps_ = target + kExtraSteps;
    counter_ = 0;
    light_ = 0;
    toNext_ = kFirstStepSeconds;
    schedule([this](float dt) { update_spin(dt); }, 0, kSpinKey);
}

void BonusMachine::update_spin(float dt) {
    if (!spinning_) return;
    toNext_ -= dt;
    // A cell passed over costs no time: the next step follows in the same frame.
    while (spinning_ && toNext_ <= 0) {
        const int c = counter_++;
        // The wait is set afresh, not added to, so time overshot in a long frame is dropped and a
        // frame lights at most one available cell.
        toNext_ = counter_ == steps_ - 1 ? kSecondToLastSeconds : float(c + 1) * kStepGrowthSeconds;
        if (light_ >= int(spinning_cells_.size())) light_ = 0;
        BonusMachineCell* lit = spinning_cells_[light_];
        for (BonusMachineCell* cell : spinning_cells_)
            if (cell != lit) cell->setSelected(false);
        if (lit->isAvailable()) {
            lit->setSelected(true);
            SoundDirector::playSound("ev_slot_random", false);
        } else {
            // The skipped cell still counts as a step, which keeps the landing arithmetic true
            // when a prize has been taken.
            toNext_ = 0;
        }
        if (counter_ == steps_) {
            lastStep(lit);
        } else {
            vibrate(kStepVibration);
        }
        // Moves on after the last step too, so once stopped the index is one past the winner.
        ++light_;
    }
}

void BonusMachine::lastStep(BonusMachineCell* winner) {
    spinning_ = false;
    unschedule(kSpinKey);
    ve::RefPtr<BonusMachineCell> cell(winner);
    runAction(ve::Sequence::create({
        ve::DelayTime::create(kWinnerDelay),
        ve::CallFunc::create([this, cell] {
            SoundDirector::playSound(cell->getPrize().type == BONUS_INF0::kGun ? "ev_slot_gun_unlock" : "ev_slot_unlock",
                                     false);
            vibrate(kWinVibration);
            if (onWinner) onWinner();
            cell->winner_cell_effect();
        }),
        ve::DelayTime::create(kFinishedDelay - kWinnerDelay),
        ve::CallFunc::create([this] {
            if (onFinished) onFinished();
        }),
    }));
}

// Must come before a new spin: it would cancel the one running, and spin clears the selection it
// looks for.
void BonusMachine::disable_winner_cell(float delay) {
    if (delay > 0) {
        scheduleOnce([this](float) { disable_winner_cell(0); }, delay, "disable_winner_cell");
        return;
    }
    spinning_ = false;
    unschedule(kSpinKey);
    for (auto& cell : cells_)
        if (cell->isSelected()) cell->setAvailable(false);
}
