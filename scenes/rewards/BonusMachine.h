#pragma once
// The row of prize cells and the light that runs over it. A spin to cell t
// takes t + 25 steps, each a little slower than the one before; with four
// cells the 24 steps after the first go round the row exactly six times, so
// the light stops on t. A cell no longer available is passed over at once.
#include <functional>
#include <vector>

#include "engine/scene/Sprite.h"
#include "progression/BonusMachineRules.h"

class BonusMachineCell;

class BonusMachine : public ve::Sprite {
public:
    static constexpr int kExtraSteps = 25;
    static constexpr float kFirstStepSeconds = 0.1f;
    static constexpr float kStepGrowthSeconds = 0.01f;   // each step waits this much longer
    static constexpr float kSecondToLastSeconds = 0.25f;
    static constexpr float kWinnerDelay = 0.5f, kFinishedDelay = 1.5f;

    // Autoreleased; empty until prepare.
    static BonusMachine* create();
    // A transparent black box of `size` points.
    void prepare(const ve::Size& size);
    // One cell per prize, side by side, each growing in after its own delay.
    void setList(const std::vector<BONUS_INF0>& prizes);

    // Runs the light to cell `target`; ignored while spinning.
    void spin(int target);
    // The scheduled step, every frame while spinning.
    void update_spin(float dt);
    // Ends spinning; every selected cell becomes unavailable, back at scale 1.
    void disable_winner_cell(float delay);

    bool isSpinning() const { return spinning_; }
    const std::vector<ve::RefPtr<BonusMachineCell>>& getCells() const { return cells_; }
    BonusMachineCell* getCell(int index) const;
    int getLightIndex() const { return light_; }

    // Set by the layer: after the last step (winner after 0.5 s, finished after 1.5 s).
    std::function<void()> onFinished, onWinner;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    BonusMachine() = default;
    ~BonusMachine() override = default;

private:
    void lastStep(BonusMachineCell* winner);

    std::vector<ve::RefPtr<BonusMachineCell>> cells_;
    std::vector<BonusMachineCell*> spinning_cells_;  // the cells taking part (held in cells_)
    bool spinning_ = false;
    int counter_ = 0;
    int steps_ = 15;
    int light_ = 0;
    float toNext_ = 0;
    int target_ = 0;
};
