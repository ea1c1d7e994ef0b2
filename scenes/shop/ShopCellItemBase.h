#pragma once
// One square of a shop page, as both shops draw it: the slot (lit when the
// item is the one selected or worn), the frame over it, the item's name and,
// behind the item, the info panel that slides out with its info button. The
// gun and the outfit items derive and draw what they show on the slot.
//
// The item's own node is an empty square (its content size; centred anchor,
// as the collection view's interactive sprites need) that passes its opacity
// on to its parts, so the screen can fade a whole item in. Game thread only.
#include <functional>
#include <string>

#include "core/GameIds.h"
#include "engine/base/Types.h"
#include "engine/render/Label.h"
#include "engine/scene/Sprite.h"

class SPButton;

class ShopCellItemBase : public ve::Sprite {
public:
    struct Pictures {
        const char* slot;
        const char* frame;
        const char* panel;
        const char* strip;
        float infoButtonY;  // of the panel's height
    };

    // z-order of a selected item among the items of its page, and of the others.
    static constexpr int kSelectedZ = 10, kPlainZ = 0;

    // The gun or outfit the item shows.
    virtual SHOP_ITEM getShopItem() const = 0;

    bool isSelected() const { return selected_; }
    // Stores the flag and lifts a selected item above the others; the slot
    // shows it at the next updateContent.
    void setSelected(bool selected);
    bool isPurchased() const { return purchased_; }
    void setIsPurchased(bool purchased) { purchased_ = purchased; }
    bool isInfoOpen() const { return infoOpen_; }

    // Draws the item from its flags; the base places the common parts.
    virtual void updateContent();
    // The panel slides out (0.25 s, elastic) and its button takes taps.
    void openInfo();
    // The panel is gone at once and its button takes no taps.
    void hideInfo();

    // The info button was tapped; skipped while unset.
    std::function<void()> onInfo;

    ve::Sprite* getSlot() const { return slot_; }
    ve::Sprite* getFrame() const { return frame_; }
    ve::Label* getNameLabel() const { return name_; }
    ve::Sprite* getInfoPanel() const { return panel_; }
    SPButton* getInfoButton() const { return infoButton_; }
    ve::Sprite* getInfoStrip() const { return strip_; }
    // The slot's rest scale (the roulette bounces it from there).
    float getSlotScale() const { return slotScale_; }
    // The slot's width as shown, and a point of it (shares of its width and
    // height, from its lower left) in the item's own frame.
    float slotWidth() const;
    ve::Vec2 slotPoint(float x, float y) const;

protected:
    ShopCellItemBase() = default;
    ~ShopCellItemBase() override = default;
    // Makes the parts for an item `side` points square.
    bool initWithSide(float side, const Pictures& pictures);
    // The name in the bold face, centred at `where` of the slot, at most
    // 0.75 of the slot wide, lines 0.15 of the item's height apart.
    void setName(const std::string& text, float heightOfSlot, ve::Vec2 where, const ve::Color3B& colour);
    // The name blinking in place of itself (or still, with `blinking` false).
    void setNameBlinking(bool blinking);

private:
    bool selected_ = false;
    bool purchased_ = false;
    bool infoOpen_ = false;
    float slotScale_ = 1;
    float panelScale_ = 1;
    // Children.
    ve::Sprite* slot_ = nullptr;
    ve::Sprite* frame_ = nullptr;
    ve::Label* name_ = nullptr;
    ve::Sprite* panel_ = nullptr;
    SPButton* infoButton_ = nullptr;
    ve::Sprite* strip_ = nullptr;
};
