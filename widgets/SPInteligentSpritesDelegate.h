#pragma once
// Taps on small sprites inside a collection view's cells (the view's
// "interactive sprites"), routed apart from the cell's own selection. The cell
// argument is null for a sprite that answers outside any cell. Called on the
// game thread inside the touch dispatch.
namespace ve {
class Sprite;
}
class SPCollectionView;
class SPCollectionViewCell;

class SPInteligentSpritesDelegate {
public:
    virtual ~SPInteligentSpritesDelegate() = default;
    // Whether the sprite takes a touch in this cell.
    virtual bool inteligentSpriteEnableTouch(SPCollectionView* view, ve::Sprite* sprite, SPCollectionViewCell* cell) {
        return true;
    }
    // The touch is on the sprite (and has not wandered off).
    virtual void inteligentSpriteStateOnFocus(SPCollectionView* view, ve::Sprite* sprite, SPCollectionViewCell* cell) {}
    // The touch left the sprite or ended.
    virtual void inteligentSpriteStateLooseFocus(SPCollectionView* view, ve::Sprite* sprite,
                                                 SPCollectionViewCell* cell) {}
    // The touch ended on the sprite: a tap.
    virtual void inteligentSpriteStateOnDidSelect(SPCollectionView* view, ve::Sprite* sprite,
                                                  SPCollectionViewCell* cell) {}
};
