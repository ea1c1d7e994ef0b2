#pragma once
// The continue offer: "CONTINUE?", a pulsing free continue button, eight
// bullets that leave one per second while a bar runs out over 8 s, and a
// "NO THANKS" that can be tapped only after the first second. Swallows every
// other tap.
#include <functional>
#include <vector>

#include "engine/scene/ProgressTimer.h"
#include "scenes/GameLayer.h"

class ContinueLayer : public GameLayer {
public:
    static constexpr int kButtonPulseTag = 10;
    static constexpr int kCountdownTag = 12;
    static constexpr int kBullets = 8;

    static ContinueLayer* create();

    // Builds the screen and starts the 8 s countdown. Call once.
    void prepare();
    // Stops the countdown: no more bullet leaves and no tick sounds; bullets
    // already in the air finish their jump.
    void stop_sound();
    // The bar ran out: reports onTimeOut.
    void progress_animation_did_finish();

    // ---- what the screen reports ----
    std::function<void()> onContinue, onNoThanks, onTimeOut;

    SPButton* getContinueButton() const { return continue_.get(); }
    SPButton* getNoThanksButton() const { return noThanks_.get(); }
    ve::ProgressTimer* getProgressBar() const { return bar_.get(); }
    // The bullets still waiting to leave, in slot order.
    std::size_t getBulletsLeft() const { return bullets_.size(); }
    ve::Node* getBulletRow() const { return row_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ContinueLayer() = default;
    ~ContinueLayer() override = default;

private:
    void buildBullets(const ContainerLayout& l);
    void tick();
    void throwBullet(ve::Sprite* bullet);

    ve::RefPtr<SPButton> continue_, noThanks_;  // children
    ve::RefPtr<ve::Node> row_;
    ve::RefPtr<ve::ProgressTimer> bar_;
    std::vector<ve::RefPtr<ve::Sprite>> bullets_;  // children of the row
    bool tickFlag_ = false;
};
