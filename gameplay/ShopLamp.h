#pragma once
// The lamp that hangs over the player while the weapon shop is open: a lamp
// picture with its beam below, a thin cord above and a spot of light at the
// player's feet, styled after the shop page on screen. The gameplay layer
// makes it, gives it its two places (shown over the player, hidden a screen
// higher) and moves it between them. Game thread only.
#include <functional>

#include "engine/base/Types.h"
#include "engine/scene/Sprite.h"

class ShopLamp : public ve::Sprite {
public:
    // Action tags: the move between the places, the switch sound's sequence,
    // the beam's turning on.
    static constexpr int kMoveTag = 1234;
    static constexpr int kSwitchSoundTag = 131;
    static constexpr int kBeamTag = 132;

    // A node of `size` points (drawn as a plain rectangle; the layer keeps it
    // transparent). Autoreleased.
    static ShopLamp* create(const ve::Size& size);
    // Makes the beam, the lamp, the cord and the light, unstyled.
    void prepare();

    // Where the lamp hangs when shown and where it waits when hidden (parent space).
    void setPlaces(ve::Vec2 shown, ve::Vec2 hidden);
    ve::Vec2 getShownPlace() const { return shown_; }
    ve::Vec2 getHiddenPlace() const { return hidden_; }

    // Styles the lamp for shop page `page` (0..7 or 999); nothing when it
    // shows that page already. Animated: the page's switch sound (after
    // 0.45 s when `delayed`) and, unless delayed, the beam turns on at once.
    void setLamp(int page, bool animated, bool delayed);
    // The page shown; -1 before the first setLamp.
    int getPage() const { return page_; }
    // The style folder under "shop/lamps/" of a page ("default" for anything unknown).
    static const char* styleName(int page);
    // The sound a page's lamp makes when it switches on.
    static const char* switchSound(int page);

    // Animated: beam and light off, 0.275 s, a 0.5 s elastic drop to the
    // shown place, then the beam turns on and the light shows. Otherwise it
    // is placed there at once.
    void animate_show(bool animated);
    // Animated: a 0.5 s rise to the hidden place, then hidden and `done`.
    // Otherwise placed there at once (and `done`, when set).
    void animate_hide(bool animated, std::function<void()> done);

    ve::Sprite* getBeam() const { return beam_; }
    ve::Sprite* getLamp() const { return lamp_; }
    ve::Sprite* getCord() const { return cord_; }
    ve::Sprite* getLight() const { return light_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ShopLamp() = default;
    ~ShopLamp() override = default;

private:
    void layOut();
    void playSwitchSound(bool delayed);
    void turnBeamOn();

    int page_ = -1;
    ve::Vec2 shown_, hidden_;
    // Children.
    ve::Sprite* beam_ = nullptr;
    ve::Sprite* lamp_ = nullptr;
    ve::Sprite* cord_ = nullptr;
    ve::Sprite* light_ = nullptr;
};
