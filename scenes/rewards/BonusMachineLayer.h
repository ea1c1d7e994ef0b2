#pragma once
// The bonus machine screen: a popup with the row of four prizes, one free spin
// that starts by itself, then either the spin-again offer (a rewarded video
// of type 3 for a second spin that stops on another prize) or the OK button.
// Each spin's prize goes to the win call-back; OK, "NO THANKS" or a video not
// watched end the machine through the end call-back.
//
// The screen shows a machine decided beforehand and kept in the store
// (PendingBonusMachine): a machine that comes back after the process was cut
// short resumes where it was, with the prizes already paid checked off.
#include <functional>
#include <vector>

#include "progression/PendingBonusMachine.h"
#include "scenes/GameLayer.h"

class BonusMachine;

class BonusMachineLayer : public GameLayer {
public:
    static constexpr float kFirstSpinDelay = 1.15f;

    static BonusMachineLayer* create();

    // Shows the kept machine; without one, decides a machine for the list
    // shown now and keeps it. Call once.
    void prepare();
    // Shows `machine` in the state it was kept in. Call once.
    void prepare(const PendingBonusMachine& machine);

    // The next spin: the free one, then (after its video) the video one.
    void didSelectSpin();
    // The spin-again button: asks for the video when one is available.
    void didSelectSpinAgain();
    // OK and "NO THANKS": the end call-back.
    void didSelectOK();
    // The machine's finished call-back: reports the spin's prize, then offers
    // the second spin or shows OK.
    void didFinishedSpinning();
    // The machine's winner call-back: a purple flash over everything.
    void flash_screen();
    // After 1.5 s the popup shrinks away, then `done`.
    void animateOnExit(std::function<void()> done) override;

    // Set by the main scene.
    std::function<void(BONUS_INF0)> onWin;
    std::function<void()> onEnd;

    // ---- what the player sees ----
    BonusMachine* getMachine() const { return machine_.get(); }
    ve::Sprite* getPopup() const { return popup_.get(); }
    SPButton* getOkButton() const { return ok_.get(); }
    SPButton* getSpinAgainButton() const { return spinAgain_.get(); }
    SPButton* getNoThanksButton() const { return noThanks_.get(); }
    int getSpins() const { return spins_; }
    int getFreeIndex() const { return freeIndex_; }
    int getVideoIndex() const { return videoIndex_; }
    const std::vector<BONUS_INF0>& getPrizes() const { return prizes_; }
    const PendingBonusMachine& getKept() const { return kept_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    BonusMachineLayer() = default;
    ~BonusMachineLayer() override = default;

private:
    void build();
    void resume();
    void offerSecondSpin();
    void showOk();
    void later(float seconds, std::function<void()> step);

    PendingBonusMachine kept_;
    std::vector<BONUS_INF0> prizes_;
    int freeIndex_ = -1, videoIndex_ = -1;
    int spins_ = 0;
    bool prepared_ = false;
    bool ended_ = false;
    float popupScale_ = 1;
    ve::RefPtr<BonusMachine> machine_;
    ve::RefPtr<ve::Sprite> popup_;
    ve::RefPtr<SPButton> ok_, spinAgain_, noThanks_;
};
