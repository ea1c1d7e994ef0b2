#pragma once
// The read-only item catalogue: every gun and outfit the player can own, their
// names, pictures and sounds, the pages of the two shops with prices and
// colours, and every figure that makes one gun behave differently from another.
// All of it is data looked up by item number; `Shop` holds no state and nothing
// here can fail: an item outside the catalogue falls back as each call states.
#include <cstdint>
#include <string>
#include <vector>

#include "core/GameIds.h"
#include "engine/base/Types.h"

// One gun's figures as the firing, aiming and shot code copies them. The
// defaults are the values of an item that is not a gun.
struct gun_info {
    SHOP_ITEM item = SHOP_ITEM_NONE;
    bool purchased = false;            // ShopManager::is_item_purchased
    std::string image_path;            // Shop::getItemImgPath (empty by default)
    float aim_size = 4;                // aim indicator size, in figure widths
    std::string shape_name;            // body shape "gun_P" in "physics/guns2.plist"
    int vibration = 1;                 // strength of the phone's vibration per shot
    float recoil_distance = 0;         // kick-back distance, in gun widths
    float recoil_angle = 0;            // kick-back rotation, degrees
    float bullet_speed = 0.1f;         // container widths per second (× Wc physics units)
    int max_shells = -1;               // empty shells per pull, −1 for one per bullet
    ve::Size bullet_size{0.02f, 0.02f};  // (width × Wc, height × Hc)
    ve::Color3B bullet_color{255, 255, 255};
    ve::Color3B shell_color{255, 214, 90};
    std::string shot_sound;            // "ev_gun_S" (empty by default)
};

enum class GUN_FIRE_MODE : uint8_t {
    single,   // one bullet along the gun
    burst,    // bullets shot, one every burst interval, each turned by the spread
    special,  // one special-weapon shot
};

// When the pull itself makes the gun's shot sound heard.
enum class GUN_SHOT_SOUND : uint8_t {
    per_bullet,     // every bullet plays it
    once_per_pull,  // the pull plays it once; the pellets are silent
    none,           // the pull never plays it (the gameplay layer has its own sounds)
};

// How one pull of the trigger fires and how the gun sweeps. Spread numbers are
// whole degrees: a bullet of a burst is turned by d drawn from [floor, L] with
// L drawn from [range_min, range_max]; one chosen bullet takes d from
// [0, true_bullet] instead. All-zero spread fires every bullet straight.
struct gun_handling {
    GUN_FIRE_MODE fire_mode = GUN_FIRE_MODE::burst;
    float burst_interval = 0;     // seconds between bullets of a burst
    float settle = 0.4f;          // seconds from the pull until the gun starts back to rest
    int spread_floor = 0;
    int spread_range_min = 0;
    int spread_range_max = 0;
    int true_bullet_spread = 0;
    float sweep_h = 1;            // top sweep speed, degrees per frame
    float sweep_g = 0.04f;        // per frame the sweep speed grows by sweep_h × sweep_g
    float info_scale = 0.5f;      // picture width in the gun pop-up, fraction of its width
    GUN_SHOT_SOUND shot_sound = GUN_SHOT_SOUND::per_bullet;
};

// One outfit's pictures and how they sit on the figure. Pictures are file names
// in Shop's outfit picture folder; the plain figure (10000) has none.
struct outfit_info {
    SHOP_ITEM item = SHOP_ITEM_NONE;
    const char* name = "";
    const char* two_line_name = nullptr;  // null when the name has one form
    OUTFITS_PAGE_TYPE page = OUTFITS_PAGE_TYPE(-1);
    const char* head_picture = "";
    const char* torso_picture = "";
    float head_dx = 0;     // fraction of the head's width
    float head_scale = 1;  // head picture width, in head widths
    float head_dy = 0;     // fraction of the head picture's own height
    float torso_dx = 0;    // fraction of the torso's width
};

// One owned gun ranked by strength.
struct GunDamageStruct {
    SHOP_ITEM item = SHOP_ITEM_NONE;
    int damage = 1;
    int bullets = 1;
    float average = 1;  // damage × bullets
};

// Sorting with it puts the strongest gun first.
bool sortByAverageDamage(const GunDamageStruct& a, const GunDamageStruct& b);

class Shop {
public:
    static constexpr const char* OUTFIT_PICTURES_FOLDER = "outfits_shop/outfits/";

    static bool is_gun(SHOP_ITEM item);
    static bool is_outfit(SHOP_ITEM item);

    // Display name; with one_line false the names that have a two-line form
    // come with a line break. "" for no item.
    static std::string getItemNameLong(SHOP_ITEM item, bool one_line);
    // "guns/gun_P.png" for a gun; "guns/gun_1.png" for anything else.
    static std::string getItemImgPath(SHOP_ITEM item);
    // Upper-case text of one to three lines; "" for anything but a gun.
    static std::string getItemDescription(SHOP_ITEM item);
    // "reloads/ev_reload_R" for a gun, "" otherwise.
    static std::string getSelectGunSoundName(SHOP_ITEM item);
    // Plays the gun's select sound through the sound director (heard only
    // with effects on); nothing for any other item. Returns the effect id, or
    // ve::AudioEngine::kInvalidEffectId when nothing was played.
    static int play_select_gun_sound(SHOP_ITEM item);

    // The gun's figures; for any other item the defaults with item set to the
    // argument. purchased asks the shop state (creates it on first use).
    static gun_info get_gun_info(SHOP_ITEM item);
    // The gun's trigger and sweep figures; defaults for any other item.
    static gun_handling get_gun_handling(SHOP_ITEM item);
    // Damage of one bullet (guns 1..72) and bullets one pull fires (guns 2..70);
    // a figure not defined for the item counts as 1.
    static int get_gun_damage(SHOP_ITEM item);
    static int get_gun_bullets_shot(SHOP_ITEM item);
    // damage × bullets shot; 1 for every outfit.
    static int get_item_power(SHOP_ITEM item);
    static GunDamageStruct getGunDamageStruct(SHOP_ITEM item);

    // The width of the gun's picture on a slot (the weapon shop's, the bonus
    // machine's cell), as a share of the slot's width; 0.5 for anything else.
    static float get_slot_picture_width(SHOP_ITEM item);

    // The shop page of a gun or outfit; −1 for anything else.
    static int getItemPage(SHOP_ITEM item);

    // All 72 guns in shop order.
    static const std::vector<SHOP_ITEM>& get_guns();
    // The nine guns of a page in page order; empty for any other page.
    static std::vector<SHOP_ITEM> get_guns(SHOP_PAGE_TYPE page);
    // Coins for one random gun of the page.
    static int getItemPrice(SHOP_PAGE_TYPE page);
    static ve::Color3B getPageColor(SHOP_PAGE_TYPE page);

    // All 63 outfits, 10000 upward.
    static const std::vector<SHOP_ITEM>& get_outfits();
    // The nine outfits of a page in page order; empty for page 2 and any other page.
    static std::vector<SHOP_ITEM> get_outfits(OUTFITS_PAGE_TYPE page);
    static int getOutfitPrice(OUTFITS_PAGE_TYPE page);
    static ve::Color3B getOutfitsPageColor(OUTFITS_PAGE_TYPE page);

    // The outfit's row; null for anything that is not an outfit.
    static const outfit_info* get_outfit_info(SHOP_ITEM item);
    // Full picture paths in the outfit folder; "" for the plain figure and non-outfits.
    static std::string getOutfitHeadImgPath(SHOP_ITEM item);
    static std::string getOutfitTorsoImgPath(SHOP_ITEM item);
};
