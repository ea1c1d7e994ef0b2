#pragma once
// The coin counter: the coin and the count side by side on a transparent
// backing exactly as wide as the two and their gap (0.25 × the height), so
// that the main scene can right-align it. A button, used mostly as a display.
#include <string>

#include "engine/render/Label.h"
#include "engine/scene/Sprite.h"
#include "widgets/SPButton.h"

class CoinsAmmountSprite : public SPButton {
public:
    // A transparent backing `height` points square until setCoins. Autoreleased.
    static CoinsAmmountSprite* createWithHeight(float height);

    virtual bool getLabelOnRight() const { return labelOnRight_; }
    // Takes effect at the next setCoins.
    virtual void setLabelOnRight(bool onRight) { labelOnRight_ = onRight; }

    // Shows prefix + the count and refits the backing; `animated` pops the
    // counter to 1.2 and lets it spring back over 0.3 s.
    void setCoins(int count, bool animated);
    // Written before the number ("" by default); shown at the next setCoins.
    void setPrefix(const std::string& prefix) { prefix_ = prefix; }

    // Made on first use: "0" in the regular face, 0.6 × the height, white.
    ve::Label* getCoinsLabel();
    // Made on first use: "coin3.png", 0.6 × the height high.
    ve::Sprite* getCoinSprite();
    float getHeight() const { return height_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    CoinsAmmountSprite() = default;
    ~CoinsAmmountSprite() override = default;
    bool init(float height);

private:
    float height_ = 0;
    bool labelOnRight_ = false;
    std::string prefix_;
    ve::RefPtr<ve::Label> label_;  // children of the content sprite
    ve::RefPtr<ve::Sprite> coin_;
};
