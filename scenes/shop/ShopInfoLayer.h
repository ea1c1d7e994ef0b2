#pragma once
// A small message over a shop: a dimmed screen and a popup with one text and
// an OK button, telling how the items of a page are earned (come back every
// day, defeat the black-list bosses). The owner removes it when OK is tapped.
// Swallows every other tap while it shows. Game thread only.
#include <functional>
#include <string>

#include "scenes/GameLayer.h"

class ShopInfoLayer : public GameLayer {
public:
    struct Look {
        const char* popup;
        const char* text;
        const char* ok;
    };
    // The weapon shop's two kinds (reward_info_type 0 and 1) and the outfits
    // screen's legendary outfits.
    static const Look kDailyReward, kBlackList, kLegendary;

    static ShopInfoLayer* create(const Look& look);

    // OK was tapped; skipped while unset.
    std::function<void()> onOk;

    ve::Sprite* getPopup() const { return popup_.get(); }
    ve::Label* getText() const { return text_.get(); }
    SPButton* getOkButton() const { return ok_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ShopInfoLayer() = default;
    ~ShopInfoLayer() override = default;

private:
    void build(const Look& look);

    ve::RefPtr<ve::Sprite> popup_;
    ve::RefPtr<ve::Label> text_;
    ve::RefPtr<SPButton> ok_;
};

// What the dimmed layers over the shops share: the background of (25, 25, 25)
// going to `shade` opacity over `shadeSeconds` (0: at once), and a popup
// `width` of the container wide, centred, popping in elastically over
// `seconds` (period 1.5). Answers the popup (an empty sprite when its picture
// is missing), a child of `layer`.
namespace shop_popup {
inline constexpr uint8_t kMessageShade = 200;
inline constexpr float kMessageShadeSeconds = 0.15f;
ve::Sprite* dimAndPop(GameLayer& layer, const std::string& picture, float width, float seconds,
                      uint8_t shade = kMessageShade, float shadeSeconds = kMessageShadeSeconds);
}
