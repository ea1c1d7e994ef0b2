#pragma once
// The figures of one gun over the weapon shop: its long name, its
// description, its picture, and two fields with its damage and the bullets
// one pull fires. The close button reports onClose; the owner removes it.
// Swallows every other tap while it shows. Game thread only.
#include <functional>
#include <string>

#include "core/GameIds.h"
#include "scenes/shop/ShopPopupLayer.h"

// One titled figure of the popup: the title above, the number below in gold.
class GunParamsField : public ve::Sprite {
public:
    // `size` points; `value` shown with "%i".
    static GunParamsField* create(const ve::Size& size, const std::string& title, int value);
    ve::Label* getTitle() const { return title_; }
    ve::Label* getValue() const { return value_; }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    GunParamsField() = default;
    ~GunParamsField() override = default;

private:
    void build(const std::string& title, int value);
    ve::Label* title_ = nullptr;  // children
    ve::Label* value_ = nullptr;
};

class GunInfoPopup : public ShopPopupLayer {
public:
    static GunInfoPopup* create();
    // Builds the popup for `gun`. Call once.
    void prepare(SHOP_ITEM gun);

    SHOP_ITEM getGun() const { return gun_; }
    ve::Label* getName() const { return name_.get(); }
    ve::Label* getDescription() const { return description_.get(); }
    ve::Sprite* getGunPicture() const { return picture_.get(); }
    GunParamsField* getDamageField() const { return damage_.get(); }
    GunParamsField* getBulletsField() const { return bullets_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    GunInfoPopup() = default;
    ~GunInfoPopup() override = default;

private:
    SHOP_ITEM gun_ = SHOP_ITEM_NONE;
    ve::RefPtr<ve::Label> name_, description_;
    ve::RefPtr<ve::Sprite> picture_;
    ve::RefPtr<GunParamsField> damage_, bullets_;
};
