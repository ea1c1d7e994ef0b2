#pragma once
// The boss's life under its skull: a red heart beside a grey bar whose red
// fill shows the hit points left. The pair is centred on the node's origin
// (its content size is (0, height)); the node itself draws nothing.
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"

class BossLifeBar : public ve::Sprite {
public:
    static constexpr int kFillTag = 111;    // the fill following a hit
    static constexpr int kRefillTag = 222;  // the fill growing as the bar shows
    static constexpr int kFadeTag = 11;     // heart and bar fading in or out

    // Autoreleased; empty until prepare().
    static BossLifeBar* create();

    // Builds the heart and the bar `height` points high in all, the fill
    // empty; `maxHp` hit points fill the bar (0 or less: it never fills).
    // Replaces an earlier build.
    void prepare(float height, int maxHp);
    // The fill to hp ÷ max (kept within 0..100 %), over 0.2 s when
    // `animated`; at 0 the heart also greys over 0.3 s.
    void set_current_hp(int hp, bool animated);
    // Heart and bar to full opacity, over 0.4 s when animated, after which
    // the fill grows to 100 % over 0.4 s.
    void show_indicator(bool animated);
    // Heart and bar (the fill with them) to transparent, over 0.3 s when animated.
    void hide_indicator(bool animated);

    int getCurrentHp() const { return currentHp_; }
    int getMaxHp() const { return maxHp_; }
    ve::Sprite* getHeart() const { return heart_.get(); }
    ve::Sprite* getBar() const { return bar_.get(); }
    ve::ProgressTimer* getFill() const { return fill_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    BossLifeBar() = default;
    ~BossLifeBar() override = default;

private:
    void fadeParts(uint8_t opacity, float seconds, bool animated);

    ve::RefPtr<ve::Sprite> heart_;  // children; the fill is the bar's child
    ve::RefPtr<ve::Sprite> bar_;
    ve::RefPtr<ve::ProgressTimer> fill_;
    int currentHp_ = 0;
    int maxHp_ = 0;
};
