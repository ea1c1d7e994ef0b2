#pragma once
// The hearts shown above an ordinary enemy: a row of grey hearts, each covered
// by two red halves, one half per hit point. The indicator draws nothing
// itself; its content size is the row's.
#include <vector>

#include "engine/scene/Sprite.h"

class HeartsIndicator : public ve::Sprite {
public:
    // The tag of the show/hide fade on every heart and half.
    static constexpr int kFadeTag = 11;
    // The tag of a lost half's fade-out.
    static constexpr int kLostHalfTag = 12;

    // Autoreleased; empty until prepare().
    static HeartsIndicator* create();

    // Builds hp / 2 hearts (an odd hp loses its last half), `height` points
    // high, 0.2 × height apart, with no half shown. Replaces an earlier row.
    void prepare(float height, int hp);
    // Shows the first `count` halves (heart 1 left, heart 1 right, heart 2
    // left, …). The others disappear at once, or animated fade out over
    // 0.35 s first.
    void set_current_hp(int count, bool animated);
    // Every heart and half to full opacity (over 0.15 s when animated) or to
    // transparent (over 0.2 s), replacing a show or hide in progress.
    void show_indicator(bool animated);
    void hide_indicator(bool animated);

    // The last count given to set_current_hp.
    int getCurrentHp() const { return current_hp_; }
    // Children, left to right; halves in counting order.
    const std::vector<ve::Sprite*>& getHearts() const { return hearts_; }
    const std::vector<ve::Sprite*>& getHalves() const { return halves_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    HeartsIndicator() = default;
    ~HeartsIndicator() override = default;

private:
    void fade_all(uint8_t opacity, float seconds, bool animated);
    void show_half(std::size_t index);
    void lose_half(std::size_t index, bool animated);

    std::vector<ve::Sprite*> hearts_;  // children
    std::vector<ve::Sprite*> halves_;  // children, two per heart
    int current_hp_ = 0;
};
