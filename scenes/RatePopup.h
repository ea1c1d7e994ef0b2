#pragma once
// The rate popup: "ENJOYING THE GAME? PLEASE RATE US!" on a panel that pops
// in, with no thanks and sure side by side under it. Swallows every other tap.
// Also keeps the pacing of how often it may come back.
#include <functional>

#include "scenes/GameLayer.h"

class RatePopup : public GameLayer {
public:
    static constexpr int kDefaultDelay = 5;      // levels before the first offer
    static constexpr int kDelayAfterOffer = 10;  // levels after each offer
    static constexpr int kDelayOneGun = 3;       // levels to wait again while only the starting gun is owned

    static RatePopup* create();
    // Builds the popup and pops the panel in over 0.35 s. Call once.
    void animateOnEnter() override;

    // "rate_delay_counter": levels to wait before the popup may show again.
    static int get_rate_delay_counter();
    static void set_rate_delay_counter(int levels);
    // "pressed_rate": the player opened the store page to rate.
    static bool getPressedRate();
    static void setPressedRate(bool pressed);

    // The popup's turn in a scene's preparation, once the daily reward did
    // not open: when the counter has run down, a player with only the
    // starting gun waits 3 more levels; otherwise, unless the player rated
    // already or the boss list is open, the counter restarts at 10 and the
    // answer is true: open the popup now.
    static bool dueOnPreparation(bool bossListOpen);

    // ---- what the buttons report ----
    std::function<void()> onNoThanks, onSure;

    ve::Sprite* getPanel() const { return panel_.get(); }
    SPButton* getNoThanksButton() const { return noThanks_.get(); }
    SPButton* getSureButton() const { return sure_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    RatePopup() = default;
    ~RatePopup() override = default;

private:
    ve::RefPtr<ve::Sprite> panel_;  // child of the container; the rest are the panel's
    ve::RefPtr<SPButton> noThanks_, sure_;
};
