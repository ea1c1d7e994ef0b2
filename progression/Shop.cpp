/*
 * Holds the shop's catalogue as constant tables and answers questions about a gun, an outfit or a
 * page from them. A lookup first checks that the number lies in the gun or the outfit range, then
 * uses it as an index into the matching table; a number outside gets a neutral answer instead of
 * an error. Compile-time checks keep the row order and table sizes that this indexing needs. Pages
 * have tables of their own, which give their items in display order, a price and a colour. The
 * purchase state is the one figure fetched from elsewhere.
 */
#include "progression/Shop.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/SoundDirector.h"
#include "engine/audio/AudioEngine.h"
#include "progression/ShopManager.h"

namespace {

using ve::Color3B;

// One gun's fixed figures. The getters split a row between gun_info and gun_handling and answer
// the rest one at a time, so a new field also has to be copied in get_gun_info() or
// get_gun_handling() to reach callers. The rows of kGuns are filled by position: a field added or
// moved here shifts the later values in them.
struct GunRow {
    int item;
    const char* name;
    const char* two_line_name;  // null when the name has one form
    // The picture and the two sound numbers are independent of the gun's number and of each other:
    // gun 1 uses picture 8 with sounds 9, and guns 37 and 38 share shot sound 40 but are selected
    // with 40 and 41.
    int picture;                // guns/gun_P.png, body shape gun_P
    int shot_sound;             // ev_gun_S
    int select_sound;           // reloads/ev_reload_R
    // Index of the gun's page in kGunPages, which must list the gun too. The two are written
    // separately, so moving a gun to another page means changing both.
    int page;
    int damage;
    int bullets_shot;           // 0: no entry, counts as 1
    // Not to be derived from the bullet count: the single and special rows have a count of 0 or 1,
    // but gun 62 is a burst gun with one bullet.
    GUN_FIRE_MODE fire_mode;
    // Zero in the single and special rows. The seven rows at 0.007 are the same seven that are
    // marked ONCE for the sound of the pull.
    float burst_interval;
    // 0.6 for the four special guns, 0.5 for gun 41 and 0.4 for the rest.
    float settle;
    int spread_floor;
    // The minimum is at or below the maximum in each row, and a new row has to keep to that by
    // hand. Rows with a zero maximum have zeros in the other three spread figures as well.
    int spread_range_min;
    int spread_range_max;
    int true_bullet_spread;
    float bullet_speed;
    float bullet_size;          // both sides of the bullet
    float aim_size;
    float sweep_h;
    float sweep_g;
    float recoil;
    // Equals the gun's entry in kSlotPictureWidths in each row, but the two are stored apart, and
    // a change to one does not reach the other.
    float info_scale;
    Color3B bullet_color;
    Color3B shell_color;
    int vibration;
    float recoil_angle;
    // 1 for guns 8, 11, 27, 35 and 40, which are also marked ONCE. Guns 45 and 66 are marked ONCE
    // too but carry -1 here, so the two columns are set separately.
    int max_shells;
    // Selects how the sound numbered by shot_sound is used, and ends up in
    // gun_handling::shot_sound, not in gun_info. Gun 60 is the one row with NONE.
    GUN_SHOT_SOUND shot_sound_of_pull;
};

// Short forms that keep a row of kGuns readable; the unnamed namespace keeps them out of other
// source files.
constexpr GUN_FIRE_MODE S = GUN_FIRE_MODE::single;
constexpr GUN_FIRE_MODE B = GUN_FIRE_MODE::burst;
constexpr GUN_FIRE_MODE X = GUN_FIRE_MODE::special;
constexpr GUN_SHOT_SOUND EACH = GUN_SHOT_SOUND::per_bullet;
constexpr GUN_SHOT_SOUND ONCE = GUN_SHOT_SOUND::once_per_pull;
constexpr GUN_SHOT_SOUND NONE = GUN_SHOT_SOUND::none;

// Row i is gun i + 1.
constexpr GunRow kGuns[] = {
// gun, name, two-line name, picture P, shot sound S, select sound R, page, damage, bullets shot (0: no entry)
//   fire mode, burst interval, settle, spread floor a, range L min..max, true-bullet m, bullet speed, bullet size, aim size, sweep h, sweep g, recoil, info scale
//   bullet colour, shell colour, vibration, recoil angle, shells per pull, shot sound of the pull
    {1, "DESERT EAGLE", "DESERT\nEAGLE", 8, 9, 9, 0, 8, 0,
     S, 0, 0.4f, 0, 0, 0, 0, 0.225f, 0.015f, 5, 1, 0.08f, 1, 0.32f,
     {255, 255, 255}, {255, 214, 90}, 1, -30, -1, EACH},
    {2, "AK-47", nullptr, 3, 3, 3, 0, 3, 3,
     B, 0.085f, 0.4f, 0, 2, 6, 2, 0.075f, 0.02f, 3.5f, 1, 0.06f, 0.5f, 0.295f,
     {255, 214, 90}, {255, 214, 90}, 1, 0, -1, EACH},
    {3, "L96 AWP", "L96\nAWP", 7, 7, 7, 5, 10, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.2f, 0.0225f, 10, 1, 0.065f, 1.5f, 0.255f,
     {254, 67, 67}, {255, 214, 90}, 3, 0, -1, EACH},
    {4, "USP-S", nullptr, 9, 8, 8, 0, 3, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.12f, 0.015f, 5, 1, 0.045f, 0.5f, 0.26f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {5, ".357 MAGNUM", ".357\nMAGNUM", 1, 1, 1, 0, 6, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.25f, 0.015f, 4, 1, 0.07f, 1.25f, 0.3f,
     {255, 255, 255}, {255, 214, 90}, 2, -35, -1, EACH},
    {6, "M240", nullptr, 4, 4, 4, 0, 3, 4,
     B, 0.12f, 0.4f, 0, 1, 3, 1, 0.08f, 0.018f, 5, 1, 0.04f, 1, 0.19f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, EACH},
    {7, "UZI", nullptr, 6, 6, 6, 1, 1, 4,
     B, 0.05f, 0.4f, 2, 4, 8, 2, 0.08f, 0.015f, 3.5f, 1.5f, 0.12f, 0.3f, 0.425f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {8, "MODEL 1887", "MODEL\n1887", 5, 5, 5, 0, 3, 4,
     B, 0.007f, 0.4f, 3, 15, 20, 1, 0.125f, 0.01f, 4, 1.25f, 0.12f, 1.5f, 0.26f,
     {255, 214, 90}, {255, 0, 0}, 3, 0, 1, ONCE},
    {9, "STEYR AUG", "STEYR\nAUG", 2, 2, 2, 0, 4, 2,
     B, 0.11f, 0.4f, 0, 1, 3, 1, 0.08f, 0.015f, 4, 1, 0.06f, 0.4f, 0.31f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {10, "EVO 3", nullptr, 10, 10, 10, 0, 2, 3,
     B, 0.065f, 0.4f, 1, 4, 9, 1, 0.08f, 0.015f, 3.5f, 1.25f, 0.12f, 0.3f, 0.3f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {11, "KSG-12", nullptr, 11, 12, 11, 1, 5, 3,
     B, 0.007f, 0.4f, 2, 8, 12, 1, 0.12f, 0.011f, 2.5f, 1, 0.04f, 1.5f, 0.29f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, 1, ONCE},
    {12, "FAMAS", nullptr, 12, 11, 12, 1, 4, 3,
     B, 0.058f, 0.4f, 0, 2, 6, 2, 0.075f, 0.016f, 3.5f, 1, 0.07f, 0.5f, 0.25f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {13, "M16 CARBINE", "M16\nCARBINE", 13, 13, 13, 1, 3, 3,
     B, 0.085f, 0.4f, 0, 2, 6, 2, 0.075f, 0.02f, 3.5f, 1, 0.06f, 0.5f, 0.29f,
     {255, 214, 90}, {255, 214, 90}, 1, 0, -1, EACH},
    {14, "M739", nullptr, 14, 14, 14, 5, 3, 4,
     B, 0.055f, 0.4f, 0, 1, 3, 1, 0.125f, 0.02f, 5, 1, 0.04f, 1, 0.2f,
     {119, 244, 57}, {255, 214, 90}, 3, 0, -1, EACH},
    {15, "MINIMI", nullptr, 15, 15, 15, 5, 5, 3,
     B, 0.1f, 0.4f, 0, 1, 3, 1, 0.08f, 0.018f, 5, 1, 0.04f, 1, 0.26f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, EACH},
    {16, "NAVAL", nullptr, 16, 16, 16, 1, 7, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.12f, 0.015f, 5, 1, 0.05f, 0.5f, 0.24f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {17, "SCOUT", nullptr, 17, 17, 17, 0, 5, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.14f, 0.015f, 7, 1, 0.05f, 1.5f, 0.16f,
     {254, 67, 67}, {255, 214, 90}, 2, 0, -1, EACH},
    {18, "VINTAGE", nullptr, 18, 18, 18, 1, 5, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.12f, 0.015f, 5, 1, 0.04f, 0.5f, 0.24f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {19, "A1-82", nullptr, 40, 31, 31, 2, 12, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.185f, 0.022f, 10, 1, 0.055f, 1.5f, 0.24f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {20, "ARX-100", nullptr, 41, 32, 32, 2, 4, 4,
     B, 0.125f, 0.4f, 0, 0, 0, 0, 0.115f, 0.018f, 5, 1, 0.045f, 0.5f, 0.26f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {21, "FS2000", nullptr, 42, 33, 33, 2, 2, 5,
     B, 0.11f, 0.4f, 0, 0, 0, 0, 0.135f, 0.018f, 5, 1, 0.04f, 0.5f, 0.26f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {22, "KELTEC M43", "KELTEC\nM43", 43, 34, 34, 2, 5, 2,
     B, 0.1f, 0.4f, 0, 0, 0, 0, 0.115f, 0.016f, 7, 1, 0.04f, 0.5f, 0.3f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {23, "NIGHTHAWK", "NIGHT\nHAWK", 44, 35, 35, 2, 8, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.25f, 0.0135f, 4, 1, 0.06f, 1.25f, 0.31f,
     {255, 255, 255}, {255, 214, 90}, 2, -35, -1, EACH},
    {24, "SCAR-L", nullptr, 45, 36, 36, 2, 4, 3,
     B, 0.1f, 0.4f, 0, 0, 0, 0, 0.075f, 0.02f, 4.5f, 1, 0.04f, 0.5f, 0.23f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {25, "SKS", nullptr, 46, 37, 37, 2, 7, 2,
     B, 0.09f, 0.4f, 0, 0, 0, 0, 0.115f, 0.022f, 6, 1, 0.04f, 0.5f, 0.16f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {26, "VAC", nullptr, 47, 38, 38, 2, 10, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.17f, 0.022f, 7, 1, 0.03f, 0.5f, 0.12f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {27, "XLR-5", nullptr, 48, 39, 39, 2, 2, 6,
     B, 0.007f, 0.4f, 3, 20, 30, 1, 0.125f, 0.008f, 4, 1.15f, 0.1f, 1.5f, 0.13f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, 1, ONCE},
    {28, "SPARK TX9000", "SPARK\nTX9000", 22, 22, 22, 3, 12, 1,
     X, 0, 0.6f, 0, 0, 0, 0, 0.25f, 0.015f, 5, 1, 0.0625f, 0.5f, 0.28f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, EACH},
    {29, "PLASMA D85", nullptr, 23, 23, 23, 3, 5, 3,
     B, 0.08f, 0.4f, 0, 2, 6, 2, 0.12f, 0.015f, 5, 1, 0.06f, 0.5f, 0.325f,
     {4, 217, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {30, "PLASMA MG", "PLASMA\nMG", 24, 24, 24, 3, 3, 5,
     B, 0.07f, 0.4f, 0, 3, 6, 2, 0.12f, 0.015f, 5, 1, 0.07f, 0.5f, 0.3f,
     {4, 217, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {31, "RAILGUN", nullptr, 25, 25, 25, 3, 13, 1,
     X, 0, 0.6f, 0, 0, 0, 0, 0.25f, 0.015f, 6.5f, 1, 0.0675f, 1.5f, 0.225f,
     {35, 244, 133}, {255, 214, 90}, 6, 0, -1, EACH},
    {32, "BLASTER", nullptr, 26, 26, 26, 3, 9, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.115f, 0.02f, 5, 1, 0.055f, 0.5f, 0.325f,
     {105, 255, 35}, {255, 214, 90}, 1, 0, -1, EACH},
    {33, "GUN X", nullptr, 27, 27, 27, 3, 5, 2,
     B, 0.07f, 0.4f, 0, 2, 3, 1, 0.115f, 0.022f, 5, 1, 0.08f, 0.5f, 0.325f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {34, "SOLAR GUN", "SOLAR\nGUN", 28, 28, 28, 3, 3, 4,
     B, 0.06f, 0.4f, 0, 1, 3, 1, 0.15f, 0.015f, 5, 1, 0.085f, 0.5f, 0.285f,
     {255, 176, 83}, {255, 214, 90}, 1, 0, -1, EACH},
    {35, "SUPER SHOTGUN", "SUPER\nSHOTGUN", 29, 29, 29, 3, 4, 4,
     B, 0.007f, 0.4f, 3, 10, 15, 1, 0.12f, 0.011f, 2.5f, 1, 0.04f, 1.5f, 0.225f,
     {9, 255, 21}, {255, 214, 90}, 1, 0, 1, ONCE},
    {36, "BFG", nullptr, 30, 30, 30, 3, 15, 1,
     X, 0, 0.6f, 0, 0, 0, 0, 0.18f, 0.0215f, 3.5f, 1, 0.04f, 2, 0.31f,
     {255, 255, 255}, {255, 214, 90}, 7, 0, -1, EACH},
    {37, "CHARGER", nullptr, 31, 40, 40, 4, 9, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.225f, 0.015f, 5, 1, 0.05f, 1, 0.35f,
     {255, 255, 255}, {255, 214, 90}, 1, -30, -1, EACH},
    {38, "DOUBLE TROUBLE", "DOUBLE\nTROUBLE", 32, 40, 41, 4, 7, 2,
     B, 0.07f, 0.4f, 1, 2, 6, 2, 0.15f, 0.018f, 3.75f, 1, 0.065f, 0.5f, 0.175f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {39, "PROBLEM SOLVER", "PROBLEM\nSOLVER", 33, 41, 42, 4, 4, 4,
     B, 0.09f, 0.4f, 1, 2, 4, 1, 0.125f, 0.018f, 5.5f, 1, 0.04f, 1, 0.19f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, EACH},
    {40, "GOODBYE", nullptr, 34, 42, 43, 4, 3, 5,
     B, 0.007f, 0.4f, 3, 15, 26, 1, 0.12f, 0.0135f, 3, 1.35f, 0.11f, 1.5f, 0.25f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, 1, ONCE},
    {41, "SURPRISE", nullptr, 35, 43, 44, 4, 3, 4,
     B, 0.08f, 0.5f, 1, 5, 9, 1, 0.1f, 0.015f, 3.5f, 1.25f, 0.13f, 0.3f, 0.35f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {42, "FOR FUN", nullptr, 36, 44, 45, 4, 5, 3,
     B, 0.08f, 0.4f, 0, 2, 7, 2, 0.1f, 0.02f, 4, 1, 0.0625f, 0.5f, 0.18f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {43, "FIRESTARTER", "FIRE\nSTARTER", 37, 45, 46, 4, 8, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.225f, 0.015f, 7, 1, 0.06f, 1, 0.36f,
     {255, 255, 255}, {255, 214, 90}, 1, -30, -1, EACH},
    {44, "WRATH", nullptr, 38, 46, 47, 4, 11, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.2f, 0.022f, 10, 1, 0.065f, 1.5f, 0.185f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, EACH},
    {45, "WHY NOT", nullptr, 39, 47, 48, 4, 4, 3,
     B, 0.007f, 0.4f, 3, 17, 24, 1, 0.2f, 0.01f, 7, 1, 0.07f, 1.5f, 0.22f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, ONCE},
    {46, "BREN 2", nullptr, 49, 49, 49, 1, 2, 5,
     B, 0.09f, 0.4f, 1, 2, 4, 2, 0.1f, 0.018f, 5, 1, 0.0625f, 0.5f, 0.32f,
     {255, 255, 255}, {255, 214, 90}, 2, 0, -1, EACH},
    {47, "HK556", nullptr, 50, 50, 50, 1, 6, 2,
     B, 0.095f, 0.4f, 1, 3, 5, 1, 0.12f, 0.015f, 4.5f, 1, 0.08f, 0.5f, 0.3f,
     {255, 255, 255}, {255, 214, 90}, 2, 0, -1, EACH},
    {48, "JACKHAMMER", "JACK\nHAMMER", 51, 51, 51, 5, 6, 3,
     B, 0.155f, 0.4f, 1, 3, 6, 1, 0.12f, 0.019f, 4, 1, 0.04f, 0.8f, 0.235f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, EACH},
    {49, "KRYTAC", nullptr, 52, 52, 52, 5, 4, 5,
     B, 0.07f, 0.4f, 0, 3, 8, 2, 0.1f, 0.012f, 4, 1, 0.09f, 0.5f, 0.22f,
     {255, 255, 255}, {255, 214, 90}, 2, 0, -1, EACH},
    {50, "MPAR", nullptr, 53, 53, 53, 5, 5, 3,
     B, 0.1f, 0.4f, 1, 2, 4, 1, 0.17f, 0.019f, 4.5f, 1, 0.065f, 0.65f, 0.26f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, EACH},
    {51, "P90", nullptr, 54, 54, 54, 5, 2, 5,
     B, 0.048f, 0.4f, 1, 4, 8, 1, 0.12f, 0.015f, 3, 1.1f, 0.1f, 0.5f, 0.26f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {52, "REAPER", nullptr, 55, 55, 55, 5, 6, 3,
     B, 0.09f, 0.4f, 1, 3, 6, 1, 0.18f, 0.018f, 6, 1, 0.08f, 0.5f, 0.25f,
     {255, 255, 255}, {255, 214, 90}, 2, 0, -1, EACH},
    {53, "SOCOM II", nullptr, 56, 56, 56, 1, 9, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.18f, 0.018f, 5, 1.2f, 0.08f, 0.8f, 0.2f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, EACH},
    {54, "STAG", nullptr, 57, 57, 57, 5, 8, 2,
     B, 0.1f, 0.4f, 1, 2, 6, 1, 0.17f, 0.018f, 5.5f, 1, 0.075f, 0.5f, 0.21f,
     {255, 255, 255}, {255, 214, 90}, 2, 0, -1, EACH},
    {55, "ICE BREAKER", "ICE\nBREAKER", 58, 58, 58, 6, 4, 4,
     B, 0.07f, 0.4f, 1, 4, 6, 2, 0.17f, 0.018f, 5, 1.4f, 0.125f, 0.5f, 0.315f,
     {255, 255, 255}, {255, 214, 90}, 2, 0, -1, EACH},
    {56, "W.T.F.", nullptr, 59, 59, 59, 6, 6, 3,
     B, 0.08f, 0.4f, 1, 2, 4, 1, 0.185f, 0.018f, 5.5f, 1, 0.085f, 0.5f, 0.25f,
     {255, 255, 255}, {255, 214, 90}, 2, 0, -1, EACH},
    {57, "GRASSHOPPER", "GRASS\nHOPPER", 60, 60, 60, 6, 5, 4,
     B, 0.085f, 0.4f, 1, 3, 6, 2, 0.175f, 0.018f, 6, 1.3f, 0.1f, 0.5f, 0.33f,
     {255, 255, 255}, {255, 214, 90}, 2, 0, -1, EACH},
    {58, "SHADOW BEE", "SHADOW\nBEE", 61, 61, 61, 6, 3, 6,
     B, 0.07f, 0.4f, 1, 2, 3, 2, 0.16f, 0.017f, 6.5f, 1.35f, 0.11f, 0.5f, 0.26f,
     {255, 255, 255}, {255, 214, 90}, 2, 0, -1, EACH},
    {59, "DESERT STORM", "DESERT\nSTORM", 62, 62, 62, 6, 8, 2,
     B, 0.07f, 0.4f, 0, 2, 4, 2, 0.14f, 0.02f, 7, 1, 0.12f, 0.5f, 0.32f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {60, "MINIGUN", nullptr, 63, 63, 63, 6, 2, 10,
     B, 0.045f, 0.4f, 1, 2, 4, 2, 0.2f, 0.015f, 5, 1, 0.11f, 0.8f, 0.3f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, NONE},
    {61, "WHITE FURY", "WHITE\nFURY", 64, 64, 64, 6, 10, 2,
     B, 0.06f, 0.4f, 1, 2, 3, 2, 0.15f, 0.02f, 7.8f, 1, 0.13f, 0.5f, 0.255f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {62, "NUMBER 8", "NUMBER\n8", 65, 65, 65, 6, 14, 1,
     B, 0.1f, 0.4f, 0, 0, 0, 0, 0.22f, 0.0225f, 11, 1, 0.075f, 1.5f, 0.22f,
     {255, 255, 255}, {255, 214, 90}, 3, 0, -1, EACH},
    {63, "PURPLE POWER", "PURPLE\nPOWER", 66, 66, 66, 6, 3, 6,
     B, 0.06f, 0.4f, 1, 2, 8, 2, 0.09f, 0.0165f, 3.5f, 1.4f, 0.13f, 0.3f, 0.3f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {64, "YELLOW BEARD", "YELLOW\nBEARD", 67, 67, 67, 7, 15, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.09f, 0.0255f, 4.5f, 1, 0.04f, 0.3f, 0.14f,
     {0, 0, 0}, {255, 214, 90}, 1, 0, -1, EACH},
    {65, "BLACK SPARK", nullptr, 68, 68, 68, 7, 8, 2,
     B, 0.08f, 0.4f, 2, 3, 6, 1, 0.065f, 0.0185f, 5, 1, 0.04f, 0.7f, 0.29f,
     {0, 0, 0}, {255, 214, 90}, 1, 0, -1, EACH},
    {66, "SHOW-OFF", nullptr, 69, 69, 69, 7, 6, 3,
     B, 0.007f, 0.4f, 3, 15, 20, 1, 0.135f, 0.018f, 5.5f, 1, 0.04f, 0.3f, 0.2f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, ONCE},
    {67, "BABY MONSTER", "BABY\nMONSTER", 70, 70, 70, 7, 12, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.11f, 0.017f, 5.5f, 1, 0.04f, 0.3f, 0.285f,
     {0, 0, 0}, {255, 214, 90}, 1, 0, -1, EACH},
    {68, "STEALTHY BOB", "STEALTHY\nBOB", 71, 71, 71, 7, 16, 1,
     S, 0, 0.4f, 0, 0, 0, 0, 0.065f, 0.025f, 4.5f, 1, 0.04f, 0.65f, 0.25f,
     {0, 0, 0}, {255, 214, 90}, 1, 0, -1, EACH},
    {69, "BIG MOUTH", "BIG\nMOUTH", 72, 72, 72, 7, 6, 4,
     B, 0.125f, 0.4f, 2, 3, 8, 2, 0.09f, 0.0225f, 4.5f, 1, 0.04f, 0.5f, 0.3f,
     {200, 200, 200}, {255, 214, 90}, 1, 0, -1, EACH},
    {70, "THE UPGRADE", nullptr, 73, 73, 73, 7, 7, 3,
     B, 0.065f, 0.4f, 2, 4, 9, 1, 0.09f, 0.0165f, 6.5f, 1, 0.04f, 0.3f, 0.3f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
    {71, "PATH FINDER", "PATH\nFINDER", 74, 74, 74, 7, 20, 0,
     S, 0, 0.4f, 0, 0, 0, 0, 0.08f, 0.025f, 4, 1, 0.04f, 0.65f, 0.18f,
     {131, 130, 90}, {255, 214, 90}, 1, 0, -1, EACH},
    {72, "LITTLE JACK", "LITTLE\nJACK", 75, 75, 75, 7, 13, 0,
     X, 0, 0.6f, 0, 0, 0, 0, 0.25f, 0.0165f, 3.5f, 1, 0.04f, 0, 0.315f,
     {255, 255, 255}, {255, 214, 90}, 1, 0, -1, EACH},
};
// The bound is the last gun's number, which works as a count because guns start at 1. Raising
// SHOP_ITEM_LAST_GUN without adding a row here, a description and a slot width stops the build.
static_assert(std::size(kGuns) == SHOP_ITEM_LAST_GUN);

// Index i is gun i + 1.
constexpr const char* kGunDescriptions[] = {
    "THE BEST BUDDY\nOF SELF-RESPECTING HITMAN.",
    "THE PERFECT ALL-ROUNDER.",
    "ONE SHOT.\nONE LESS PROBLEM.",
    "FOR THE SILENT JOB.",
    "SIX REASONS\nTO STAY POLITE.",
    "HEAVY, LOUD\nAND VERY CONVINCING.",
    "SMALL GUN.\nBIG ATTITUDE.",
    "OLD LEVER,\nNEW ARGUMENTS.",
    "TWO QUICK WORDS\nSETTLE ANY DEBATE.",
    "COMPACT, QUICK\nAND A LITTLE WILD.",
    "TWO TUBES\nOF PURE TROUBLE.",
    "THE BUGLE\nSOUNDS THE CHARGE.",
    "THREE ROUNDS\nWITH EVERY PULL.",
    "LIGHTS UP\nTHE WHOLE STAIRCASE.",
    "WHEN ONE BULLET\nIS NEVER ENOUGH.",
    "A CLASSIC\nFROM THE HIGH SEAS.",
    "LIGHT, LEAN\nAND DEADLY ACCURATE.",
    "THEY DON'T MAKE\nTHEM LIKE THIS ANYMORE.",
    "BULLETS.\nBULLETS EVERYWHERE.",
    "MODULAR,\nRELIABLE, RUTHLESS.",
    "FIVE ROUNDS\nIN A STRAIGHT LINE.",
    "DOUBLE TAP\nMADE EASY.",
    "HUNTS\nAFTER DARK.",
    "THE SPECIAL\nFORCES FAVOURITE.",
    "SHOOTS 2 BULLETS.\nMORE THAN ENOUGH.",
    "QUIET ENOUGH\nTO HEAR THEM FALL.",
    "BULLETS.\nBULLETS EVERYWHERE.",
    "A BOLT\nFROM THE BLUE.",
    "HOT PLASMA,\nSERVED IN THREES.",
    "A STORM\nOF GLOWING PLASMA.",
    "PENETRATES EVERYTHING\nEXCEPT STAIRS.",
    "POINT.\nBLAST.\nREPEAT.",
    "NOBODY KNOWS\nWHERE IT CAME FROM.",
    "POWERED\nBY THE SUN.",
    "SHOTGUN IS GOOD.\nSUPER SHOTGUN IS BEST.",
    "YOUR NEW BEST FRIEND.",
    "BUILT FROM SCRAP.\nHITS LIKE A TRUCK.",
    "TWICE THE BARRELS.\nTWICE THE FUN.",
    "EVERY PROBLEM\nHAS A SOLUTION.",
    "SAY IT\nLIKE YOU MEAN IT.",
    "NOBODY EXPECTS\nTHIS ONE.",
    "MADE IN A GARAGE\nJUST FOR FUN.",
    "HANDLE\nWITH CARE.",
    "THE END\nOF ALL ARGUMENTS.",
    "ASK FIRST.\nOR DON'T.",
    "FAST, LIGHT\nAND NEVER TIRED.",
    "PRECISION\nIN PAIRS.",
    "BREAKS DOORS.\nAND EVERYTHING ELSE.",
    "SPRAY\nWITH STYLE.",
    "STEADY HANDS,\nSTEADY RESULTS.",
    "FIFTY ROUNDS\nOF BAD NEWS.",
    "IT COMES\nFOR EVERYONE.",
    "THE OPERATOR'S\nSIDEARM.",
    "TWO SHOTS,\nNO SECOND THOUGHTS.",
    "COLD AS ICE.\nTWICE AS SHARP.",
    "NOBODY KNOWS\nWHAT IT STANDS FOR.",
    "SMALL JUMPS.\nBIG HITS.",
    "STINGS\nFROM THE SHADOWS.",
    "SAND,\nSUN AND LEAD.",
    "SPIN IT UP.\nLET IT RAIN.",
    "CLEAN LOOKS.\nDIRTY WORK.",
    "LUCKY NUMBER,\nUNLUCKY TARGET.",
    "ROYAL COLOUR.\nRIOTOUS FIRE.",
    "THE CAPTAIN'S\nOLD FRIEND.",
    "DARK FLASH.\nBRIGHT RESULT.",
    "LOOK AT ME\nWHEN I SHOOT.",
    "CUTE NAME.\nNOT A CUTE GUN.",
    "BOB NEVER\nMISSES.",
    "IT NEVER\nSTOPS TALKING.",
    "EVERYTHING YOU HAD,\nBUT BETTER.",
    "ALWAYS FINDS\nA WAY THROUGH.",
    "THERE IS NO WAY BACK\nFROM A REALLY NASTY BANG.",
};
// Only the count is checked. The entries carry no gun number, so their order has to be kept by
// hand: two swapped lines would still build and give each gun the other's text. Gun 5 reads entry
// 4, the one with the six reasons.
static_assert(std::size(kGunDescriptions) == SHOP_ITEM_LAST_GUN);

// Row i is outfit 10000 + i.
constexpr outfit_info kOutfits[] = {
    {SHOP_ITEM(10000), "CLASSIC", nullptr, OUTFITS_PAGE_TYPE(0), "", "", 0, 1, 0, 0},
    {SHOP_ITEM(10001), "HITMAN", nullptr, OUTFITS_PAGE_TYPE(0), "hitman1.png", "hitman2.png", 0, 1, 0, 0},
    {SHOP_ITEM(10002), "SPRINTER", nullptr, OUTFITS_PAGE_TYPE(0), "sprinter1.png", "sprinter2.png", 0.05f, 1.18f, 0, 0},
    {SHOP_ITEM(10003), "CONTRACTOR", nullptr, OUTFITS_PAGE_TYPE(1), "contractor1.png", "contractor2.png", 0, 1.15f, 0, 0},
    {SHOP_ITEM(10004), "GUNNER", nullptr, OUTFITS_PAGE_TYPE(0), "gunner1.png", "gunner2.png", 0.05f, 1.14f, 0, -0.18f},
    {SHOP_ITEM(10005), "COMMANDO", nullptr, OUTFITS_PAGE_TYPE(0), "commando1.png", "commando2.png", 0, 1.14f, 0, 0},
    {SHOP_ITEM(10006), "CAMOUFLAGE", nullptr, OUTFITS_PAGE_TYPE(0), "camouflage1.png", "camouflage2.png", 0.05f, 1.14f, 0, 0},
    {SHOP_ITEM(10007), "CHARGED", nullptr, OUTFITS_PAGE_TYPE(0), "overcharged1.png", "overcharged2.png", 0, 1.4f, 0, 0},
    {SHOP_ITEM(10008), "SNIPER", nullptr, OUTFITS_PAGE_TYPE(0), "sniper1.png", "sniper2.png", 0.02f, 1.15f, 0, 0},
    {SHOP_ITEM(10009), "HIGHTECH", nullptr, OUTFITS_PAGE_TYPE(1), "futuristic1.png", "futuristic2.png", 0.05f, 1.1f, 0, 0},
    {SHOP_ITEM(10010), "SWAT", nullptr, OUTFITS_PAGE_TYPE(1), "tactical1.png", "tactical2.png", 0.05f, 1.18f, 0, 0},
    {SHOP_ITEM(10011), "DIGGER", nullptr, OUTFITS_PAGE_TYPE(1), "gold_miner1.png", "gold_miner2.png", -0.01f, 1.45f, 0, 0},
    {SHOP_ITEM(10012), "COWBOY", nullptr, OUTFITS_PAGE_TYPE(0), "quick_draw1.png", "quick_draw2.png", -0.015f, 1.5f, 0, 0},
    {SHOP_ITEM(10013), "BERSERKER", nullptr, OUTFITS_PAGE_TYPE(1), "berserker1.png", "berserker2.png", -0.085f, 1.2f, 0, -0.025f},
    {SHOP_ITEM(10014), "BLAZING", nullptr, OUTFITS_PAGE_TYPE(1), "blazing1.png", "blazing2.png", 0, 1.3f, 0, -0.025f},
    {SHOP_ITEM(10015), "OLDSCHOOL", nullptr, OUTFITS_PAGE_TYPE(1), "oldschool1.png", "oldschool2.png", 0, 1.6f, 0, 0},
    {SHOP_ITEM(10016), "SCAVENGER", nullptr, OUTFITS_PAGE_TYPE(1), "scavenger1.png", "scavenger2.png", 0.07f, 1.15f, 0, 0},
    {SHOP_ITEM(10017), "MUTANT", nullptr, OUTFITS_PAGE_TYPE(1), "supermutant1.png", "supermutant2.png", -0.05f, 1.15f, 0, 0},
    {SHOP_ITEM(10018), "SNIPER", nullptr, OUTFITS_PAGE_TYPE(3), "camo_sniper1.png", "camo_sniper2.png", 0, 1, 0, 0},
    {SHOP_ITEM(10019), "DETECTIVE", nullptr, OUTFITS_PAGE_TYPE(3), "detective1.png", "detective2.png", 0.035f, 1.4f, 0, 0},
    {SHOP_ITEM(10020), "EXPLORER", nullptr, OUTFITS_PAGE_TYPE(3), "explorer1.png", "explorer2.png", 0, 1.4f, 0, 0},
    {SHOP_ITEM(10021), "EXO", nullptr, OUTFITS_PAGE_TYPE(3), "future_soldier1.png", "future_soldier2.png", 0, 1, 0, 0},
    {SHOP_ITEM(10022), "HIPPIE", nullptr, OUTFITS_PAGE_TYPE(3), "hippie1.png", "hippie2.png", 0.035f, 1.3f, 0, 0},
    {SHOP_ITEM(10023), "MARTIAL", nullptr, OUTFITS_PAGE_TYPE(3), "kungfu1.png", "kungfu2.png", 0, 1.1f, 0, 0},
    {SHOP_ITEM(10024), "MOM", nullptr, OUTFITS_PAGE_TYPE(3), "mom1.png", "mom2.png", -0.04f, 1.2f, 0, 0},
    {SHOP_ITEM(10025), "NEON", nullptr, OUTFITS_PAGE_TYPE(3), "neon1.png", "neon2.png", 0.01f, 1.1f, 0, 0},
    {SHOP_ITEM(10026), "NINJA", nullptr, OUTFITS_PAGE_TYPE(3), "ninja1.png", "ninja2.png", -0.005f, 1, 0, 0},
    {SHOP_ITEM(10027), "PIRATE", nullptr, OUTFITS_PAGE_TYPE(4), "pirate1.png", "pirate2.png", -0.12f, 1.3f, 0, 0},
    {SHOP_ITEM(10028), "PRESIDENT", nullptr, OUTFITS_PAGE_TYPE(4), "president1.png", "president2.png", 0.005f, 1.15f, 0, 0},
    {SHOP_ITEM(10029), "REDNECK", nullptr, OUTFITS_PAGE_TYPE(4), "redneck1.png", "redneck2.png", 0.02f, 1.5f, 0, 0},
    {SHOP_ITEM(10030), "BANDIT", nullptr, OUTFITS_PAGE_TYPE(4), "robber1.png", "robber2.png", 0, 1.1f, 0, 0},
    {SHOP_ITEM(10031), "ROBO", nullptr, OUTFITS_PAGE_TYPE(4), "robot1.png", "robot2.png", 0, 1, 0, 0},
    {SHOP_ITEM(10032), "SPY", nullptr, OUTFITS_PAGE_TYPE(4), "spy_girl1.png", "spy_girl2.png", -0.04f, 1.5f, 0, 0},
    {SHOP_ITEM(10033), "WRESTLER", nullptr, OUTFITS_PAGE_TYPE(4), "wrestler1.png", "wrestler2.png", 0, 1, 0, 0},
    {SHOP_ITEM(10034), "PRIVATE", nullptr, OUTFITS_PAGE_TYPE(4), "ww1_soldier1.png", "ww1_soldier2.png", 0, 1.35f, 0, 0},
    {SHOP_ITEM(10035), "SERGEANT", nullptr, OUTFITS_PAGE_TYPE(4), "ww2_soldier1.png", "ww2_soldier2.png", 0, 1.25f, 0, 0},
    {SHOP_ITEM(10036), "MANIAC", nullptr, OUTFITS_PAGE_TYPE(5), "joshua_a.png", "joshua_b.png", 0, 1.1f, 0, 0},
    {SHOP_ITEM(10037), "WARRIOR", nullptr, OUTFITS_PAGE_TYPE(5), "one_gun_man_a.png", "one_gun_man_b.png", 0, 1, 0, -0.14f},
    {SHOP_ITEM(10038), "PIRATE", nullptr, OUTFITS_PAGE_TYPE(5), "jack_scarecrow_a.png", "jack_scarecrow_b.png", 0, 1.35f, 0, 0},
    {SHOP_ITEM(10039), "HERO", nullptr, OUTFITS_PAGE_TYPE(5), "guko_a.png", "guko_b.png", -0.04f, 1.25f, 0, 0},
    {SHOP_ITEM(10040), "FASHIONISTA", nullptr, OUTFITS_PAGE_TYPE(5), "fashionista_a.png", "fashionista_b.png", 0, 1.55f, 0, 0},
    {SHOP_ITEM(10041), "VETERAN", nullptr, OUTFITS_PAGE_TYPE(5), "super_soldier_a.png", "super_soldier_b.png", 0.07f, 1.35f, 0, 0},
    {SHOP_ITEM(10042), "SUPER SOLDIER", "SUPER\nSOLDIER", OUTFITS_PAGE_TYPE(5), "boom_soldier_a.png", "boom_soldier_b.png", 0, 1.25f, 0, 0},
    {SHOP_ITEM(10043), "CYBORG", nullptr, OUTFITS_PAGE_TYPE(5), "cyborg_cop_a.png", "cyborg_cop_b.png", 0, 1.1f, 0, 0.03f},
    {SHOP_ITEM(10044), "FIRE FIGHTER", "FIRE\nFIGHTER", OUTFITS_PAGE_TYPE(5), "fireman_a.png", "fireman_b.png", 0.02f, 1.1f, 0, -0.2f},
    {SHOP_ITEM(10045), "LEO", nullptr, OUTFITS_PAGE_TYPE(6), "lion1.png", "lion2.png", 0, 1.45f, 0, 0},
    {SHOP_ITEM(10046), "JOE", nullptr, OUTFITS_PAGE_TYPE(6), "cat1.png", "cat2.png", 0, 1.2f, 0, 0},
    {SHOP_ITEM(10047), "SKYHUNTER", nullptr, OUTFITS_PAGE_TYPE(6), "eagle1.png", "eagle2.png", 0.09f, 1.15f, 0, 0},
    {SHOP_ITEM(10048), "SPIKE", nullptr, OUTFITS_PAGE_TYPE(6), "headgehog1.png", "hedgehog2.png", 0, 1.65f, 0, 0},
    {SHOP_ITEM(10049), "REX", nullptr, OUTFITS_PAGE_TYPE(6), "dino1.png", "dino2.png", 0.065f, 1.3f, 0, 0},
    {SHOP_ITEM(10050), "DR.PAW", nullptr, OUTFITS_PAGE_TYPE(6), "bear1.png", "bear2.png", 0.055f, 1.2f, 0, 0},
    {SHOP_ITEM(10051), "SYLVESTER", nullptr, OUTFITS_PAGE_TYPE(6), "wolf1.png", "wolf2.png", 0.07f, 1.65f, 0, -0.1f},
    {SHOP_ITEM(10052), "ENZO", nullptr, OUTFITS_PAGE_TYPE(6), "tiger1.png", "tiger2.png", 0.08f, 1.45f, 0, 0},
    {SHOP_ITEM(10053), "AGENT B", nullptr, OUTFITS_PAGE_TYPE(6), "rabbit1.png", "rabbit2.png", -0.075f, 1.3f, 0, 0},
    {SHOP_ITEM(10054), "GHILLIE", nullptr, OUTFITS_PAGE_TYPE(7), "ghillie_2.png", "ghillie_1.png", 0, 1.35f, -0.045f, 0},
    {SHOP_ITEM(10055), "HAZARD", nullptr, OUTFITS_PAGE_TYPE(7), "hazzard_2.png", "hazzard_1.png", -0.02f, 1.4f, -0.09f, 0},
    {SHOP_ITEM(10056), "DERANGER", nullptr, OUTFITS_PAGE_TYPE(7), "hockey_2.png", "hockey_1.png", 0.02f, 1.25f, -0.065f, -0.12f},
    {SHOP_ITEM(10057), "HORSEHEAD", nullptr, OUTFITS_PAGE_TYPE(7), "horse_2.png", "horse_1.png", 0.3f, 1.65f, 0, 0},
    {SHOP_ITEM(10058), "LUCKY", nullptr, OUTFITS_PAGE_TYPE(7), "newbie_2.png", "newbie_1.png", 0, 1, 0, 0},
    {SHOP_ITEM(10059), "PRO", nullptr, OUTFITS_PAGE_TYPE(7), "u_default_2.png", "u_default_1.png", 0.025f, 1.38f, 0, 0},
    {SHOP_ITEM(10060), "LEO", nullptr, OUTFITS_PAGE_TYPE(7), "scarf_2.png", "scarf_1.png", -0.1f, 1.35f, -0.2f, 0},
    {SHOP_ITEM(10061), "TOXIC", nullptr, OUTFITS_PAGE_TYPE(7), "suit_2.png", "suit_1.png", 0.035f, 1.35f, -0.135f, 0},
    {SHOP_ITEM(10062), "NOLIFER", nullptr, OUTFITS_PAGE_TYPE(7), "unknown_2.png", "unknown_1.png", 0, 1.1f, 0, -0.085f},
};
// The range is inclusive, hence the plus one: 10000 to 10062 makes 63 rows. In the rows from 10054
// on, the picture file numbered 2 stands before the one numbered 1, so take the meaning of a
// column from outfit_info and not from the digit in the file name.
static_assert(std::size(kOutfits) == SHOP_ITEM_LAST_OUTFIT - SHOP_ITEM_FIRST_OUTFIT + 1);

// What one shop page offers. A slot left at 0 is empty: an item list shorter than nine is filled
// up with zeros, which page_items() skips.
struct PageRow {
    std::array<int, 9> items;
    // One price for the whole page; single items have no price of their own here.
    int price;
    Color3B color;
};

constexpr PageRow kGunPages[] = {
    {{4, 1, 5, 2, 9, 10, 8, 17, 6}, 250, {244, 181, 69}},
    {{16, 18, 7, 12, 13, 11, 47, 46, 53}, 250, {138, 113, 247}},
    {{21, 23, 27, 22, 26, 24, 25, 19, 20}, 250, {138, 113, 247}},
    {{32, 35, 33, 29, 34, 30, 28, 31, 36}, 750, {84, 177, 230}},
    {{38, 37, 39, 40, 42, 41, 43, 44, 45}, 500, {220, 76, 69}},
    {{3, 15, 51, 48, 50, 54, 49, 52, 14}, 250, {240, 144, 53}},
    {{55, 56, 57, 58, 59, 63, 61, 62, 60}, 750, {248, 211, 77}},
    {{72, 65, 64, 66, 67, 70, 68, 71, 69}, 750, {115, 118, 41}},
};
// The SHOP_PAGE_TYPE value is the index, so the rows must stay in the order of those values; only
// their number is checked. Each of the 72 guns stands on exactly one page, nine to a page, and the
// order inside a row is the order in which get_guns(page) returns them.
static_assert(std::size(kGunPages) == SHOP_PAGE_TYPE_COUNT);

// A page's outfits are the catalogue rows that name it, in this order.
constexpr PageRow kOutfitPages[] = {
    {{10000, 10001, 10006, 10012, 10004, 10005, 10002, 10008, 10007}, 500, {82, 175, 226}},
    {{10015, 10011, 10010, 10003, 10013, 10009, 10014, 10016, 10017}, 500, {82, 175, 226}},
    {{}, 500, {84, 177, 230}},
    {{10018, 10019, 10020, 10021, 10022, 10023, 10024, 10025, 10026}, 500, {85, 184, 76}},
    {{10027, 10028, 10029, 10030, 10031, 10032, 10033, 10034, 10035}, 500, {85, 184, 76}},
    {{10036, 10037, 10038, 10039, 10040, 10041, 10042, 10043, 10044}, 500, {236, 91, 206}},
    {{10045, 10046, 10047, 10048, 10049, 10050, 10051, 10052, 10053}, 750, {91, 173, 71}},
    {{10054, 10055, 10056, 10057, 10058, 10059, 10060, 10061, 10062}, 750, {191, 74, 77}},
};
// Page 2 has no outfits: its braces leave nine zeros, so get_outfits() returns an empty list for
// it, while its price and colour still answer. The other seven pages hold nine outfits each, 63 in
// all, which matches the catalogue.
static_assert(std::size(kOutfitPages) == OUTFITS_PAGE_TYPE_COUNT);

// Answers for a page outside the tables, such as the -1 that getItemPage() gives for an unknown
// item. The colour serves guns and outfits alike, while the two prices differ.
constexpr Color3B kOtherPageColor{84, 177, 230};
constexpr int kOtherGunPagePrice = 250;
constexpr int kOtherOutfitPagePrice = 500;

// The width of each gun's picture on a shop slot, as a share of the slot's
// width, by gun number (the pictures' own proportions differ).
constexpr float kSlotPictureWidths[] = {
    0.32f, 0.295f, 0.255f, 0.26f, 0.3f, 0.19f, 0.425f, 0.26f, 0.31f, 0.3f, 0.29f, 0.25f, 0.29f, 0.2f, 0.26f,
    0.24f, 0.16f, 0.24f, 0.24f, 0.26f, 0.26f, 0.3f, 0.31f, 0.23f, 0.16f, 0.12f, 0.13f, 0.28f, 0.325f, 0.3f,
    0.225f, 0.325f, 0.325f, 0.285f, 0.225f, 0.31f, 0.35f, 0.175f, 0.19f, 0.25f, 0.35f, 0.18f, 0.36f, 0.185f, 0.22f,
    0.32f, 0.3f, 0.235f, 0.22f, 0.26f, 0.26f, 0.25f, 0.2f, 0.21f, 0.315f, 0.25f, 0.33f, 0.26f, 0.32f, 0.3f,
    0.255f, 0.22f, 0.3f, 0.14f, 0.29f, 0.2f, 0.285f, 0.25f, 0.3f, 0.3f, 0.18f, 0.315f,
};
// Position is the only link to the gun, as with the descriptions: the count is checked and the
// order is not. Gun 7 has the widest picture with 0.425, gun 26 the narrowest with 0.12.
static_assert(std::size(kSlotPictureWidths) == SHOP_ITEM_LAST_GUN);
constexpr float kOtherSlotPictureWidth = 0.5f;

// Each row sits at the index of its own number, so a lookup is one subtraction.
constexpr bool rows_in_item_order() {
    // kGuns[46].item has to be 47 and kOutfits[45].item 10045; the first row out of place makes
    // the result false.
    for (std::size_t i = 0; i < std::size(kGuns); ++i)
        if (kGuns[i].item != int(i) + SHOP_ITEM_FIRST_GUN) return false;
    for (std::size_t i = 0; i < std::size(kOutfits); ++i)
        if (kOutfits[i].item != int(i) + SHOP_ITEM_FIRST_OUTFIT) return false;
    return true;
}
// gun_row() and get_outfit_info() index without looking at the stored number, so a swapped or
// missing row would silently answer with another item's figures. This turns such a slip into a
// build error.
static_assert(rows_in_item_order());

// Null for outfits and unknown numbers, so each caller picks its own fallback. The range test has
// to come before the subtraction is used as an index; gun 47 reads row 46.
const GunRow* gun_row(SHOP_ITEM item) {
    return Shop::is_gun(item) ? &kGuns[item - SHOP_ITEM_FIRST_GUN] : nullptr;
}

// The pattern must hold exactly one conversion for an int. Text beyond 63 characters would be cut
// off, not overrun; the longest pattern in use, the reload sound, comes to 18 characters plus the
// number.
std::string numbered(const char* pattern, int number) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, number);
    return text;
}

// The page's row, or null for a page the shop does not have.
template <std::size_t N>
const PageRow* page_row(const PageRow (&pages)[N], int page) {
    // The table is taken by reference, so its length comes from the type and each table gets its
    // own bound. Page numbers can be negative, as the -1 from getItemPage() is, and the first test
    // catches those.
    return (page >= 0 && page < int(N)) ? &pages[page] : nullptr;
}

// One figure of the page's row, or `other` for a page the shop does not have.
template <std::size_t N, class T>
T page_figure(const PageRow (&pages)[N], int page, T PageRow::*figure, T other) {
    // `figure` is a pointer to a member of PageRow, so this one template reads the price as an int
    // and the colour as a Color3B. The fallback must have the figure's exact type, since both have
    // to give the same T.
    const PageRow* row = page_row(pages, page);
    return row ? row->*figure : other;
}

// Returns a fresh list in row order. A null page and a page of zeros both give an empty list, so
// callers cannot tell an unknown page from one without items.
std::vector<SHOP_ITEM> page_items(const PageRow* page) {
    std::vector<SHOP_ITEM> items;
    if (!page) return items;
    for (int item : page->items)
        if (item > 0) items.push_back(SHOP_ITEM(item));
    return items;
}

} // namespace

// Puts the hardest hitter first. Entries with equal values compare false both ways, as a sort
// requires; guns 6 and 8, both at 12, can therefore come out of std::sort in either order.
bool sortByAverageDamage(const GunDamageStruct& a, const GunDamageStruct& b) {
    return a.average > b.average;
}

// The guard in front of each index into a gun table. Both ends belong to the range, which runs
// from 1 to 72.
bool Shop::is_gun(SHOP_ITEM item) {
    return item >= SHOP_ITEM_FIRST_GUN && item <= SHOP_ITEM_LAST_GUN;
}

bool Shop::is_outfit(SHOP_ITEM item) {
    return item >= SHOP_ITEM_FIRST_OUTFIT && item <= SHOP_ITEM_LAST_OUTFIT;
}

std::string Shop::getItemNameLong(SHOP_ITEM item, bool one_line) {
    const char* name = "";
    const char* two_lines = nullptr;
    if (const GunRow* gun = gun_row(item)) {
        name = gun->name;
        two_lines = gun->two_line_name;
    } else if (const outfit_info* outfit = get_outfit_info(item)) {
        name = outfit->name;
        two_lines = outfit->two_line_name;
    }
    // Gun 3 gives "L96 AWP" on one line and breaks after "L96" otherwise. A name without a second
    // form, such as "AK-47", comes back the same for either value of one_line, and an item that is
    // neither gun nor outfit gives an empty name.
    return (!one_line && two_lines) ? two_lines : name;
}

// A non-gun falls back to picture 1, which is the picture of gun 5, so the path still names a gun
// picture and gives no hint that the item was not one.
std::string Shop::getItemImgPath(SHOP_ITEM item) {
    const GunRow* gun = gun_row(item);
    return numbered("guns/gun_%i.png", gun ? gun->picture : 1);
}

std::string Shop::getItemDescription(SHOP_ITEM item) {
    return is_gun(item) ? kGunDescriptions[item - SHOP_ITEM_FIRST_GUN] : "";
}

// Gun 38 is selected with reloads/ev_reload_41 although it fires with ev_gun_40. An empty name
// stands for an item that is not a gun.
std::string Shop::getSelectGunSoundName(SHOP_ITEM item) {
    const GunRow* gun = gun_row(item);
    return gun ? numbered("reloads/ev_reload_%i", gun->select_sound) : "";
}

// The test up front keeps the empty name of a non-gun from reaching the sound director. Otherwise
// the result is whatever id playSound() hands back.
int Shop::play_select_gun_sound(SHOP_ITEM item) {
    if (!is_gun(item)) return ve::AudioEngine::kInvalidEffectId;
    return SoundDirector::playSound(getSelectGunSoundName(item));
}

// The item number and the purchase state are filled in for any item, outfits included; the other
// fields keep gun_info's defaults unless the item is a gun.
gun_info Shop::get_gun_info(SHOP_ITEM item) {
    gun_info info;
    info.item = item;
    // The one value here that does not come from the tables, so a result kept for later can go out
    // of date after a purchase.
    info.purchased = ShopManager::getInstance()->is_item_purchased(item);
    const GunRow* gun = gun_row(item);
    if (!gun) return info;
    info.image_path = getItemImgPath(item);
    info.aim_size = gun->aim_size;
    // Built from the same number as the image, so the shape follows the picture: gun 1 has
    // guns/gun_8.png and gun_8.
    info.shape_name = numbered("gun_%i", gun->picture);
    info.vibration = gun->vibration;
    info.recoil_distance = gun->recoil;
    info.recoil_angle = gun->recoil_angle;
    info.bullet_speed = gun->bullet_speed;
    info.max_shells = gun->max_shells;
    info.bullet_size = {gun->bullet_size, gun->bullet_size};
    info.bullet_color = gun->bullet_color;
    info.shell_color = gun->shell_color;
    // A sound name. The field of the same name in gun_handling is a GUN_SHOT_SOUND instead.
    info.shot_sound = numbered("ev_gun_%i", gun->shot_sound);
    return info;
}

// The second half of a gun's figures, copied field by field. A non-gun gets a default
// gun_handling, with nothing in it to show that the item was not a gun, so callers that care have
// to ask is_gun().
gun_handling Shop::get_gun_handling(SHOP_ITEM item) {
    gun_handling handling;
    const GunRow* gun = gun_row(item);
    if (!gun) return handling;
    handling.fire_mode = gun->fire_mode;
    handling.burst_interval = gun->burst_interval;
    handling.settle = gun->settle;
    handling.spread_floor = gun->spread_floor;
    handling.spread_range_min = gun->spread_range_min;
    handling.spread_range_max = gun->spread_range_max;
    handling.true_bullet_spread = gun->true_bullet_spread;
    handling.sweep_h = gun->sweep_h;
    handling.sweep_g = gun->sweep_g;
    handling.info_scale = gun->info_scale;
    handling.shot_sound = gun->shot_sound_of_pull;
    return handling;
}

// A non-gun counts as 1, which also keeps its get_item_power() from becoming zero.
int Shop::get_gun_damage(SHOP_ITEM item) {
    const GunRow* gun = gun_row(item);
    return gun ? gun->damage : 1;
}

// Guns 1, 71 and 72 have 0 in the table and count as one bullet here. Read the count through this
// method and not from the row, or their power would drop to zero.
int Shop::get_gun_bullets_shot(SHOP_ITEM item) {
    const GunRow* gun = gun_row(item);
    return (gun && gun->bullets_shot > 0) ? gun->bullets_shot : 1;
}

// Damage of a whole pull with each bullet hitting: gun 2 has 3 times 3, so 9, and gun 60 has 2
// times 10, so 20. Gun 71 also reaches 20, with a single bullet of 20.
int Shop::get_item_power(SHOP_ITEM item) {
    return get_gun_damage(item) * get_gun_bullets_shot(item);
}

GunDamageStruct Shop::getGunDamageStruct(SHOP_ITEM item) {
    GunDamageStruct entry;
    entry.item = item;
    entry.damage = get_gun_damage(item);
    entry.bullets = get_gun_bullets_shot(item);
    // Despite its name this is the sum over one pull and not a mean: the same product as
    // get_item_power(), kept as a float for sortByAverageDamage(). Gun 1 gives 8 times 1, so 8.
    entry.average = float(entry.damage) * float(entry.bullets);
    return entry;
}

float Shop::get_slot_picture_width(SHOP_ITEM item) {
    return is_gun(item) ? kSlotPictureWidths[item - SHOP_ITEM_FIRST_GUN] : kOtherSlotPictureWidth;
}

// The number counts within its own set of pages: gun 7 and outfit 10003 both answer 1, meaning a
// gun page for one and an outfit page for the other. Check the kind of item before using it as a
// SHOP_PAGE_TYPE or an OUTFITS_PAGE_TYPE. An unknown item gives -1.
int Shop::getItemPage(SHOP_ITEM item) {
    if (const GunRow* gun = gun_row(item)) return gun->page;
    if (const outfit_info* outfit = get_outfit_info(item)) return outfit->page;
    return -1;
}

// Lists the 72 guns once each in an order of its own, which is not that of the pages: gun 7 comes
// sixth here, where page 0 has gun 10. The list is built on the first call and shared from then
// on, so the reference stays valid while the program runs.
const std::vector<SHOP_ITEM>& Shop::get_guns() {
    static const std::vector<SHOP_ITEM> guns = [] {
        std::vector<SHOP_ITEM> order;
        for (int item : {4, 1, 5, 2, 9, 7, 8, 17, 6, 10, 11, 12, 13, 14, 15, 16, 3, 18,
                         28, 29, 30, 31, 32, 33, 34, 35, 36, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                         37, 38, 39, 40, 41, 42, 43, 44, 45, 47, 46, 53, 51, 48, 50, 54, 49, 52})
            order.push_back(SHOP_ITEM(item));
        // Guns 1 to 54 are placed by hand above; from 55 on the number decides, so a gun added
        // after 72 joins the end by itself once SHOP_ITEM_LAST_GUN is raised.
        for (int item = 55; item <= SHOP_ITEM_LAST_GUN; ++item) order.push_back(SHOP_ITEM(item));
        return order;
    }();
    return guns;
}

// Unlike the full list, this is a new vector on each call, in the order of the page's row.
std::vector<SHOP_ITEM> Shop::get_guns(SHOP_PAGE_TYPE page) {
    return page_items(page_row(kGunPages, page));
}

// Takes a page, not an item, since the price belongs to the page: page 3 costs 750, a page outside
// the table 250.
int Shop::getItemPrice(SHOP_PAGE_TYPE page) {
    return page_figure(kGunPages, page, &PageRow::price, kOtherGunPagePrice);
}

ve::Color3B Shop::getPageColor(SHOP_PAGE_TYPE page) {
    return page_figure(kGunPages, page, &PageRow::color, kOtherPageColor);
}

// In the order of the item numbers, while a page puts them in its own: 10006 comes seventh here
// and third on page 0.
const std::vector<SHOP_ITEM>& Shop::get_outfits() {
    static const std::vector<SHOP_ITEM> outfits = [] {
        std::vector<SHOP_ITEM> all;
        for (const outfit_info& outfit : kOutfits) all.push_back(outfit.item);
        return all;
    }();
    return outfits;
}

std::vector<SHOP_ITEM> Shop::get_outfits(OUTFITS_PAGE_TYPE page) {
    return page_items(page_row(kOutfitPages, page));
}

// Page 2 answers 500 from its row, and an unknown page gets the same 500 from the fallback.
int Shop::getOutfitPrice(OUTFITS_PAGE_TYPE page) {
    return page_figure(kOutfitPages, page, &PageRow::price, kOtherOutfitPagePrice);
}

ve::Color3B Shop::getOutfitsPageColor(OUTFITS_PAGE_TYPE page) {
    return page_figure(kOutfitPages, page, &PageRow::color, kOtherPageColor);
}

// Points into the constant table, so the result is not to be freed and stays valid for the whole
// run. Null for guns and unknown numbers; outfit 10045 reads row 45.
const outfit_info* Shop::get_outfit_info(SHOP_ITEM item) {
    return is_outfit(item) ? &kOutfits[item - SHOP_ITEM_FIRST_OUTFIT] : nullptr;
}

// The first character is tested before the folder is put in front, so an empty file name gives an
// empty path and not the bare folder. The test reads through the pointer, so a row without a
// picture must hold an empty string and not null.
std::string Shop::getOutfitHeadImgPath(SHOP_ITEM item) {
    const outfit_info* outfit = get_outfit_info(item);
    return (outfit && *outfit->head_picture) ? std::string(OUTFIT_PICTURES_FOLDER) + outfit->head_picture : "";
}

// Works like the head path, on the other picture column; a caller has to expect an empty path here
// as well.
std::string Shop::getOutfitTorsoImgPath(SHOP_ITEM item) {
    const outfit_info* outfit = get_outfit_info(item);
    return (outfit && *outfit->torso_picture) ? std::string(OUTFIT_PICTURES_FOLDER) + outfit->torso_picture : "";
}
