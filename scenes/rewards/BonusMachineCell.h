#pragma once
// One prize cell of the bonus machine: a coloured card showing coins, a gun or
// an outfit figure, with the yellow frame and arrows of the running light,
// the glows and sparks of a win and the check mark of a prize already taken.
#include "engine/scene/Sprite.h"
#include "progression/BonusMachineRules.h"

class Player;
namespace ve {
class Label;
}

class BonusMachineCell : public ve::Sprite {
public:
    // Autoreleased; empty until prepare.
    static BonusMachineCell* create();

    // Builds the card for `prize` in a cell of `size` points. Call once.
    void prepare(const ve::Size& size, const BONUS_INF0& prize);

    // The light may stop here. Unavailable: the claimed overlay and its check
    // fade in, frame and arrows hide, every action stops.
    void setAvailable(bool available);
    bool isAvailable() const { return available_; }
    // The light is on the cell: frame and arrows show and the cell swells to
    // 1.05 (elastic); off returns it to 1.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The won prize's show: the picture lights up, the glow blinks, the arrows
    // bob, the cell pulses, a burst and fifteen sparks.
    void winner_cell_effect();

    const BONUS_INF0& getPrize() const { return prize_; }

    // ---- parts, for what the player sees ----
    ve::Sprite* getBackground() const { return background_.get(); }
    ve::Sprite* getFrame() const { return frame_.get(); }
    ve::Sprite* getPicture() const { return picture_.get(); }  // coin or gun; null for an outfit
    ve::Label* getLabel() const { return label_.get(); }       // "+N" or the long name
    ve::Sprite* getUpperArrow() const { return arrows_[0].get(); }
    ve::Sprite* getLowerArrow() const { return arrows_[1].get(); }
    ve::Sprite* getClaimed() const { return claimed_.get(); }
    ve::Sprite* getCheck() const { return check_.get(); }
    ve::Sprite* getBlinkGlow() const { return blinkGlow_.get(); }
    ve::Sprite* getBurstGlow() const { return burstGlow_.get(); }
    Player* getFigure() const { return figure_.get(); }

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    BonusMachineCell() = default;
    ~BonusMachineCell() override = default;

private:
    void addContent(const ve::Size& size);
    void addArrows(const ve::Size& size);

    BONUS_INF0 prize_;
    bool available_ = true;
    bool selected_ = false;
    bool prepared_ = false;
    float arrowY_[2] = {0, 0};
    ve::RefPtr<ve::Sprite> background_, frame_, picture_, claimed_, check_, blinkGlow_, burstGlow_;
    ve::RefPtr<ve::Sprite> arrows_[2];
    ve::RefPtr<ve::Label> label_;
    ve::RefPtr<Player> figure_;
};
