#pragma once
// The player's gunman: a yellow torso and a white head box, the selected gun
// in hand and the selected outfit's pictures worn over the boxes.
#include "combat/MainObject.h"
#include "engine/base/Types.h"

class Player : public MainObject {
public:
    // Autoreleased, or null when initialisation fails. `world` not owned (may
    // be null: a figure for a screen, without a body); `size` in points.
    static Player* createWithSize(b2World* world, ve::Size size);
    bool init() override;

    // The boxes, the body (with a world), the selected gun and outfit.
    void prepare();
    // Dresses the figure: 10000 takes every outfit picture off, an item that is
    // not an outfit changes nothing.
    void refresh_player_outfit(SHOP_ITEM outfit);
    // Tints the visible torso and head pictures white when `lit`, dark grey
    // otherwise (the outfit and bonus screens show a figure lit or dark).
    void setAllOpacity(bool lit);

    // Stops every pending step of a pull, hides the aim and rests the gun.
    void on_object_kill() override;
    // The selected gun of the shop state.
    SHOP_ITEM get_gun() override;
    // Helmet and vest, once each.
    void enable_armor() override;
    // Takes helmet and vest off; re-dresses when an outfit head picture exists.
    void disable_armor() override;
    // Turns the aim line with the gun and fills the aim sector.
    void update_main_object(float dt) override;

    ve::Sprite* outfit_head_sprite = nullptr;   // child of head_sprite, or null
    ve::Sprite* outfit_torso_sprite = nullptr;  // child of torso_sprite, or null

protected:
    template <class T, class... Args> friend T* ve::createObject(Args&&... args);
    Player() = default;
    ~Player() override = default;
};
