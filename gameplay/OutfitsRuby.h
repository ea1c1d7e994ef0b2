#pragma once
// The pair of lockers beside the player while the outfits screen is open,
// dressed after the outfits page on screen. The node is as wide as the
// display (w); its lockers stand on its bottom edge, the left one by its left
// edge, the right one by its right edge, and wait outside the display while
// hidden. The gameplay layer makes and places it. Game thread only.
#include <functional>

#include "engine/base/Types.h"
#include "engine/scene/Sprite.h"

class OutfitsRuby : public ve::Sprite {
public:
    // A node of `size` points (drawn as a plain rectangle; the layer keeps it
    // transparent). Autoreleased.
    static OutfitsRuby* create(const ve::Size& size);
    // The two lockers, outside the display: the left at (-w, 0), the right at (2w, 0).
    void prepare();

    // Asks for the lockers of outfits page `page`: their picture, 0.235 w
    // wide, at 0.08 w and 0.92 w. Nothing when that page is asked for
    // already; a page without lockers changes nothing more. The flags are
    // not used.
    void setRuby(int page, bool, bool);
    // Shows the page asked for; nothing when it shows already. Animated (and
    // only when the two pages do not share a picture): the lockers come in
    // from outside the display, fading in and growing, in 0.3 s. Otherwise
    // they stand in place at once.
    void animate_show(bool animated);
    // The lockers leave the display (in 0.3 s when animated), then `done`.
    void animate_hide(bool animated, std::function<void()> done);
    // A quick push outwards and an elastic return.
    void shake_rubys();
    // "ev_outfits_lockers", now or after 0.3 s.
    void playRubySwitchSound(bool delayed);

    // The lockers' picture for a page; null for a page without lockers.
    static const char* pictureOf(int page);
    int getShownPage() const { return shown_; }
    int getRequestedPage() const { return requested_; }
    ve::Sprite* getLeft() const { return left_; }
    ve::Sprite* getRight() const { return right_; }

    // Action tag of the lockers' moves.
    static constexpr int kMoveTag = 21;

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    OutfitsRuby() = default;
    ~OutfitsRuby() override = default;

private:
    void standInPlace();
    // The lockers' x inside and outside the display.
    float width() const { return getContentSize().width; }

    int shown_ = -1;
    int requested_ = -1;
    ve::Sprite* left_ = nullptr;   // children
    ve::Sprite* right_ = nullptr;
};
