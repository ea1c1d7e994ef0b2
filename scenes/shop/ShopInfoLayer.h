#pragma once
// A small message over a shop: a dimmed screen and a popup with one text and
// an OK button, telling how the items of a page are earned (come back every
// day, defeat the black-list bosses). OK reports onClose; the owner removes it.
// Swallows every other tap while it shows. Game thread only.
#include <functional>
#include <string>

#include "scenes/shop/ShopPopupLayer.h"

class ShopInfoLayer : public ShopPopupLayer {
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

    ve::Label* getText() const { return text_.get(); }
    SPButton* getOkButton() const { return ok_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    ShopInfoLayer() = default;
    ~ShopInfoLayer() override = default;

private:
    void build(const Look& look);

    ve::RefPtr<ve::Label> text_;
    ve::RefPtr<SPButton> ok_;
};
