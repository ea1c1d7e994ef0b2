#pragma once
// The base of the layers that open over a shop: the screen dimmed in
// (25, 25, 25) and one popup in the middle that pops in elastically, with a
// close button in its top right corner when the layer has one. Swallows
// every tap that misses its buttons. The owner removes the layer when told.
// Game thread only.
#include <functional>
#include <string>

#include "scenes/GameLayer.h"

class ShopPopupLayer : public GameLayer {
public:
    // The close button was tapped; skipped while unset.
    std::function<void()> onClose;

    ve::Sprite* getPopup() const { return popup_.get(); }
    // Null on a layer without one.
    SPButton* getCloseButton() const { return close_.get(); }

    static constexpr uint8_t kMessageShade = 200;
    static constexpr float kMessageShadeSeconds = 0.15f;

protected:
    ShopPopupLayer() = default;
    ~ShopPopupLayer() override = default;

    // The dimming (from opacity `from` to `shade` over `shadeSeconds`, at
    // once when 0) and the popup, `width` of the container wide, popping in
    // over `seconds` (elastic, period 1.5). An empty popup when its picture
    // is missing.
    ve::Sprite* popIn(const std::string& picture, float width, float seconds, uint8_t shade = kMessageShade,
                      float shadeSeconds = kMessageShadeSeconds, uint8_t from = 0);
    // "gun_info/close.png", `width` of the popup wide, at its top right corner.
    SPButton* addCloseButton(float width, float touchArea);
    // A point of the popup, in shares of its size.
    ve::Vec2 onPopup(float x, float y) const;

    ve::RefPtr<ve::Sprite> popup_;
    ve::RefPtr<SPButton> close_;
};
